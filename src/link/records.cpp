/*
 * Serialises data-type records and button definitions to and from their little-endian byte forms,
 * and buttons also to and from a 120-unit text. Writer appends each field to a growing byte array,
 * while Reader walks a raw pointer forward and relies on its caller having checked the length
 * first. Both byte passes of a button go through forEachField, so the field order is set in one
 * place, and the text form packs two of those bytes into each unit.
 */
#include "records.h"

#include <QtEndian>

namespace {

struct Writer {
    QByteArray out;
    void i16(int16_t v) {
        char b[2];
        qToLittleEndian<int16_t>(v, b);
        out.append(b, 2);
    }
    void i32(int32_t v) {
        char b[4];
        qToLittleEndian<int32_t>(v, b);
        out.append(b, 4);
    }
    // A button's fields: a word, or a text as 16-bit units.
    void field(int16_t v) { i16(v); }
    // Each code unit goes out as its 16-bit value, low byte first, so a 20-unit caption takes 40
    // bytes.
    template <size_t N> void field(const std::array<char16_t, N>& t) {
        for (char16_t c : t)
            i16(static_cast<int16_t>(c));
    }
};

struct Reader {
    // Nothing here checks p against the end of the data: every caller checks the size against
    // ByteSize before reading.
    const char* p;
    int16_t i16() {
        int16_t v = qFromLittleEndian<int16_t>(p);
        p += 2;
        return v;
    }
    int32_t i32() {
        int32_t v = qFromLittleEndian<int32_t>(p);
        p += 4;
        return v;
    }
    void field(int16_t& v) { v = i16(); }
    template <size_t N> void field(std::array<char16_t, N>& t) {
        for (auto& c : t)
            c = static_cast<char16_t>(static_cast<uint16_t>(i16()));
    }
};

// Example: "OK" into the 20-unit Caption gives 'O', 'K' and 18 spaces; a text longer than 20 units
// is cut after the 20th.
template <size_t N> void assignFixed(std::array<char16_t, N>& field, const QString& s) {
    for (size_t i = 0; i < N; ++i)
        field[i] = i < static_cast<size_t>(s.size()) ? s.at(static_cast<qsizetype>(i)).unicode()
                                                     : u' ';
}

// The code units as they stand: no byte-order detection, so a text that begins with U+FEFF or
// U+FFFE keeps it and is not byte-swapped.
template <size_t N> QString fixedText(const std::array<char16_t, N>& field) {
    QString s(reinterpret_cast<const QChar*>(field.data()), static_cast<qsizetype>(N));
    // Trailing spaces and NULs are both removed, so a field of only spaces or zeros reads back as
    // an empty text.
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QChar(0)))
        s.chop(1);
    return s;
}

} // namespace

QByteArray DataTypeRecord::toBytes() const {
    Writer w;
    w.out.reserve(ByteSize);
    // The 10 leading flags (20 bytes), 11 values (44 bytes) and 6 trailing flags (12 bytes) make
    // the 76 bytes of ByteSize.
    for (int16_t f : {PerInput, Signed8, Signed24, ReadOnly, RgbInputs, VideoInputs, SdiInput,
                      SpareRange, GroupFlag, Reserved9})
        w.i16(f);
    for (int32_t v : Value)
        w.i32(v);
    for (int16_t f : {Reserved32, Reserved33, Recordable, Reserved35, NotBulk, Reserved37})
        w.i16(f);
    return w.out;
}

bool DataTypeRecord::fromBytes(const QByteArray& bytes, DataTypeRecord& out) {
    if (bytes.size() < ByteSize)
        return false;
    // Bytes beyond the first 76 are ignored.
    Reader r{bytes.constData()};
    DataTypeRecord d;
    for (int16_t* f : {&d.PerInput, &d.Signed8, &d.Signed24, &d.ReadOnly, &d.RgbInputs,
                       &d.VideoInputs, &d.SdiInput, &d.SpareRange, &d.GroupFlag, &d.Reserved9})
        *f = r.i16();
    for (auto& v : d.Value)
        v = r.i32();
    for (int16_t* f :
         {&d.Reserved32, &d.Reserved33, &d.Recordable, &d.Reserved35, &d.NotBulk, &d.Reserved37})
        *f = r.i16();
    // `out` is assigned only after the whole record has been read, so a short input leaves it
    // unchanged.
    out = d;
    return true;
}

QByteArray ButtonDef::toBytes() const {
    Writer w;
    w.out.reserve(ByteSize);
    forEachField(*this, [&](const auto& f) { w.field(f); });
    return w.out;
}

bool ButtonDef::fromBytes(const QByteArray& bytes, ButtonDef& out) {
    if (bytes.size() < ByteSize)
        return false;
    Reader r{bytes.constData()};
    ButtonDef b;
    forEachField(b, [&](auto& f) { r.field(f); });
    out = b;
    return true;
}

QString ButtonDef::toText() const {
    const QByteArray bytes = toBytes();
    // The 78 bytes fill units 0..38; units 39..119 keep their zero.
    QString text(TextUnits, QChar(0));
    for (int k = 0; k < ByteSize / 2; ++k)
        text[k] = QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * k]) |
                                              (static_cast<uint8_t>(bytes[2 * k + 1]) << 8)));
    return text;
}

bool ButtonDef::fromText(const QString& text, ButtonDef& out) {
    // 78 / 2 = 39 units are needed to rebuild the 78 bytes.
    if (text.size() < ByteSize / 2)
        return false;
    QByteArray bytes(ByteSize, '\0');
    for (int k = 0; k < ByteSize / 2; ++k) {
        const char16_t u = text.at(k).unicode();
        // Each unit is split back into its low and then its high byte, the inverse of toText.
        bytes[2 * k] = static_cast<char>(u & 0xff);
        bytes[2 * k + 1] = static_cast<char>(u >> 8);
    }
    return fromBytes(bytes, out);
}

void ButtonDef::setCaption(const QString& s) { assignFixed(Caption, s); }
void ButtonDef::setAlias(const QString& s) { assignFixed(Alias, s); }
QString ButtonDef::captionText() const { return fixedText(Caption); }
QString ButtonDef::aliasText() const { return fixedText(Alias); }
