#include "answer_scan.h"

#include "parameter_frame.h"

#include <cstring>

namespace {

using ParameterFrame::Acknowledgement;
using ParameterFrame::AcknowledgementRest;
using ParameterFrame::AnswerLength;

} // namespace

AnswerScan::Begins AnswerScan::after(QByteArrayView dropped) {
    return dropped.endsWith('\r')              ? Begins::Line
           : dropped.endsWith(Acknowledgement) ? Begins::MaybeRest
                                               : Begins::InsideLine;
}

void AnswerScan::reset() {
    m_in.clear();
    m_begins = Begins::Line;
}

void AnswerScan::drop(qsizetype n) {
    n = qMin(n, m_in.size());
    if (n <= 0)
        return;
    m_begins = after(QByteArrayView(m_in.constData(), n));
    m_in.remove(0, n);
}

void AnswerScan::take(QByteArray& out, qsizetype n) {
    n = qMin(n, m_in.size());
    out.resize(n);
    if (n > 0)
        std::memcpy(out.data(), m_in.constData(), size_t(n));
    m_in.remove(0, n);
    m_begins = Begins::Line;
}

void AnswerScan::pass(qsizetype n) {
    m_passed.append(m_in.constData(), n);
    if (m_passed.size() > m_passedLimit)
        m_passed.remove(0, m_passed.size() - m_passedLimit);
    drop(n);
}

std::optional<AnswerScan::Found> AnswerScan::find(std::initializer_list<QByteArrayView> heads,
                                                  bool wholeLine) {
    // Only a write's acknowledgement settles at its head; every other answer, a refusal among
    // them, is a line of its own and is taken whole.
    const auto settlesAtHead = [wholeLine](QByteArrayView head) {
        return !wholeLine && head == Acknowledgement;
    };
    for (;;) {
        const qsizetype cr = m_in.indexOf('\r');
        if (cr >= 0) {
            const QByteArrayView line(m_in.constData(), cr + 1);
            // A whole answer line stands at the end of its line, whatever came before it.
            if (line.size() >= AnswerLength) {
                const QByteArrayView last = line.sliced(line.size() - AnswerLength);
                for (const QByteArrayView head : heads)
                    if (last.startsWith(head))
                        return Found{line.size() - AnswerLength,
                                     settlesAtHead(head) ? head.size() : AnswerLength};
            }
            // The rest of an acknowledgement line is never taken for a line of its own.
            const bool atStart = m_begins == Begins::Line || (m_begins == Begins::MaybeRest &&
                                                              line.size() > AcknowledgementRest);
            if (atStart)
                for (const QByteArrayView head : heads)
                    if (line.startsWith(head))
                        return Found{0, settlesAtHead(head) ? head.size() : line.size()};
        }
        if (m_begins != Begins::InsideLine) {
            bool coming = false;
            for (const QByteArrayView head : heads) {
                if (!settlesAtHead(head))
                    continue;
                if (m_in.startsWith(head))
                    return Found{0, head.size()};
                coming = coming || head.startsWith(QByteArrayView(m_in));
            }
            if (coming)
                return std::nullopt;
        }
        if (cr < 0)
            return std::nullopt;
        pass(cr + 1);
    }
}

void AnswerScan::takeAnswer(const Found& found, QByteArray& out) {
    drop(found.start);
    const bool lineEnds = found.size > 0 && m_in.at(found.size - 1) == '\r';
    take(out, found.size);
    if (!lineEnds)
        m_begins = Begins::MaybeRest;
}

QByteArray AnswerScan::takeEverything() {
    QByteArray all = m_passed + m_in;
    if (all.size() > m_passedLimit)
        all.remove(0, all.size() - m_passedLimit);
    m_passed.clear();
    drop(m_in.size());
    return all;
}
