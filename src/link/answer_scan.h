#pragma once
// Finding a parameter answer in what the scaler sent: the link's input scanned line by line, as
// it arrives. A line begins after a carriage return, or where the input begins unless the stale
// input dropped before it ended inside a line (or may be the rest of an acknowledgement line). A
// line of 16 characters or more whose last 16 begin with a head holds its answer there, whatever
// comes before them on it; otherwise a line that begins with a head is the answer. An answer is a
// whole line, a refusal ("F0000") among them; only a write's acknowledgement ("F4040") settles
// as soon as it begins a line, and the rest of its line, up to its carriage return (at most 11
// characters), is never taken for a line of its own, whenever it arrives. Lines before the answer
// are dropped on the way. Nothing here waits or knows a device: ScalerLink feeds it.

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>

namespace AnswerScan {

// A parameter answer line: "F", command, channel, data type, six value digits, the checksum and
// the carriage return.
constexpr qsizetype AnswerLine = 16;

// Where the input begins.
enum class Begins {
    Line,       // at the start of a line
    MaybeRest,  // where the rest of an acknowledgement line may follow (after its "F4040")
    InsideLine, // inside a line: stale bytes dropped before ended in the middle of one
};

// Where the input begins once `dropped` (bytes taken from its front unused) is gone.
Begins after(QByteArrayView dropped);

// Whether `in` holds the answer: it is then the `size` bytes from `start`: the line from its head
// to its carriage return, or, without `wholeLine`, an acknowledgement's head alone, which settles
// a write as soon as it begins a line. Whole lines before it are removed from `in`
// (`begins` follows) and appended to `passed`, which keeps its newest `passedLimit` bytes.
bool find(QByteArray& in, Begins& begins, std::initializer_list<QByteArrayView> heads,
          bool wholeLine, qsizetype& start, qsizetype& size, QByteArray& passed,
          qsizetype passedLimit);

} // namespace AnswerScan
