#include "resolution_transfer.h"

#include "app_context.h"
#include "block_frames.h"
#include "outside_values.h"
#include "progress_setters.h"
#include "transfer_run.h"

#include <cmath>

namespace ResolutionTransfer {

namespace {

const char* const kLetters = "RYCIU";

std::optional<long long> roundedHFreq(double hfreq) {
    if (!std::isfinite(hfreq))
        return std::nullopt;
    const double r = std::nearbyint(hfreq);
    if (r < 0 || r > 16777215.0)
        return std::nullopt;
    return static_cast<long long>(r);
}

} // namespace

int flagsByte(const QString& flags) {
    int b = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (flags.contains(QLatin1Char(kLetters[bit])))
            b |= 1 << bit;
    return b;
}

QString flagsText(int flags) {
    QString out;
    for (int bit = 0; bit < 5; ++bit)
        if (flags & (1 << bit))
            out += QLatin1Char(kLetters[bit]);
    return out;
}

std::optional<int> polarityCode(const QString& sync) {
    static const QString codes[] = {QStringLiteral("PP"), QStringLiteral("NP"),
                                    QStringLiteral("PN"), QStringLiteral("NN")};
    for (int i = 0; i < 4; ++i)
        if (sync == codes[i])
            return i;
    return std::nullopt;
}

QString unencodableReason(const ResolutionRecord& e) {
    for (QChar c : e.Name.left(24))
        if (c.unicode() > 255)
            return QStringLiteral("its name holds a character that is not one byte");
    if (!roundedHFreq(e.HFreq))
        return QStringLiteral("HFreq %1 is outside 0 to 16777215 Hz").arg(e.HFreq);
    if (!polarityCode(e.Sync))
        return QStringLiteral("Sync \"%1\" is not PP, NP, PN or NN").arg(e.Sync);
    const std::pair<const char*, int16_t> fields[] = {
        {"VTotal", e.VTotal}, {"HTotal", e.HTotal},   {"HSync", e.HSync}, {"VSync", e.VSync},
        {"HWidth", e.HWidth}, {"VHeight", e.VHeight}, {"HPos", e.HPos},   {"VPos", e.VPos}};
    for (const auto& [name, value] : fields)
        if (value < 0)
            return QStringLiteral("%1 is negative (%2)").arg(QLatin1String(name)).arg(value);
    return {};
}

QByteArray page0(const ResolutionRecord& e) {
    QByteArray out;
    const QString name = (e.Name + QString(24, QLatin1Char(' '))).left(24);
    for (QChar c : name)
        out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(flagsByte(e.Flags)));
    const long long hz = roundedHFreq(e.HFreq).value_or(0);
    out.append(static_cast<char>(hz & 0xFF));
    out.append(static_cast<char>((hz >> 8) & 0xFF));
    out.append(static_cast<char>((hz >> 16) & 0xFF));
    SFrame::appendLe16(out, e.VTotal);
    out.append(static_cast<char>(polarityCode(e.Sync).value_or(0)));
    out.append('\0');
    return out;
}

QByteArray page1(const ResolutionRecord& e) {
    QByteArray out;
    out.append('\0');
    out.append(static_cast<char>(e.Flags.contains(QLatin1Char('C')) ? 5 : 0));
    for (int16_t v : {e.HTotal, e.HSync, e.VSync, e.HWidth, e.VHeight, e.HPos, e.VPos})
        SFrame::appendLe16(out, v);
    out.append(QByteArray(16, '\0'));
    return out;
}

} // namespace ResolutionTransfer

