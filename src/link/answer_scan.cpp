#include "answer_scan.h"

#include "parameter_frame.h"

#include <cstring>

namespace {

using ParameterFrame::Acknowledgement;
using ParameterFrame::AnswerLength;
using ParameterFrame::ReadAnswerHead;
using ParameterFrame::Refusal;

// How far before an acknowledgement the head of an answer line may stand for the acknowledgement
// to lie inside that line (its 16 characters, the carriage return last).
constexpr qsizetype kAnswerReach = AnswerLength - 1 - Acknowledgement.size();

// Whether `at` begins the head of an answer line that an acknowledgement may not be read out of:
// a read's answer or a refusal.
bool otherAnswerHead(QByteArrayView at) {
    return at.startsWith(ReadAnswerHead) || at.startsWith(Refusal);
}

// What the input's first line (`whole` once its carriage return has come) says of a write's
// acknowledgement.
enum class Ack {
    Absent,        // none on the line, or it lies inside another answer line
    AwaitsLineEnd, // it may lie inside another answer line: the line's end decides
    Counts,
};
struct AckOnLine {
    Ack ack = Ack::Absent;
    qsizetype at = 0;
};

AckOnLine acknowledgementOn(QByteArrayView line, bool whole) {
    const qsizetype at = line.indexOf(Acknowledgement);
    if (at < 0)
        return {};
    bool headInReach = false;
    bool lineMayEndThere = false; // an answer line from a head in reach may still end
    for (qsizetype h = qMax<qsizetype>(0, at - kAnswerReach); h < at; ++h) {
        if (!otherAnswerHead(line.sliced(h)))
            continue;
        headInReach = true;
        lineMayEndThere = lineMayEndThere || h + AnswerLength > line.size();
    }
    if (!headInReach)
        return {Ack::Counts, at};
    if (whole) {
        // The line's answer line is its last 16 characters: one that begins before the
        // acknowledgement holds it.
        const qsizetype last = line.size() - AnswerLength;
        if (last >= 0 && last < at && otherAnswerHead(line.sliced(last)))
            return {};
        return {Ack::Counts, at};
    }
    return {lineMayEndThere ? Ack::AwaitsLineEnd : Ack::Counts, at};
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

std::optional<AnswerScan::Found> AnswerScan::find(std::initializer_list<QByteArrayView> heads) {
    // Only a write's acknowledgement settles before its line ends; every other answer, a refusal
    // among them, is a whole line and is taken whole.
    bool acknowledges = false;
    for (const QByteArrayView head : heads)
        acknowledges = acknowledges || head == Acknowledgement;
    for (;;) {
        const qsizetype cr = m_in.indexOf('\r');
        const bool whole = cr >= 0;
        const QByteArrayView line(m_in.constData(), whole ? cr + 1 : m_in.size());
        if (acknowledges) {
            const AckOnLine ack = acknowledgementOn(line, whole);
            if (ack.ack == Ack::Counts)
                return Found{ack.at, Acknowledgement.size()};
            if (ack.ack == Ack::AwaitsLineEnd)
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
