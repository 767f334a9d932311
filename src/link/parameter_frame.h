#pragma once
// The parameter command protocol's facts, in one home: the frame a command goes out as, its
// checksum, the answer a scaler gives and how it is read. Pure functions on bytes: nothing here
// sends, waits or knows the program's state.
//
// A command is "F", the command, the channel and the data type as two upper-case hex digits each,
// on a write the value's low six digits, two checksum digits and a carriage return. A read is
// answered by a 16-character line ("F", six hex digits, the value as six hex digits, two checksum
// digits, the carriage return), a write by "F4040"; "F0000" begins a refusal. Which bytes that
// arrive are the answer: answer_scan.h.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

constexpr int32_t CMD_WRITE = 0;
constexpr int32_t CMD_READ = 128;

namespace ParameterFrame {

// A write's acknowledgement.
constexpr QByteArrayView Acknowledgement("F4040");
// The head of a refusal.
constexpr QByteArrayView Refusal("F0000");
// The head of every read's answer: "F" and the read command (128) in hex.
constexpr QByteArrayView ReadAnswerHead("F80");
// The length of an answer line, its carriage return included.
constexpr qsizetype AnswerLength = 16;
// The characters of a read's command that its answer begins with.
constexpr qsizetype EchoLength = 7;

// One command as it goes on the line (at most 16 bytes).
struct Frame {
    char bytes[16];
    qsizetype size = 0;
    [[nodiscard]] QByteArrayView view() const { return QByteArrayView(bytes, size); }
};

// The command for `cmd` on `channel` and `dataType` (with `value` on a write).
[[nodiscard]] Frame build(int32_t cmd, int channel, int32_t dataType, int32_t value = 0);

// The head a read's answer begins with: the frame's first seven characters.
[[nodiscard]] inline QByteArrayView echoOf(QByteArrayView readFrame) {
    return readFrame.first(EchoLength);
}

// The sum of the bytes the character pairs of `pairs` spell as hex (a character that is not a
// hex digit counts as the digit 0; a last lone character as a pair of its own); nullopt when it
// goes beyond the 16-bit sum (a long run of garbage, never an answer).
[[nodiscard]] std::optional<int> pairSum(QByteArrayView pairs);

} // namespace ParameterFrame

// The checksum of a frame given as hex text ("46" and the pairs of the fields that follow): the
// low byte of the sum of the field bytes, returned as hex text of its two characters.
[[nodiscard]] QByteArray User_CreateChecksum(const QByteArray& hexText);

// True when an answer may be used: not empty, not a refusal ("F0000..."), longer than 6
// characters, and its checksum digits (just before the last character) match the pairs before.
[[nodiscard]] bool User_CheckChecksum(QByteArrayView reply);

// True when `reply` is a refusal: it begins with "F0000".
[[nodiscard]] bool isRefusal(QByteArrayView reply);

// The value field of an answer (from its "F"): the hex digits from the eighth character on, as
// many as the answer's length less 10 (six for a 16-character answer). nullopt when one of them is
// not a hex digit, or when there are more than 8 or the value is beyond 32 bits signed. An answer
// of 10 characters or fewer has the value 0.
[[nodiscard]] std::optional<int32_t> answerValue(QByteArrayView reply);

// The value of an answer that may be used: a line of exactly 16 characters (its carriage return
// among them), not a refusal, its checksum right and its six value digits hex; nullopt otherwise.
[[nodiscard]] std::optional<int32_t> usableAnswerValue(QByteArrayView answer);