namespace {

const QString kTitle = QStringLiteral("Video Mode Generator");
const QString kAppTitle = QStringLiteral("Q5 Control Panel");
const QString kModule = QStringLiteral("mod_scaler_resolution");
// Shortest answers that hold the positions read (counted from 1): page 0 up to 39, page 1 up to 24.
constexpr int kPage0Needed = 39;
constexpr int kPage1Needed = 24;

int code(const QByteArray& answer, int position) {
    return static_cast<quint8>(answer.at(position - 1));
}

int word(const QByteArray& answer, int position) {
    return code(answer, position) + 256 * code(answer, position + 1);
}

// Why the table cannot be sent whole; empty when it can.
QString tableRefusal(const ResolutionArrayType& table) {
    using namespace ResolutionTransfer;
    const int upper = static_cast<int>(table.size()) - 1;
    if (upper > MaxEntries)
        return QStringLiteral("The table has %1 entries; the scaler holds at most %2.")
            .arg(upper)
            .arg(MaxEntries);
    for (int i = 1; i <= upper; ++i) {
        const QString why = unencodableReason(table[static_cast<size_t>(i)]);
        if (!why.isEmpty())
            return QStringLiteral("Entry %1 (%2) cannot be sent to the scaler: %3.")
                .arg(i)
                .arg(table[static_cast<size_t>(i)].Name.trimmed(), why);
    }
    return {};
}

// A frame of the table's program and the box its miss shows once the scaler answers again.
bool programFrame(AppContext& ctx, BlockExchange block, const QString& where, const QString& box) {
    block.endText = SFrame::AckFrame();
    const auto miss = [&] {
        TransferRun::Miss m;
        m.where = where;
        m.number = Err::WriteNotAcknowledged;
        m.report = [&ctx, box] {
            ctx.prompter.message(kTitle, box, PromptIcon::None, PromptButtons::Ok);
        };
        return m;
    };
    QByteArray reply;
    return TransferRun::exchange(ctx, block, miss, reply) == Heard::Answer;
}

// The count of entries the scaler holds (the value's low byte); nullopt when it gave none or
// refused. A count the scaler did not give ends the read without a box of its own.
std::optional<int> readCount(AppContext& ctx) {
    // Sent as the scaler takes it, as a literal frame, inside the table's block transfer.
    const QByteArray frame = QByteArray::fromHex(SFrame::ResolutionCountRead());
    QByteArray reply;
    int32_t value = 0;
    const Heard heard = TransferRun::exchange(
        ctx, ParameterExchange{frame, true, ctx.link.timings().resolutionCountMs},
        [] {
            TransferRun::Miss miss;
            miss.where = QStringLiteral("the count of resolutions");
            miss.number = Err::ReadNotAnswered;
            miss.quiet = true;
            return miss;
        },
        reply, &value);
    if (heard != Heard::Answer)
        return std::nullopt;
    return int(value & 0xFF);
}

// Reads one page of entry `entry` (counted from 1) into `e` through `fill`, which takes the
// page's answer and says whether every field fit. False when the page went unanswered, came too
// short or held a number beyond its field: the read ends, and a whole transfer's later steps with
// it; its box is shown as the run decides.
bool readPage(AppContext& ctx, int entry, int page, int needed,
              const std::function<bool(const QByteArray&)>& fill) {
    BlockExchange block;
    block.frame = SFrame::BlockRead(SFrame::AreaResolution, entry - 1, page);
    block.awaits = BlockExchange::Awaits::Frame;
    block.ms = ctx.link.timings().resolutionPageReadMs;
    block.usable = [needed, &fill](const QByteArray& answer) {
        return answer.size() >= needed && fill(answer);
    };
    const auto miss = [&] {
        TransferRun::Miss m;
        // Entries are counted from 1, as the editor lists them, and so are their pages.
        m.where = QStringLiteral("resolution entry %1, page %2").arg(entry).arg(page + 1);
        m.number = Err::ReadNotAnswered;
        m.report = [&ctx] {
            ctx.prompter.message(kAppTitle,
                                 QStringLiteral("Problem reading resolution information from "
                                                "scaler, please try again"),
                                 PromptIcon::Warning, PromptButtons::Ok);
        };
        return m;
    };
    QByteArray answer;
    if (TransferRun::exchange(ctx, block, miss, answer) == Heard::Answer)
        return true;
    ctx.state.AbortRequested = true;
    return false;
}

// The fields of one entry as the scaler's pages hold them. A 16-bit field holds 0..32767: a page
// with a larger number is read as a damaged answer (the read fails and the table in hand stays),
// and the log says which value was refused.
class EntryReader {
public:
    EntryReader(AppContext& ctx, ResolutionRecord& e, int entry)
        : m_outside(ctx.errors, kModule, QStringLiteral("Resolution_Read")), m_e(e),
          m_entry(entry) {}

    bool page0(const QByteArray& answer) {
        QString name = QString::fromLatin1(answer.mid(8, 24));
        while (name.startsWith(QLatin1Char(' ')))
            name.remove(0, 1);
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        m_e.Name = name;
        m_e.Flags = ResolutionTransfer::flagsText(code(answer, 33));
        m_e.HFreq = code(answer, 34) + 256.0 * code(answer, 35) + 65536.0 * code(answer, 36);
        m_page = 0;
        m_e.VTotal = field(word(answer, 37), "VTotal");
        const int sync = code(answer, 39);
        static const char* const names[] = {"PP", "NP", "PN", "NN"};
        m_e.Sync = sync < 4 ? QString::fromLatin1(names[sync]) : QString();
        return !m_refused;
    }
    bool page1(const QByteArray& answer) {
        m_page = 1;
        m_e.HTotal = field(word(answer, 11), "HTotal");
        m_e.HSync = field(word(answer, 13), "HSync");
        m_e.VSync = field(word(answer, 15), "VSync");
        m_e.HWidth = field(word(answer, 17), "HWidth");
        m_e.VHeight = field(word(answer, 19), "VHeight");
        m_e.HPos = field(word(answer, 21), "HPos");
        m_e.VPos = field(word(answer, 23), "VPos");
        return !m_refused;
    }

private:
    int16_t field(int v, const char* name) {
        if (const std::optional<int16_t> f = m_outside.fitField<int16_t>(
                QStringLiteral("Resolution entry %1, page %2").arg(m_entry).arg(m_page), v,
                QStringLiteral("%1 of resolution entry %2 does not fit its 16-bit field; the "
                               "resolution table is not read")
                    .arg(QLatin1String(name))
                    .arg(m_entry)))
            return *f;
        m_refused = true;
        return 0;
    }

