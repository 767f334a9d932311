#pragma once
// The link's input and the finder of a parameter answer in it. What the scaler sends is appended
// as it arrives; each wait takes what it waits for from the front, and what comes before it is
// dropped as stale. The finder scans the input line by line (a line ends with its carriage
// return). An answer line is 16 characters, its carriage return the last: a line of 16 characters
// or more whose last 16 begin with a head holds its answer there, whatever comes before them on
// it; a shorter line is never an answer and never a refusal ("F0000"), whatever it begins with and
// wherever it stands (the rest of a write's acknowledgement line, a line cut short). Only a
// write's acknowledgement ("F4040") settles before a carriage return: it counts wherever it stands
// in what arrives, stray bytes before it on its line as well, unless a refusal may be the line it
// stands in, which is then judged once it is whole. Lines before the answer are passed over and
// kept (their newest bytes) for the report of a wait that found no answer. Nothing here waits or
// knows a device: ScalerLink feeds it.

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

    // Whether the input holds the answer: the 16 characters of a line that begin with a head, up
    // to its carriage return, or, without `wholeLine`, an acknowledgement's head alone, which
    // settles a write wherever it stands. Whole lines before it are passed over on the way.
    [[nodiscard]] std::optional<Found> find(std::initializer_list<QByteArrayView> heads,
                                            bool wholeLine);
    // Takes the answer found into `out`: what stood before it is dropped; after an
    // acknowledgement's head the rest of its line may follow, and is passed over as a short line.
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
