// The scaler simulator as a program: listens on 127.0.0.1 or on a pseudo-terminal and answers
// like a scaler until it is stopped.
//
// A wrong command line (an unknown option, a missing or malformed value, a number out of its
// range, an option given more than once) ends the program with one line on stderr naming the
// option, and status 2, before anything is opened. Status 1 is kept for a port or a terminal that
// cannot be had.
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "sim_bootloader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <limits>
#include <optional>

namespace {

// The highest rate a serial line of this machine can be set to.
constexpr qint64 kMaxBaud = 4000000;
// A value travels on the line as six hexadecimal digits.
constexpr qint64 kMaxValue = 0xFFFFFF;
constexpr qint64 kMaxPauseMs = 60000;
constexpr qint64 kMaxCount = std::numeric_limits<int>::max();

// `text` as a whole decimal number from `least` to `most`.
std::optional<qint64> wholeNumber(const QString& text, qint64 least, qint64 most) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < least || n > most)
        return std::nullopt;
    return n;
}

struct FaultOption {
    q5sim::Fault fault = q5sim::Fault::None;
    int count = -1; // answers affected; -1: all
    int lateMs = 0;
};

// "--fault KIND[@N]": KIND one of silent, late:MS, corrupt, junk and drop. nullopt and `why` for
// anything else.
std::optional<FaultOption> faultOption(const QString& text, QString& why) {
    FaultOption f;
    QString kind = text;
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        const auto count = wholeNumber(text.mid(at + 1), 1, kMaxCount);
        if (!count) {
            why = QStringLiteral("--fault %1: @N takes a number of answers, 1 or more").arg(text);
            return std::nullopt;
        }
        f.count = int(*count);
        kind = text.left(at);
    }
    if (kind == QLatin1String("silent")) {
        f.fault = q5sim::Fault::Silent;
    } else if (kind.startsWith(QLatin1String("late:"))) {
        const auto ms = wholeNumber(kind.mid(5), 1, kMaxPauseMs);
        if (!ms) {
            why = QStringLiteral("--fault %1: late:MS takes 1 to %2 milliseconds")
                      .arg(text)
                      .arg(kMaxPauseMs);
            return std::nullopt;
        }
        f.fault = q5sim::Fault::Late;
        f.lateMs = int(*ms);
    } else if (kind == QLatin1String("corrupt")) {
        f.fault = q5sim::Fault::CorruptChecksum;
    } else if (kind == QLatin1String("junk")) {
        f.fault = q5sim::Fault::Junk;
    } else if (kind == QLatin1String("drop")) {
        f.fault = q5sim::Fault::DropLink;
    } else {
        why = QStringLiteral("--fault takes silent, late:MS, corrupt, junk or drop (each with "
                             "@N or without), not \"%1\"")
                  .arg(text);
        return std::nullopt;
    }
    return f;
}

// What the command line asks for.
struct Settings {
    std::optional<qint64> port; // --tcp
    bool pty = false;
    std::optional<qint64> baud;
    std::optional<qint64> version;
    std::optional<qint64> type;
    std::optional<FaultOption> fault;
    std::optional<qint64> faultAfter;
    bool bareAcks = false;
    std::optional<qint64> ackLength;
    std::optional<qint64> lateAckTails;
    bool verbose = false;
    std::optional<qint64> imageLength;
};

// One option: its name, its help, the value it takes (none for a switch) and its default, and
// what it sets: a number within its range, a switch, or a value of a form of its own.
struct OptionRow {
    const char* name;
    const char* help;
    const char* valueName = nullptr; // nullptr: a switch
    const char* fallback = nullptr;  // the value when it is not given
    qint64 least = 0;
    qint64 most = 0;
    const char* takes = nullptr; // the range in words (%1 the least, %2 the most)
    std::optional<qint64> Settings::*number = nullptr;
    bool Settings::*on = nullptr;
    // Takes a value of a form of its own: an empty text, or why it cannot.
    QString (*read)(const QString& value, Settings& s) = nullptr;
};

QString readHost(const QString& value, Settings&) {
    if (value == QLatin1String("127.0.0.1"))
        return QString();
    return QStringLiteral("--host: only 127.0.0.1 is served, not \"%1\"").arg(value);
}

QString readFault(const QString& value, Settings& s) {
    QString why;
    s.fault = faultOption(value, why);
    return why;
}

