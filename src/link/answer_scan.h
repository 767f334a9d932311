#pragma once
// The link's input and the finder of a parameter answer in it. This is the one home of the rule
// that says which of the bytes that arrive answer an exchange; every other place points here.
//
// What the scaler sends is appended as it arrives; each wait takes what it waits for from the
// front, and what comes before it is dropped as stale. The input is read line by line (a line ends
// with its carriage return):
// - An answer line is 16 characters, its carriage return the last. A line of 16 characters or
//   more whose last 16 begin with a head waited for holds its answer there, whatever stands before
//   them on the line (stray bytes are no part of it). A shorter line is never an answer and never
//   a refusal, whatever it begins with and wherever it stands (the rest of an acknowledgement
//   line, a line cut short).
// - A read waits for a whole line: its answer (the read's own first seven characters) or a
//   refusal ("F0000").
// - A write waits for its acknowledgement ("F4040") or a refusal line. The acknowledgement settles
//   before its line ends: it counts wherever it stands, stray bytes before it as well, unless it
//   may lie inside another answer line, that is, a read's answer (its head "F80") or a refusal
//   begins within an answer line's reach before it (ten characters) on the same line. That line
//   is judged once it is whole: when its last 16 characters are that answer and hold the
//   "F4040", the line is that answer (a refusal refuses the write; a read's answer is passed over
//   and the write waits on); otherwise the acknowledgement counts. It counts as well once the line
//   has gone past where such an answer would end. A line whose end never comes within the wait
//   decides nothing: the deadline may have cut that answer (a refusal, a late read answer), so
//   the write is left unanswered, and what came is its reply.
// - The rest of an acknowledgement's line, whenever it comes, is passed over as a short line when
//   the whole line is at most 20 characters. The rest of a longer line is 16 characters or more:
//   when it begins "F0000", nothing tells it from a refusal that follows a bare "F4040", and it is
//   taken for one.
// Lines passed over are kept (their newest bytes) for the report of a wait that found no answer.
// Nothing here waits or knows a device: ScalerLink feeds it.

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>
#include <optional>

class AnswerScan {
public:
    // An answer found: the `size` bytes from `start` of the input.
    struct Found {
        qsizetype start = 0;
        qsizetype size = 0;
    };

    // `passedLimit`: the most of the lines passed over that is kept.
    explicit AnswerScan(qsizetype passedLimit) : m_passedLimit(passedLimit) {}

    // The bytes received and not yet taken; a reader appends to it.
    QByteArray& input() { return m_in; }
    const QByteArray& input() const { return m_in; }

    // Empties the input (a link opened or let go).
    void reset() { m_in.clear(); }
    // Drops the first `n` bytes unused (stale).
    void drop(qsizetype n);
    // Takes the first `n` bytes into `out`, whose room is used again.
    void take(QByteArray& out, qsizetype n);

    // Whether the input holds the answer to an exchange that waits for one of `heads`: a whole
    // answer line, or, where the heads hold the acknowledgement, the acknowledgement's five
    // characters. Whole lines before it are passed over on the way. An acknowledgement that
    // awaits its line's end is not found until that end comes, or until the line has gone past
    // where the other answer would end (and never when neither happens).
    [[nodiscard]] std::optional<Found> find(std::initializer_list<QByteArrayView> heads);
    // Takes the answer found into `out`: what stood before it is dropped; after an
    // acknowledgement the rest of its line may follow (above: passed over when the whole line is
    // at most 20 characters).
    void takeAnswer(const Found& found, QByteArray& out);
    // The lines passed over since the last clearPassed(), then everything else received (at most
    // the newest `passedLimit` bytes): the reply of a wait that found no answer. The input is
    // empty afterwards.
    [[nodiscard]] QByteArray takeEverything();
    void clearPassed() { m_passed.clear(); }

private:
    void pass(qsizetype n);

    QByteArray m_in;
    QByteArray m_passed;
    qsizetype m_passedLimit;
};
