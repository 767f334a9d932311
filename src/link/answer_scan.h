#pragma once
// The link's input and the finder of a parameter answer in it. What the scaler sends is appended
// as it arrives; each wait takes what it waits for from the front, and what comes before it is
// dropped as stale. The finder scans the input line by line. A line begins after a carriage
// return, or where the input begins unless the stale input dropped before it ended inside a line
// (or may be the rest of an acknowledgement line). A line of 16 characters or more whose last 16
// begin with a head holds its answer there, whatever comes before them on it; otherwise a line
// that begins with a head is the answer. An answer is a whole line, a refusal ("F0000") among
// them; only a write's acknowledgement ("F4040") settles as soon as it begins a line, and the rest
// of its line, up to its carriage return (at most 11 characters), is never taken for a line of its
// own, whenever it arrives. Lines before the answer are passed over and kept (their newest bytes)
// for the report of a wait that found no answer. Nothing here waits or knows a device: ScalerLink
// feeds it.

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>
#include <optional>

class AnswerScan {
public:
    // Where the input begins.
    enum class Begins {
        Line,       // at the start of a line
        MaybeRest,  // where the rest of an acknowledgement line may follow (after its "F4040")
        InsideLine, // inside a line: stale bytes dropped before ended in the middle of one
    };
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
    Begins begins() const { return m_begins; }

    // Empties the input; what comes next begins a line (a link opened or let go).
    void reset();
    // Drops the first `n` bytes unused (stale), noting where what follows them begins.
    void drop(qsizetype n);
    // Takes the first `n` bytes into `out`, whose room is used again; what follows begins a line.
    void take(QByteArray& out, qsizetype n);

    // Whether the input holds the answer: the line from its head to its carriage return, or,
    // without `wholeLine`, an acknowledgement's head alone, which settles a write as soon as it
    // begins a line. Whole lines before it are passed over on the way.
    [[nodiscard]] std::optional<Found> find(std::initializer_list<QByteArrayView> heads,
                                            bool wholeLine);
    // Takes the answer found into `out`: what stood before it on its line is dropped, and after
    // an acknowledgement's head the rest of its line may follow.
    void takeAnswer(const Found& found, QByteArray& out);
    // The lines passed over since the last clearPassed(), then everything else received (at most
    // the newest `passedLimit` bytes): the reply of a wait that found no answer. The input is
    // empty afterwards.
    [[nodiscard]] QByteArray takeEverything();
    void clearPassed() { m_passed.clear(); }

    // Where input begins once `dropped` (bytes taken from its front unused) is gone.
    [[nodiscard]] static Begins after(QByteArrayView dropped);

private:
    void pass(qsizetype n);

    QByteArray m_in;
    Begins m_begins = Begins::Line;
    QByteArray m_passed;
    qsizetype m_passedLimit;
};
