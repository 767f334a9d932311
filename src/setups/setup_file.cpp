/*
 * Converts setup tables to a byte image made of 128-byte records, and converts that image back
 * into tables. On the writing side, Out serialises one element's fields little-endian, RecordFile
 * drops each element at its 1-based record with zero padding, and write lays out header records 1
 * to 23 followed by sections whose starts advance by the tables' bounds. On the reading side,
 * readHeader checks the header, layoutOf recomputes the same section starts, and Records and In
 * copy records and decode fields without leaving a record. read then fills fresh Tables, taking an
 * element only from a record Layout::owns. Writer and reader must compute section offsets
 * identically, or every later section shifts.
 */
#include "setup_file.h"

#include "error_control.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace setupfile {

namespace {

// These are upper bounds, not counts; readHeader refuses any file whose bound exceeds them,
// because read indexes fixed-size tables with the file's bounds.
constexpr int kFixedRows = DataTypeCount - 1; // D of the program's table: 128
constexpr int kFixedButtons = 10;             // Bb
constexpr int kFixedPresets = 4;              // Bp
// A headerless file keeps its row bound in record 1's first word. formOf calls any word above 100
// headerless, and readHeader then accepts only 101 to kFixedRows.
constexpr int kHeaderlessMinRows = 101;       // a smaller first word is no setup

// --- writing ---------------------------------------------------------------------------------

struct Out {
    // Holds the bytes of one element; write's put rejects the element as a whole when this grows
    // beyond RecordSize.
    QByteArray b;
    void w(int16_t v) {
        char x[2];
        qToLittleEndian<int16_t>(v, x);
        b.append(x, 2);
    }
    void l(int32_t v) {
        char x[4];
        qToLittleEndian<int32_t>(v, x);
        b.append(x, 4);
    }
    void d(double v) {
        char x[8];
        qToLittleEndian<double>(v, x);
        b.append(x, 8);
    }
    void text(const QByteArray& t) {
        // The length word is clamped, but the whole text is still appended; any text that long
        // already exceeds RecordSize, so put skips the element.
        w(static_cast<int16_t>(std::min<qsizetype>(t.size(), 32767)));
        b.append(t);
    }
    // A button's fields (ButtonDef::forEachField): a word, or a text one byte per character.
    void field(int16_t v) { w(v); }
    // Fixed-length texts carry no length word: exactly N bytes are written, and In::field reads
    // exactly N back. A character above 255 becomes '?'.
    template <size_t N> void field(const std::array<char16_t, N>& t) {
        for (char16_t c : t)
            b.append(c > 255 ? '?' : static_cast<char>(static_cast<unsigned char>(c)));
    }
};

// The file, grown a record at a time; a put replaces the whole record (element, then zeros).
class RecordFile {
public:
    // Zero-filled up front; write passes one record more than it needs, and take trims the excess.
    explicit RecordFile(qint64 records) : m_bytes(records * RecordSize, '\0') {}
    // Precondition: element.size() is at most RecordSize, which write's put checks; otherwise the
    // memset length would go negative.
    void put(qint64 record, const QByteArray& element) {
        const qint64 at = (record - 1) * RecordSize;
        const qint64 need = at + RecordSize;
        if (need > m_bytes.size())
            m_bytes.resize(need, '\0');
        char* p = m_bytes.data() + at;
        std::memcpy(p, element.constData(), size_t(element.size()));
        // Zeroing the rest matters when a later section's element lands on a shared record, so no
        // bytes of the shadowed element survive.
        std::memset(p + element.size(), 0, size_t(RecordSize - element.size()));
        // Only records actually put count, so preallocated records that were never filled are cut
        // off by take.
        m_last = std::max(m_last, record);
    }
    QByteArray take() {
        // If the highest record put is 30, the result is 30 * 128 = 3840 bytes.
        m_bytes.truncate(m_last * RecordSize);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qint64 m_last = 0;
};

QByteArray word(int16_t v) {
    Out o;
    o.w(v);
    return o.b;
}
QByteArray longword(int32_t v) {
    Out o;
    o.l(v);
    return o.b;
}

// Maps an element count to the stored upper bound. For example, 129 rows give 128. An empty table
// also gives 0, the same as one element. A count above 32768 throws before any byte is written.
int boundOf(qsizetype count) {
    const qsizetype bound = std::max<qsizetype>(count - 1, 0);
    if (bound > MaxBound)
        throw ScalerError(Err::Overflow, QStringLiteral("Overflow"));
    return int(bound);
}

// --- reading ---------------------------------------------------------------------------------

// The file as records; everything beyond its end reads as zero.
class Records {
public:
    explicit Records(const QByteArray& bytes) : m_bytes(bytes) {}
    // A copy of record n (1-based), zero-padded.
    std::array<char, RecordSize> get(qint64 n) const {
        // Zero-initialised, so a record that lies partly or wholly past the file's end reads as
        // zeros in those bytes.
        std::array<char, RecordSize> r{};
        const qint64 at = (n - 1) * RecordSize;
        if (n >= 1 && at < m_bytes.size())
            std::memcpy(r.data(), m_bytes.constData() + at,
                        size_t(std::min<qint64>(RecordSize, m_bytes.size() - at)));
        return r;
    }
    // Header values sit at the start of their record, so the first two or four bytes of the copy
    // are the value.
    int16_t word(qint64 n) const { return qFromLittleEndian<int16_t>(get(n).data()); }
    int32_t longword(qint64 n) const { return qFromLittleEndian<int32_t>(get(n).data()); }

private:
    // Holds only a reference, so the byte array must outlive this object; read and readHeader use
    // it over the caller's bytes.
    const QByteArray& m_bytes;
};

// Reads fields strictly inside one record.
class In {
public:
    explicit In(const std::array<char, RecordSize>& r) : m_r(r) {}
    bool ok() const { return m_ok; }
    int16_t w() { return take<int16_t>(); }
    int32_t l() { return take<int32_t>(); }
    double d() { return take<double>(); }
    QByteArray text() {
        const int16_t n = w();
        // A negative length, or one running past the record, sets m_ok false. From then on every
        // read returns zero or empty, and the caller checks ok once at the end.
        if (!m_ok || n < 0 || m_pos + n > RecordSize) {
            m_ok = false;
            return {};
        }
        QByteArray t(m_r.data() + m_pos, n);
        m_pos += n;
        return t;
    }
    // A button's fields, as Out writes them.
    void field(int16_t& v) { v = w(); }
    // Past the record end or after a failure the characters become 0, and m_ok is left as it is;
    // decodeButton never checks ok.
    template <size_t N> void field(std::array<char16_t, N>& t) {
        for (auto& c : t)
            c = m_ok && m_pos < RecordSize
                    ? char16_t(static_cast<unsigned char>(m_r[size_t(m_pos++)]))
                    : char16_t(0);
    }

private:
    template <class T> T take() {
        // The range check comes before the read, so at most the record's last byte is touched.
        if (!m_ok || m_pos + int(sizeof(T)) > RecordSize) {
            m_ok = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(m_r.data() + m_pos);
        m_pos += int(sizeof(T));
        return v;
    }
    const std::array<char, RecordSize>& m_r;
    int m_pos = 0;
    bool m_ok = true;
};

bool isFlag(int16_t v) {
    return v == VB_FALSE || v == VB_TRUE;
}

// The seven named flag words of a row hold 0 or -1 in every file this program writes.
bool plausibleRow(const std::array<char, RecordSize>& r) {
    for (int i = 0; i < 7; ++i)
        if (!isFlag(qFromLittleEndian<int16_t>(r.data() + 2 * i)))
            return false;
    return true;
}

// Decodes into a local and assigns out only when every field fitted, so a failed row leaves the
// caller's default untouched. The field order must match encodeRow.
bool decodeRow(const std::array<char, RecordSize>& r, DataTypeRecord& out) {
    In in(r);
    DataTypeRecord d;
    for (int16_t* f : {&d.PerInput, &d.Signed8, &d.Signed24, &d.ReadOnly, &d.RgbInputs,
                       &d.VideoInputs, &d.SdiInput, &d.SpareRange, &d.GroupFlag})
        *f = in.w();
    for (auto& v : d.Value)
        v = in.l();
    d.SpareText = in.text();
    d.Recordable = in.w();
    d.Reserved35 = in.w();
    d.NotBulk = in.w();
    if (!in.ok())
        return false;
    out = std::move(d);
    return true;
}

ButtonDef decodeButton(const std::array<char, RecordSize>& r) {
    In in(r);
    ButtonDef b;
    // forEachField visits fields in the same order as encodeButton, so decoding mirrors encoding.
    ButtonDef::forEachField(b, [&](auto& f) { in.field(f); });
    return b;
}

// Uses the same commit-only-on-success pattern as decodeRow; the order and the Latin-1 texts
// mirror encodeResolution.
bool decodeResolution(const std::array<char, RecordSize>& r, ResolutionRecord& out) {
    In in(r);
    ResolutionRecord e;
    e.reserved = in.w();
    e.INumber = in.l();
    e.Name = QString::fromLatin1(in.text());
    e.Flags = QString::fromLatin1(in.text());
    e.HWidth = in.w();
    e.VHeight = in.w();
    e.HFreq = in.d();
    for (int16_t* f : {&e.VFreq, &e.HTotal, &e.VTotal, &e.HSync, &e.VSync, &e.HPos, &e.VPos})
        *f = in.w();
    e.Sync = QString::fromLatin1(in.text());
    e.Mode = in.w();
    if (!in.ok())
        return false;
    out = std::move(e);
    return true;
}

QByteArray decodeSegment(const std::array<char, RecordSize>& r) {
    // The stored array: dimensions (word), element count (long), lower bound (long), elements.
    const qint64 count = qFromLittleEndian<int32_t>(r.data() + 2);
    const qint64 lower = qFromLittleEndian<int32_t>(r.data() + 6);
    QByteArray bytes;
    // Only a 33-element array with upper bound 32 is kept. With lower bound 0 and count 33, bytes
    // 10 to 42 are copied, well inside the record; any other shape yields an empty segment.
    if (lower + count - 1 == 32)
        bytes = QByteArray(r.data() + 10, 33);
    QByteArray text;
    // Drops element 0 and keeps the 32 characters after it.
    User_UnicodeString(text, bytes);
    return text;
}

// Where the writer put each section, and which of them were written, as the header tells it.
struct Section {
    // last is first plus the section's bound, which is exactly the record where the next section
    // written begins.
    qint64 first = 0;
    qint64 last = 0;
    bool written = false;
    // The last element is not in the file: a later section written starts at its record
    // (sections never overlap further than that).
    bool lastShadowed = false;
};
struct Layout {
    Section rows, buttons, presets, resolutions;
    std::array<Section, TestcardCount> cards;

