#include "answer_scan.h"

#include "parameter_frame.h"

#include <cstring>

namespace {

using ParameterFrame::Acknowledgement;
using ParameterFrame::AnswerLength;
using ParameterFrame::Refusal;

// How far before an acknowledgement's head a refusal's may begin for the one to lie inside the
// other's line (its 16 characters, the carriage return last).
constexpr qsizetype kRefusalReach = AnswerLength - 1 - Acknowledgement.size();

// Where a write's acknowledgement stands in `line` (the input's first line, `whole` when its
// carriage return has come).
enum class Settles { No, Wait, At };
struct Acknowledged {
    Settles settles = Settles::No;
    qsizetype at = 0;
};

Acknowledged acknowledgementIn(QByteArrayView line, bool whole) {
    const qsizetype at = line.indexOf(Acknowledgement);
    if (at < 0)
        return {};
    const qsizetype from = qMax<qsizetype>(0, at - kRefusalReach);
    if (!line.sliced(from, at - from).contains(Refusal))
        return {Settles::At, at};
    // "F4040" inside what may be a refusal line: that line decides once it is whole. A refusal
    // standing at its end is the answer; otherwise the acknowledgement counts.
    if (!whole)
        return {Settles::Wait, at};
    if (line.size() >= AnswerLength && line.sliced(line.size() - AnswerLength).startsWith(Refusal))
        return {};
    return {Settles::At, at};
}

} // namespace

void AnswerScan::drop(qsizetype n) {
    n = qMin(n, m_in.size());
    if (n > 0)
        m_in.remove(0, n);
}

void AnswerScan::take(QByteArray& out, qsizetype n) {
    n = qMin(n, m_in.size());
    out.resize(n);
    if (n > 0)
        std::memcpy(out.data(), m_in.constData(), size_t(n));
    m_in.remove(0, n);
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
    // them, is a whole line and is taken whole.
    bool acknowledges = false;
    if (!wholeLine)
        for (const QByteArrayView head : heads)
            acknowledges = acknowledges || head == Acknowledgement;
    for (;;) {
        const qsizetype cr = m_in.indexOf('\r');
        const bool whole = cr >= 0;
        const QByteArrayView line(m_in.constData(), whole ? cr + 1 : m_in.size());
        if (acknowledges) {
            const Acknowledged ack = acknowledgementIn(line, whole);
            if (ack.settles == Settles::At)
                return Found{ack.at, Acknowledgement.size()};
            if (ack.settles == Settles::Wait)
                return std::nullopt;
        }
        if (!whole)
            return std::nullopt;
        // An answer line stands at the end of its line, whatever came before it.
        if (line.size() >= AnswerLength) {
            const QByteArrayView last = line.sliced(line.size() - AnswerLength);
            for (const QByteArrayView head : heads)
                if (last.startsWith(head))
                    return Found{line.size() - AnswerLength, AnswerLength};
        }
        pass(cr + 1);
    }
}

void AnswerScan::takeAnswer(const Found& found, QByteArray& out) {
    drop(found.start);
    take(out, found.size);
}

QByteArray AnswerScan::takeEverything() {
    QByteArray all = m_passed + m_in;
    if (all.size() > m_passedLimit)
        all.remove(0, all.size() - m_passedLimit);
    m_passed.clear();
    drop(m_in.size());
    return all;
}
