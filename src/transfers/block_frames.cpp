/*
 * Builds and parses the scaler's S frames. A byte-list helper turns values into byte strings, and
 * blockHeader lays out the common head of block reads and writes. The parsers pull the count,
 * block data, firmware name and version out of answers by fixed positions. Nothing is kept between
 * calls.
 */
#include "block_frames.h"

#include "scaler_link.h"

namespace SFrame {

// The char conversion cuts each value to its low 8 bits, so 0x153 becomes 0x53.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(values.size()));
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

namespace {

QByteArray blockHeader(int command, int area, int item, int block) {
    // The count byte covers what follows it. Six operand bytes and the final byte make 7 for a
    // read. A write adds its 32 data bytes for 39 (0x27), which with the lead and count gives the
    // 41-byte frame.
    const int count = command == 0x22 ? 0x27 : 0x07;
    // The block number goes low byte first: block 300 gives 0x2C, then 0x01.
    return bytes(
        {Lead, count, command, area & 0xFF, item & 0xFF, 0, block % 256, (block / 256) & 0xFF});
}

} // namespace

quint8 checksum(const QByteArray& data) {
    unsigned sum = 0;
    // The sum is taken unsigned and only the low byte kept. For 53 02 40 that gives 0x95, the
    // acknowledgement's last byte.
    for (char c : data)
        sum += static_cast<quint8>(c);
    return static_cast<quint8>(sum & 0xFF);
}

void appendLe16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

int le16(const QByteArray& bytes, qsizetype at) {
    return quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8);
}

QByteArray BlockWrite(int area, int item, int block, const QByteArray& data) {
    Q_ASSERT(data.size() == DataBytes);
    QByteArray frame = blockHeader(0x22, area, item, block);
    // Where the assertion is not compiled in, longer data is cut to 32 bytes and shorter data
    // padded with zeros, so the frame stays 41 bytes.
    frame.append(data.left(DataBytes));
    if (data.size() < DataBytes)
        frame.append(QByteArray(DataBytes - data.size(), '\0'));
    frame.append(Placeholder);
    return frame;
}

QByteArray BlockRead(int area, int item, int block) {
    QByteArray frame = blockHeader(0xA2, area, item, block);
    frame.append(Placeholder);
    return frame;
}

QByteArray StartFrame() {
    return bytes({Lead, 0x03, 0x24, 0x04, Placeholder});
}
QByteArray StartFrameHex() {
    return QByteArrayLiteral("530324043F");
}

QByteArray AckFrame() {
    QByteArray f = bytes({Lead, 0x02, 0x40});
    // Only the acknowledgement, reset and version frames carry a computed final byte; the others
    // end in the placeholder.
    f.append(static_cast<char>(checksum(f)));
    return f;
}

QByteArray ResetFrame() {
    QByteArray f = bytes({Lead, 0x06, 0x04, 0x01, 0x55, 0xAA, 0x55});
    f.append(static_cast<char>(checksum(f)));
    return f;
}

QByteArray NameQuery() {
    return bytes({Lead, 0x03, 0xA4, 0x07, Placeholder});
}

QByteArray VersionQuery() {
    QByteArray f = bytes({Lead, 0x03, 0x81, 0x1B});
    f.append(static_cast<char>(checksum(f)));
    return f;
}

QByteArray ResolutionCountRead() {
    return QByteArrayLiteral("463830303044383F3F0D");
}
QByteArray TestcardCountRead() {
    return QByteArrayLiteral("463830303044393F3F0D");
}

std::optional<int> parseCount(const QByteArray& answer) {
    // Counted from zero, the two digits sit at len-5 and len-4, so a 10-byte answer yields indices
    // 5 and 6.
    const int len = static_cast<int>(answer.size());
    if (len < 5)
        return std::nullopt;
    // Positions Len-4 and Len-3, counted from 1.
    const int hi = hexDigitValue(answer.at(len - 5));
    const int lo = hexDigitValue(answer.at(len - 4));
    // A negative digit value marks a character that is not a hex digit, which makes the whole
    // answer count as none.
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return hi * 16 + lo;
}

QByteArray blockData(const QByteArray& answer) {
    // A block read answer must reach 40 bytes: eight header bytes, then the 32 data bytes.
    if (answer.size() < 8 + DataBytes)
        return {};
    return answer.mid(8, DataBytes);
}

bool isUnknownQueryAnswer(const QByteArray& answer) {
    // Only the first four bytes are compared, so a longer answer starting with them also counts.
    return answer.startsWith(bytes({Lead, 0x02, 0x00, 0x55}));
}

QByteArray nameFromAnswer(const QByteArray& answer) {
    if (isUnknownQueryAnswer(answer) || answer.size() < 8)
        return {};
    // The name starts after the first seven bytes. Without a NUL after that there is no name. Only
    // spaces are trimmed, not tabs or other blanks.
    QByteArray tail = answer.mid(7);
    const int nul = static_cast<int>(tail.indexOf('\0'));
    if (nul < 0)
        return {};
    QByteArray name = tail.left(nul);
    while (name.startsWith(' '))
        name.remove(0, 1);
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

std::optional<int> versionFromAnswer(const QByteArray& answer) {
    if (answer.size() < 5)
        return std::nullopt;
    // The byte is read unsigned, so the version lies in 0 to 255.
    return static_cast<quint8>(answer.at(4));
}

} // namespace SFrame