    OutsideValues m_outside;
    ResolutionRecord& m_e;
    int m_entry;
    int m_page = 0;
    bool m_refused = false;
};

} // namespace

bool Resolution_Program(AppContext& ctx, QWidget* form) {
    // The run ends after the block transfer: when the table stopped on a miss, the run may still
    // ask the scaler whether it is there.
    TransferRun run(ctx, QStringLiteral("Programming the resolution table"), kModule,
                    QStringLiteral("Resolution_Program"));
    ScalerLink::BlockTransfer transfer(ctx.link);
    AppState& st = ctx.state;
    ResolutionArrayType& table = st.ResolutionArray;
    ProgressSetters progress{&ctx.errors, nullptr};
    if (table.empty())
        table.resize(1);
    const int upper = static_cast<int>(table.size()) - 1;

    progress.Image_SetProgressText(QStringLiteral("Programming Unit ..."), form);
    progress.Image_SetProgressMax(upper + 1, form);
    progress.Image_SetProgress(0, form);
    if (st.AbortRequested)
        return false;

    // Nothing reaches the scaler unless every entry fits its bytes.
    if (const QString refusal = tableRefusal(table); !refusal.isEmpty()) {
        ctx.prompter.message(kTitle, refusal, PromptIcon::None, PromptButtons::Ok);
        return false;
    }

    // A frame left unacknowledged stops the table; its box is shown as the run decides (once the
    // scaler answers again, or never when it has stopped answering).
    BlockExchange start;
    start.frame = SFrame::StartFrameHex();
    start.hex = true;
    start.ms = ctx.link.timings().resolutionStartMs;
    if (!programFrame(ctx, start, QStringLiteral("its start frame"),
                      QStringLiteral("Can't Communicate with scaler")))
        return false;
    auto sendPage = [&](int item, int page, const QByteArray& data) {
        BlockExchange block;
        block.frame = SFrame::BlockWrite(SFrame::AreaResolution, item, page, data);
        block.ms = ctx.link.timings().resolutionPageAckMs;
        return programFrame(
            ctx, block, QStringLiteral("resolution entry %1, page %2").arg(item + 1).arg(page + 1),
            QStringLiteral("No Ack Received !"));
    };
    for (int i = 1; i <= upper; ++i) {
        if (st.AbortRequested)
            return false;
        progress.Image_SetProgress(i, form);
        ResolutionRecord& entry = table[static_cast<size_t>(i)];
        entry.Mode = entry.Flags.contains(QLatin1Char('C')) ? 5 : 0;
        if (!sendPage(i - 1, 0, ResolutionTransfer::page0(entry)))
            return false;
        const QByteArray second = ResolutionTransfer::page1(entry);
        if (st.AbortRequested)
            return false;
        if (!sendPage(i - 1, 1, second))
            return false;
    }
    progress.Image_SetProgress(upper + 1, form);
    return true;
}

bool Resolution_Read(AppContext& ctx, QWidget* form) {
    TransferRun run(ctx, QStringLiteral("Reading the resolution table"), kModule,
                    QStringLiteral("Resolution_Read"));
    ScalerLink::BlockTransfer transfer(ctx.link);
    AppState& st = ctx.state;
    ProgressSetters progress{&ctx.errors, nullptr};

    ctx.link.FlushInput();
    const std::optional<int> n = readCount(ctx);
    if (!n)
        return false;

    // The entries are read into a table of their own: the one in hand is replaced only by a
    // table read whole, never by a part of one.
    ResolutionArrayType table(static_cast<size_t>(*n) + 1);
    progress.Image_SetProgressText(QStringLiteral("Reading Resolution Data ..."), form);
    progress.Image_SetProgressMax(*n, form);
    progress.Image_SetProgress(0, form);
    if (st.AbortRequested)
        return false;
    for (int i = 1; i <= *n; ++i) {
        progress.Image_SetProgress(i, form);
        EntryReader entry(ctx, table[static_cast<size_t>(i)], i);
        if (!readPage(ctx, i, 0, kPage0Needed,
                      [&entry](const QByteArray& a) { return entry.page0(a); }))
            return false;
        if (st.AbortRequested)
            return false;
        // An entry without its timing is no entry of the scaler's table.
        if (!readPage(ctx, i, 1, kPage1Needed,
                      [&entry](const QByteArray& a) { return entry.page1(a); }))
            return false;
    }
    st.ResolutionArray = std::move(table);
    return true;
}
