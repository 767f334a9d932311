#include "parameter_frame.h"

#include "hex_digits.h"

namespace ParameterFrame {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The upper-case hex digits of v without leading zeros ("0" for 0) into out; returns how many.
int hexDigitsOf(uint32_t v, char* out) {
    char rev[8];
    int n = 0;
    do {
        rev[n++] = kHexDigits[v & 0xFu];
        v >>= 4;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = rev[n - 1 - i];
    return n;
}

// The last two upper-case hex digits of a sum, as the checksum is written: a sum of one digit
// gives one.
int checksumDigits(int sum, char* out) {
    char digits[8];
    const int n = hexDigitsOf(uint32_t(sum), digits);
    const int first = n > 2 ? n - 2 : 0;
    for (int i = first; i < n; ++i)
        out[i - first] = digits[i];
    return n - first;
}

} // namespace

std::optional<int> pairSum(QByteArrayView pairs) {
    int sum = 0;
    for (qsizetype pos = 0; pos < pairs.size(); pos += 2) {
        int pair = 0;
        for (qsizetype j = pos; j < qMin(pos + 2, pairs.size()); ++j)
            pair = pair * 16 + qMax(0, hexDigitValue(pairs[j]));
        sum += pair;
        if (sum > 32767)
            return std::nullopt;
    }
    return sum;
}

Frame build(int32_t cmd, int channel, int32_t dataType, int32_t value) {
    Frame f;
    qsizetype& len = f.size;
    f.bytes[len++] = 'F';
    const auto put2 = [&](uint32_t v) {
        f.bytes[len++] = kHexDigits[(v >> 4) & 0xFu];
        f.bytes[len++] = kHexDigits[v & 0xFu];
    };
    put2(uint32_t(cmd) & 0xFFu);
    put2(uint32_t(channel) & 0xFFu);
    // The data type's first two digits.
    char digits[8];
    const int dtDigits = hexDigitsOf(uint32_t(dataType), digits);
    for (int i = 0; i < qMin(dtDigits, 2); ++i)
        f.bytes[len++] = digits[i];
    // A write's value: its low six digits.
    if (cmd == CMD_WRITE)
        for (int shift = 20; shift >= 0; shift -= 4)
            f.bytes[len++] = kHexDigits[(uint32_t(value) >> shift) & 0xFu];
    // The fields after the "F" are pairs of hex digits: their sum never passes 16 bits.
    const int sum = pairSum(QByteArrayView(f.bytes + 1, len - 1)).value_or(0);
    len += checksumDigits(sum, f.bytes + len);
    f.bytes[len++] = '\r';
    return f;
}

} // namespace ParameterFrame

QByteArray User_CreateChecksum(const QByteArray& hexText) {
    // The fields' characters, spelt by the hex text after its "46".
    QByteArray fields;
    for (qsizetype pos = 2; pos + 1 < hexText.size(); pos += 2) {
        const int high = hexDigitValue(hexText[pos]);
        const int low = hexDigitValue(hexText[pos + 1]);
        if (high < 0 || low < 0)
            break;
        fields.append(char(high * 16 + low));
    }
    char digits[2];
    const int n =
        ParameterFrame::checksumDigits(ParameterFrame::pairSum(fields).value_or(0), digits);
    return QByteArray(digits, n).toHex().toUpper();
}

bool User_CheckChecksum(QByteArrayView reply) {
    const qsizetype len = reply.size();
    if (len <= 6 || isRefusal(reply))
        return false;
    // The whole pairs from the second character up to the checksum digits, which stand before the
    // line end.
    const std::optional<int> sum = ParameterFrame::pairSum(reply.sliced(1, (len - 4) / 2 * 2));
    // A sum of one digit never matches the two characters there.
    char digits[2];
    return sum && ParameterFrame::checksumDigits(*sum, digits) == 2 &&
           reply[len - 3] == digits[0] && reply[len - 2] == digits[1];
}

bool isRefusal(QByteArrayView reply) {
    return reply.startsWith(ParameterFrame::Refusal);
}

std::optional<int32_t> answerValue(QByteArrayView reply) {
    const qsizetype count = reply.size() - 10;
    if (count > 8)
        return std::nullopt;
    uint64_t v = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int d = hexDigitValue(reply[7 + i]);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + uint64_t(d);
    }
    if (v > uint64_t(INT32_MAX))
        return std::nullopt;
    return int32_t(v);
}

std::optional<int32_t> usableAnswerValue(QByteArrayView answer) {
    if (answer.size() != ParameterFrame::AnswerLength || !answer.endsWith('\r') ||
        !User_CheckChecksum(answer))
        return std::nullopt;
    return answerValue(answer);
}