// The options, in the order of the help.
constexpr OptionRow kOptions[] = {
    {.name = "tcp",
     .help = "Listen on this TCP port (0 = any free port).",
     .valueName = "port",
     .least = 0,
     .most = 65535,
     .takes = "a port from %1 (any free port) to %2",
     .number = &Settings::port},
    {.name = "host",
     .help = "Address to listen on (only 127.0.0.1).",
     .valueName = "address",
     .fallback = "127.0.0.1",
     .read = readHost},
    {.name = "pty", .help = "Open a pseudo-terminal and print its path.", .on = &Settings::pty},
    {.name = "baud",
     .help = "Pace the line at this many bits per second (0 = not paced).",
     .valueName = "n",
     .fallback = "0",
     .least = 0,
     .most = kMaxBaud,
     .takes = "%1 (not paced) to %2 bits per second",
     .number = &Settings::baud},
    {.name = "version",
     .help = "Firmware version to report (data type 210).",
     .valueName = "n",
     .least = 0,
     .most = kMaxValue,
     .takes = "a number from %1 to %2",
     .number = &Settings::version},
    {.name = "type",
     .help = "Scaler type code to report (data type 196).",
     .valueName = "n",
     .least = 0,
     .most = kMaxValue,
     .takes = "a number from %1 to %2",
     .number = &Settings::type},
    {.name = "fault",
     .help = "Misbehave: silent, late:MS, corrupt, junk or drop; append @N to affect only the "
             "next N answers.",
     .valueName = "fault",
     .read = readFault},
    {.name = "fault-after",
     .help = "Begin the --fault only after this many answers have gone out well (a scaler "
             "that goes silent, or drops the link, part-way).",
     .valueName = "n",
     .least = 0,
     .most = kMaxCount,
     .takes = "a number of answers, %1 or more",
     .number = &Settings::faultAfter},
    {.name = "bare-acks",
     .help = "Acknowledge a write with the five characters \"F4040\" only.",
     .on = &Settings::bareAcks},
    {.name = "ack-length",
     .help = "Acknowledge a write with a line of this many characters, its carriage return "
             "included: \"F4040\", then \"F0000\" and zeros. From 21 on, the line's rest is a "
             "whole line that begins \"F0000\": when it arrives after the next command, the "
             "panel takes it for that command's refusal.",
     .valueName = "n",
     .least = q5sim::ScalerSim::ShortestAckLine,
     .most = q5sim::ScalerSim::LongestAckLine,
     .takes = "%1 to %2 characters",
     .number = &Settings::ackLength},
    {.name = "late-ack-tails",
     .help = "Send the rest of a write's acknowledgement line late: this many milliseconds "
             "after its \"F4040\", and once the next command has come.",
     .valueName = "ms",
     .least = 1,
     .most = kMaxPauseMs,
     .takes = "%1 to %2 milliseconds",
     .number = &Settings::lateAckTails},
    {.name = "verbose", .help = "Print every command received.", .on = &Settings::verbose},
    {.name = "image-length",
     .help = "Length in bytes of the firmware image the boot loader expects (its last block "
             "is answered \"E\").",
     .valueName = "bytes",
     .least = 1,
     .most = kMaxCount,
     .takes = "%1 to %2 bytes",
     .number = &Settings::imageLength},
};

// The option as the parser and the help know it.
QCommandLineOption commandLineOption(const OptionRow& row) {
    QCommandLineOption option(QLatin1String(row.name), QLatin1String(row.help));
    if (row.valueName)
        option.setValueName(QLatin1String(row.valueName));
    if (row.fallback)
        option.setDefaultValue(QLatin1String(row.fallback));
    return option;
}

// Takes one option's value (or its default) into `s`: an empty text, or why it cannot.
QString takeOption(const OptionRow& row, const QString& value, Settings& s) {
    if (row.on) {
        s.*row.on = true;
        return QString();
    }
    if (row.read)
        return row.read(value, s);
    s.*row.number = wholeNumber(value, row.least, row.most);
    if (s.*row.number)
        return QString();
    const QString range = QString::fromLatin1(row.takes)
                              .replace(QLatin1String("%1"), QString::number(row.least))
                              .replace(QLatin1String("%2"), QString::number(row.most));
    return QStringLiteral("--%1 takes %2, not \"%3\"").arg(QLatin1String(row.name), range, value);
}

// The options that do not go together: an empty text, or why not.
QString conflicts(const Settings& s) {
    if (s.port.has_value() == s.pty)
        return QStringLiteral("give either --tcp PORT or --pty");
    if (s.ackLength && s.bareAcks)
        return QStringLiteral("--ack-length: a bare acknowledgement (--bare-acks) has no line");
    if (s.lateAckTails && s.bareAcks)
        return QStringLiteral("--late-ack-tails: a bare acknowledgement (--bare-acks) has no rest "
                              "to send late");
    if (s.faultAfter && !s.fault)
        return QStringLiteral("--fault-after needs a --fault");
    return QString();
}