    bool owns(const Section& s, qint64 record) const {
        return s.written && (record != s.last || !s.lastShadowed);
    }
    // Pairs are checked in writing order, so only a later section can shadow an earlier one. For
    // example, with D = 128, rows run from record 24 to 152 and buttons start at 152, so row 128
    // is shadowed by button 0.
    void findShadows() {
        std::vector<Section*> order{&rows, &buttons, &presets, &resolutions};
        for (Section& c : cards)
            order.push_back(&c);
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = i + 1; j < order.size(); ++j)
                if (order[j]->written && order[j]->first == order[i]->last)
                    order[i]->lastShadowed = true;
    }
};

// Rows start at record 2 in the headerless form, and the other sections stay unwritten; read
// therefore loads no presets from this form even though it marks them loaded.
Layout layoutOf(const Header& h) {
    Layout L;
    if (h.form == Form::Headerless) {
        L.rows = {2, 2 + h.D, true};
        L.buttons = {2 + h.D, 2 + h.D + h.Bb, true};
        L.findShadows();
        return L;
    }
    qint64 at = FirstSectionRecord;
    // A section counts as written only with its mask bit and a bound of at least 1, which matches
    // the writer's conditions exactly.
    L.rows = {at, at + h.D, (h.mask & ItemSettings) && h.D >= 1};
    at += h.D;
    L.buttons = {at, at + h.Bb, (h.mask & ItemSettings) && h.Bb >= 1};
    at += h.Bb;
    // This section is sized by a record count, not a bound, so its last record is its own and the
    // next section starts past it. It can still shadow the last button.
    L.presets = {at, at + h.P - 1, h.P > 0};
    at += h.P;
    L.resolutions = {at, at + h.Br, (h.mask & ItemResolution) && h.Br >= 1};
    at += h.Br;
    for (int k = 0; k < TestcardCount; ++k) {
        const int t = h.T[size_t(k)];
        L.cards[size_t(k)] = {at, at + t, (h.mask & ItemTestcards) && t >= 1};
        at += t;
    }
    L.findShadows();
    return L;
}

} // namespace

// --- element codecs --------------------------------------------------------------------------
// The file's own element layouts, not the records' byte forms (records.h): a data-type row has
// no Reserved9, Reserved32, Reserved33 or Reserved37 and carries SpareText; a button has
// ButtonDef's fields in their one order (ButtonDef::forEachField), its texts one byte a character.

QByteArray encodeRow(const DataTypeRecord& d) {
    Out o;
    for (int16_t f : {d.PerInput, d.Signed8, d.Signed24, d.ReadOnly, d.RgbInputs, d.VideoInputs,
                      d.SdiInput, d.SpareRange, d.GroupFlag})
        o.w(f);
    for (int32_t v : d.Value)
        o.l(v);
    o.text(d.SpareText);
    o.w(d.Recordable);
    o.w(d.Reserved35);
    o.w(d.NotBulk);
    return o.b;
}

QByteArray encodeButton(const ButtonDef& b) {
    Out o;
    ButtonDef::forEachField(b, [&](const auto& f) { o.field(f); });
    return o.b;
}

QByteArray encodeResolution(const ResolutionRecord& e) {
    Out o;
    o.w(checkedCast<int16_t>(e.reserved));
    o.l(e.INumber);
    o.text(e.Name.toLatin1());
    o.text(e.Flags.toLatin1());
    o.w(e.HWidth);
    o.w(e.VHeight);
    o.d(e.HFreq);
    for (int16_t f : {e.VFreq, e.HTotal, e.VTotal, e.HSync, e.VSync, e.HPos, e.VPos})
        o.w(f);
    o.text(e.Sync.toLatin1());
    o.w(e.Mode);
    return o.b;
}

QByteArray encodeSegment(const QByteArray& segment) {
    QByteArray array;
    User_UnicodeArray(segment, array);
    Out o;
    o.w(1);
    o.l(int32_t(std::min<qsizetype>(array.size(), INT32_MAX)));
    o.l(0);
    o.b.append(array);
    return o.b;
}

// --- writer ----------------------------------------------------------------------------------

WriteResult write(const Tables& t, int items) {
    WriteResult result;
    // Bounds are computed from the table sizes; an overflow throws here, before any record exists.
    const int D = boundOf(qsizetype(t.dataTypes.size()));
    const int Bb = boundOf(qsizetype(t.buttons.size()));
    const int Bp = boundOf(qsizetype(t.presets.size()));
    const int Br = boundOf(t.resolutions.size());
    std::array<int, TestcardCount> T{};
    qint64 cardRecords = 0;
    for (int k = 0; k < TestcardCount; ++k) {
        T[size_t(k)] = boundOf(t.testcards[size_t(k)].size());
        cardRecords += T[size_t(k)];
    }
    // Presets go in only when Bp is at least 1. With 5 presets, Bp is 4 and P is 5 * 203 = 1015.
    const bool presets = (items & ItemPresets) && Bp >= 1;
    const int P = presets ? (Bp + 1) * PresetRecordsEach : 0;

    RecordFile f(FirstSectionRecord + D + Bb + P + Br + cardRecords + 1);
    auto put = [&](qint64 record, const QByteArray& element, auto&& what) {
        // An oversized element is listed in skipped and not put, so its record keeps whatever it
        // held: zeros, or an earlier section's element.
        if (element.size() > RecordSize) {
            result.skipped.push_back({what(), QStringLiteral("does not fit its 128-byte record")});
            return;
        }
        f.put(record, element);
    };
    // Labels are only built when an element is skipped, so they cost nothing on the normal path.
    auto none = [] { return QString(); };

    // Every header record is written whatever the items: version, mask, a zero word, the four
    // table bounds, then the card bounds from record 8.
    put(1, word(WrittenVersion), none);
    put(2, word(int16_t(items)), none);
    put(3, word(0), none);
    const int bounds[4] = {D, Bb, Bp, Br};
    for (int i = 0; i < 4; ++i)
        put(4 + i, longword(bounds[i]), none);
    for (int k = 0; k < TestcardCount; ++k)
        put(8 + k, longword(T[size_t(k)]), none);

    qint64 base = FirstSectionRecord;
    // D + 1 rows are written but base advances only D, so row D is overwritten by the next written
    // section's first element.
    if ((items & ItemSettings) && D >= 1)
        for (int i = 0; i <= D; ++i)
            put(base + i, encodeRow(t.dataTypes[size_t(i)]),
                [&] { return QStringLiteral("data type %1").arg(DT_FIRST + i); });
    base += D;
    if ((items & ItemSettings) && Bb >= 1)
        for (int j = 0; j <= Bb; ++j)
            put(base + j, encodeButton(t.buttons[size_t(j)]), none);
    base += Bb;
    if (presets) {
        // Each preset takes 203 consecutive records (Count, then 101 Value and DataType pairs), so
        // r ends exactly at base + P.
        qint64 r = base;
        for (const PresetRecord& p : t.presets) {
            put(r++, word(p.Count), none);
            for (int j = 0; j < 101; ++j) {
                put(r++, longword(p.Value[size_t(j)]), none);
                put(r++, word(p.DataType[size_t(j)]), none);
            }
        }
    }
    // Record 23 is always written, holding 0 when presets are left out; readHeader demands exactly
    // this value.
    put(23, longword(P), none);
    base += P;
    if ((items & ItemResolution) && Br >= 1)
        for (int i = 0; i <= Br; ++i) {
            QByteArray element;
            // checkedCast throws when reserved does not fit 16 bits; the entry is listed and its
            // record is left unwritten.
            try {
                element = encodeResolution(t.resolutions[size_t(i)]);
            } catch (const ScalerError&) {
                result.skipped.push_back({QStringLiteral("resolution entry %1").arg(i),
                                          QStringLiteral("a number does not fit its field")});
                continue;
            }
            put(base + i, element, [&] { return QStringLiteral("resolution entry %1").arg(i); });
        }
    base += Br;
    // Cards with bound 0 do not advance base, so the first card written starts at the resolutions'
    // last record and takes entry Br's place.
    if ((items & ItemResolution) && Br >= 1 && (items & ItemTestcards) &&
        std::any_of(T.begin(), T.end(), [](int Tk) { return Tk >= 1; }))
        result.resolutionLeftOut = Br;
    for (int k = 0; k < TestcardCount; ++k) {
        const int Tk = T[size_t(k)];
        if ((items & ItemTestcards) && Tk >= 1) {
            const TestcardSegments& card = t.testcards[size_t(k)];
            for (int s = 0; s <= Tk; ++s)
                put(base + s, encodeSegment(card.at(s)),
                    [&] { return QStringLiteral("test card %1 segment %2").arg(k + 1).arg(s); });
        }
        base += Tk;
    }
    // The result is cut after the highest record put.
    result.bytes = f.take();
    return result;
}

// --- reader ----------------------------------------------------------------------------------

Form formOf(const QByteArray& bytes) {
    // An empty or short file reads zero here and becomes NotSetup.
    const int16_t first = Records(bytes).word(1);
    if (first > 100)
        return Form::Headerless;
    if (first == 1)
        return Form::Version1;
    if (first == 2)
        return Form::Version2;
    return Form::NotSetup;
}

// The last addressed record times 128. For example, with D = 128, Bb = 10, P = 1015, Br = 0 and
// every card at 0, the result is 1177 * 128 = 150656 bytes.
qint64 bytesNeeded(const Header& h) {
    qint64 last = 0;
    if (h.form == Form::Headerless) {
        last = 2 + qint64(h.D) + h.Bb;
    } else if (h.form != Form::NotSetup) {
        last = FirstSectionRecord + qint64(h.D) + h.Bb + h.P + h.Br;
        for (int t : h.T)
            last += t;
    }
    return last * RecordSize;
}

Header readHeader(const QByteArray& bytes) {
    const Records rec(bytes);
    Header h;
    h.form = formOf(bytes);
    switch (h.form) {
    case Form::NotSetup:
        h.refusal = QStringLiteral("it is not a setup file");
        return h;
    case Form::Headerless:
        h.D = rec.word(1);
        h.Bb = kFixedButtons;
        // A headerless file has no mask, and its button bound is always taken as 10.
        if (h.D > kFixedRows || h.D < kHeaderlessMinRows)
            h.refusal = QStringLiteral("it is not a setup file");
        return h;
    case Form::Version1:
    case Form::Version2:
        break;
    }
    // Unknown mask bits are dropped, so later tests see only the four items.
    h.mask = rec.word(2) & (ItemSettings | ItemPresets | ItemResolution | ItemTestcards);
    qint64 bounds[19];
    for (int i = 0; i < 19; ++i) {
        bounds[i] = rec.longword(4 + i);
        // Longwords are signed, so a damaged header can give a negative bound; all 19 are checked
        // before any is used.
        if (bounds[i] < 0 || bounds[i] > MaxBound) {
            h.refusal =
                QStringLiteral("its header is damaged: record %1 gives the bound %2, outside 0 to "
                               "32767")
                    .arg(4 + i)
                    .arg(bounds[i]);
            return h;
        }
    }
    h.D = int(bounds[0]);
    h.Bb = int(bounds[1]);
    h.Bp = int(bounds[2]);
    h.Br = int(bounds[3]);
    for (int k = 0; k < TestcardCount; ++k)
        h.T[size_t(k)] = int(bounds[4 + k]);
    // Smaller tables load at the file's bounds; larger ones than the program holds do not.
    const struct {
        int bound, most;
        const char* table;
    } tables[] = {{h.D, kFixedRows, "data-type"},
                  {h.Bb, kFixedButtons, "button"},
                  {h.Bp, kFixedPresets, "preset"}};
    for (const auto& t : tables)
        if (t.bound > t.most) {
            h.refusal = QStringLiteral("its %1 table has the bound %2, above the program's %3")
                            .arg(QLatin1String(t.table))
                            .arg(t.bound)
                            .arg(t.most);
            return h;
        }
    for (int k = 0; k < TestcardCount; ++k)
        if (h.T[size_t(k)] > MaxTestcardBound) {
            h.refusal = QStringLiteral("test card %1 has %2 segments, more than a card holds "
                                       "(%3)")
                            .arg(k + 1)
                            .arg(h.T[size_t(k)])
                            .arg(MaxTestcardBound);
            return h;
        }
    // P must equal what write would have stored. For example, Bp = 4 with the presets bit gives
    // 1015, and without the bit it gives 0. Any other value shifts every later section, so the
    // file is refused.
    const qint64 P = rec.longword(23);
    const qint64 expectedP =
        ((h.mask & ItemPresets) && h.Bp >= 1) ? qint64(h.Bp + 1) * PresetRecordsEach : 0;
    if (P != expectedP) {
        h.refusal = QStringLiteral("its header is damaged: it gives %1 preset records where %2 "
                                   "belong")
                        .arg(P)
                        .arg(expectedP);
        return h;
    }
    h.P = int(P);
    return h;
}

ReadResult read(const QByteArray& bytes, int items, const DataTypeTableArray& defaultRows) {
    ReadResult res;
    const Header h = readHeader(bytes);
    if (!h.refusal.isEmpty()) {
        res.refusal = h.refusal;
        return res;
    }
    const Records rec(bytes);
    const Layout L = layoutOf(h);
    // The headerless form ignores items; header forms load only items both asked for and present
    // in the mask.
    const int loaded = h.form == Form::Headerless ? (ItemSettings | ItemPresets) : (items & h.mask);
    Tables& t = res.tables;

    if (loaded & ItemSettings) {
        // Defaults are filled first, so the shadowed row D and any row that fails to decode keep
        // their start-up values.
        t.dataTypes = defaultRows;
        for (int i = 0; i <= h.D; ++i) {
            const qint64 r = L.rows.first + i;
            if (!L.owns(L.rows, r))
                continue;
            const auto raw = rec.get(r);
            // Bad flag words refuse the whole file, while an overlong row only clears that row.
            if (!plausibleRow(raw)) {
                res.refusal =
                    QStringLiteral(
                        "its data is damaged: data type %1 has flag words other than 0 and -1")
                        .arg(DT_FIRST + i);
                return res;
            }
            DataTypeRecord row;
            if (decodeRow(raw, row))
                t.dataTypes[size_t(i)] = std::move(row);
            else
                ++res.clearedElements;
        }
        for (int j = 0; j <= h.Bb; ++j) {
            const qint64 r = L.buttons.first + j;
            if (L.owns(L.buttons, r))
                t.buttons[size_t(j)] = decodeButton(rec.get(r));
        }
    }
    if ((loaded & ItemPresets) && L.presets.written) {
        // Presets 0..Bp; any further preset stays empty.
        qint64 r = L.presets.first;
        for (int i = 0; i <= h.Bp; ++i) {
            PresetRecord& p = t.presets[size_t(i)];
            p.Count = rec.word(r++);
            for (int j = 0; j < 101; ++j) {
                p.Value[size_t(j)] = rec.longword(r++);
                p.DataType[size_t(j)] = rec.word(r++);
            }
        }
    }
    if (loaded & ItemResolution) {
        // Sized from the file's bound; entries that are not read stay default-constructed.
        t.resolutions.assign(size_t(h.Br) + 1, ResolutionRecord{});
        // Version 1 stops one entry early, so its last entry always stays default; version 2
        // leaves that choice to owns.
        const int last = h.form == Form::Version1 ? h.Br - 1 : h.Br;
        for (int i = 0; i <= last; ++i) {
            const qint64 r = L.resolutions.first + i;
            if (!L.owns(L.resolutions, r))
                continue;
            if (!decodeResolution(rec.get(r), t.resolutions[size_t(i)]))
                ++res.clearedElements;
        }
    }
    if (loaded & ItemTestcards) {
        for (int k = 0; k < TestcardCount; ++k) {
            const int Tk = h.T[size_t(k)];
            const Section& s = L.cards[size_t(k)];
            // Holds Tk + 1 empty segments; a card with bound 0 or 1 stays all empty.
            TestcardSegments card(Tk + 1);
            if (Tk >= 2)
                for (int i = 0; i <= Tk; ++i)
                    if (L.owns(s, s.first + i))
                        card[i] = decodeSegment(rec.get(s.first + i));
            t.testcards[size_t(k)] = std::move(card);
        }
    }
    res.loaded = loaded;
    res.ok = true;
    return res;
}

} // namespace setupfile

void User_UnicodeArray(const QByteArray& text, QByteArray& bytes) {
    // A 32-character segment gives 33 bytes, upper bound 32, which is the only shape the reader
    // keeps.
    bytes = QByteArray(1, '\0') + text;
}

void User_UnicodeString(QByteArray& text, const QByteArray& bytes) {
    text.clear();
    // Only a 33-byte array yields text; a 20-character segment, stored as 21 bytes, comes back
    // empty.
    if (bytes.size() - 1 == 32)
        text = bytes.mid(1, 32);
}