// Reads the parsed command line into `s`: an empty text, or why it is refused. Each option may be
// given once.
QString readCommandLine(const QCommandLineParser& cli, Settings& s) {
    if (!cli.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\" (options begin with --)")
            .arg(cli.positionalArguments().constFirst());
    const QStringList given = cli.optionNames();
    for (const OptionRow& row : kOptions) {
        const QString name = QLatin1String(row.name);
        const qsizetype times = given.count(name);
        if (times > 1)
            return QStringLiteral("--%1 is given %2 times; give it once").arg(name).arg(times);
        if (times == 0 && !row.fallback)
            continue;
        if (const QString why = takeOption(row, cli.value(name), s); !why.isEmpty())
            return why;
    }
    return conflicts(s);
}

// The simulator as the settings ask, with a scaler that has been running for a while, so the
// status pages show live figures: 31469 Hz and 525 lines in, 1234 hours in use, 42 degrees
// (0x2A), fan at 3000 rpm (0x0BB8), firmware dated 14-3-6.
void setUp(q5sim::ScalerSim& sim, q5sim::BootLoader& boot, const Settings& s) {
    sim.setBareAcks(s.bareAcks);
    sim.setAckLength(int(s.ackLength.value_or(0)));
    sim.setLateAckTails(int(s.lateAckTails.value_or(0)));
    if (s.imageLength)
        boot.setImageLength(*s.imageLength);
    sim.setBaud(int(s.baud.value_or(0)));
    sim.setValue(136, 0, 31469);
    sim.setValue(137, 0, 525);
    sim.setValue(215, 0, 1234);
    sim.setValue(205, 0, 0x2A);
    sim.setValue(206, 0, 0x0BB8);
    sim.setValue(213, 0, 14);
    sim.setValue(212, 0, 3);
    sim.setValue(211, 0, 6);
    if (s.version)
        sim.setFirmwareVersion(int(*s.version));
    if (s.type)
        sim.setScalerType(int(*s.type));
    if (s.fault) {
        if (s.fault->fault == q5sim::Fault::Late)
            sim.setLateMs(s.fault->lateMs);
        sim.setFault(s.fault->fault, s.fault->count, int(s.faultAfter.value_or(0)));
    }
}

// Opens the TCP port or the pseudo-terminal and prints where it is: false (and why, on `err`)
// when it cannot be had.
bool openTransport(q5sim::ScalerSim& sim, const Settings& s, QTextStream& out, QTextStream& err) {
    if (s.port) {
        if (!sim.listenTcp(quint16(*s.port))) {
            err << "scaler-sim: cannot listen on 127.0.0.1 port " << *s.port << ": "
                << sim.lastError() << "\n";
            return false;
        }
        out << "TCP 127.0.0.1 " << sim.tcpPort() << "\n";
    } else {
        if (!sim.openPty()) {
            err << "scaler-sim: cannot open a pseudo-terminal: " << sim.lastError() << "\n";
            return false;
        }
        out << "PTY " << sim.ptyPath() << "\n";
    }
    out.flush();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scaler-sim"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Scaler simulator for tests and the demo."));
    const QCommandLineOption help = cli.addHelpOption();
    for (const OptionRow& row : kOptions)
        cli.addOption(commandLineOption(row));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto refuse = [&err](const QString& why) {
        err << "scaler-sim: " << why << "\n";
        err.flush();
        return 2;
    };
    if (!cli.parse(QCoreApplication::arguments()))
        return refuse(cli.errorText());
    if (cli.isSet(help))
        cli.showHelp(0);
    Settings settings;
    if (const QString why = readCommandLine(cli, settings); !why.isEmpty())
        return refuse(why);

    q5sim::ScalerSim sim;
    q5sim::BlockFrames blocks(sim);       // resolution table and test cards
    q5sim::BootLoader boot(sim, &blocks); // firmware name, version and the boot loader
    setUp(sim, boot, settings);
    if (settings.verbose)
        QObject::connect(&sim, &q5sim::ScalerSim::commandReceived, [&out](const QByteArray& c) {
            out << "RX " << c.toHex(' ').toUpper() << "\n";
            out.flush();
        });

    if (!openTransport(sim, settings, out, err))
        return 1;
    return app.exec();
}
