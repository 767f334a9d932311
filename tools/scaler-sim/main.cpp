// The scaler simulator as a program: listens on 127.0.0.1 or on a pseudo-terminal and answers
// like a scaler until it is stopped.
//
// A wrong command line (an unknown option, a missing or malformed value, a number out of its
// range) ends the program with one line on stderr naming the option, and status 2, before
// anything is opened. Status 1 is kept for a port or a terminal that cannot be had.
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scaler-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Scaler simulator for tests and the demo."));
    const QCommandLineOption help = cli.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Listen on this TCP port (0 = any free port)."),
                                 QStringLiteral("port"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (only 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption pty(QStringLiteral("pty"),
                                 QStringLiteral("Open a pseudo-terminal and print its path."));
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Pace the line at this many bits per second (0 = not paced)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Firmware version to report (data type 210)."),
                                     QStringLiteral("n"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Scaler type code to report (data type 196)."),
                                  QStringLiteral("n"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave: silent, late:MS, corrupt, junk or drop; append @N to affect "
                       "only the next N answers."),
        QStringLiteral("fault"));
    const QCommandLineOption faultAfter(
        QStringLiteral("fault-after"),
        QStringLiteral("Begin the --fault only after this many answers have gone out well (a "
                       "scaler that goes silent, or drops the link, part-way)."),
        QStringLiteral("n"));
    const QCommandLineOption bareAcks(
        QStringLiteral("bare-acks"),
        QStringLiteral("Acknowledge a write with the five characters \"F4040\" only."));
    const QCommandLineOption lateAckTails(
        QStringLiteral("late-ack-tails"),
        QStringLiteral("Send the rest of a write's acknowledgement line late: this many "
                       "milliseconds after its \"F4040\", and once the next command has come."),
        QStringLiteral("ms"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print every command received."));
    const QCommandLineOption imageLength(
        QStringLiteral("image-length"),
        QStringLiteral("Length in bytes of the firmware image the boot loader expects (its last "
                       "block is answered \"E\")."),
        QStringLiteral("bytes"));
    cli.addOptions({tcp, host, pty, baud, version, type, fault, faultAfter, bareAcks, lateAckTails,
                    verbose, imageLength});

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
    if (!cli.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\" (options begin with --)")
                          .arg(cli.positionalArguments().constFirst()));
    // Each option may be given once.
    const QStringList given = cli.optionNames();
    for (const QString& name : given)
        if (const qsizetype times = given.count(name); times > 1)
            return refuse(
                QStringLiteral("--%1 is given %2 times; give it once").arg(name).arg(times));
    // The value of `option` as a whole number from `least` to `most`.
    const auto number = [&cli](const QCommandLineOption& option, qint64 least, qint64 most) {
        return wholeNumber(cli.value(option), least, most);
    };

    if (cli.value(host) != QLatin1String("127.0.0.1"))
        return refuse(
            QStringLiteral("--host: only 127.0.0.1 is served, not \"%1\"").arg(cli.value(host)));
    if (cli.isSet(tcp) == cli.isSet(pty))
        return refuse(QStringLiteral("give either --tcp PORT or --pty"));
    std::optional<qint64> port;
    if (cli.isSet(tcp) && !(port = number(tcp, 0, 65535)))
        return refuse(QStringLiteral("--tcp takes a port from 0 (any free port) to 65535, not "
                                     "\"%1\"")
                          .arg(cli.value(tcp)));
    const std::optional<qint64> bitsPerSecond = number(baud, 0, kMaxBaud);
    if (!bitsPerSecond)
        return refuse(QStringLiteral("--baud takes 0 (not paced) to %1 bits per second, not "
                                     "\"%2\"")
                          .arg(kMaxBaud)
                          .arg(cli.value(baud)));
    std::optional<qint64> versionCode;
    if (cli.isSet(version) && !(versionCode = number(version, 0, kMaxValue)))
        return refuse(QStringLiteral("--version takes a number from 0 to %1, not \"%2\"")
                          .arg(kMaxValue)
                          .arg(cli.value(version)));
    std::optional<qint64> typeCode;
    if (cli.isSet(type) && !(typeCode = number(type, 0, kMaxValue)))
        return refuse(QStringLiteral("--type takes a number from 0 to %1, not \"%2\"")
                          .arg(kMaxValue)
                          .arg(cli.value(type)));
    std::optional<qint64> imageBytes;
    if (cli.isSet(imageLength) && !(imageBytes = number(imageLength, 1, kMaxCount)))
        return refuse(QStringLiteral("--image-length takes 1 to %1 bytes, not \"%2\"")
                          .arg(kMaxCount)
                          .arg(cli.value(imageLength)));
    std::optional<qint64> tailPauseMs;
    if (cli.isSet(lateAckTails)) {
        if (!(tailPauseMs = number(lateAckTails, 1, kMaxPauseMs)))
            return refuse(QStringLiteral("--late-ack-tails takes 1 to %1 milliseconds, not "
                                         "\"%2\"")
                              .arg(kMaxPauseMs)
                              .arg(cli.value(lateAckTails)));
        if (cli.isSet(bareAcks))
            return refuse(QStringLiteral("--late-ack-tails: a bare acknowledgement (--bare-acks) "
                                         "has no rest to send late"));
    }
    if (cli.isSet(faultAfter) && !cli.isSet(fault))
        return refuse(QStringLiteral("--fault-after needs a --fault"));
    std::optional<FaultOption> misbehave;
    std::optional<qint64> faultAfterAnswers = 0;
    if (cli.isSet(fault)) {
        QString why;
        if (!(misbehave = faultOption(cli.value(fault), why)))
            return refuse(why);
        if (cli.isSet(faultAfter) && !(faultAfterAnswers = number(faultAfter, 0, kMaxCount)))
            return refuse(QStringLiteral("--fault-after takes a number of answers, 0 or more, "
                                         "not \"%1\"")
                              .arg(cli.value(faultAfter)));
    }

    q5sim::ScalerSim sim;
    sim.setBareAcks(cli.isSet(bareAcks));
    sim.setLateAckTails(int(tailPauseMs.value_or(0)));
    q5sim::BlockFrames blocks(sim);       // resolution table and test cards
    q5sim::BootLoader boot(sim, &blocks); // firmware name, version and the boot loader
    if (imageBytes)
        boot.setImageLength(*imageBytes);
    sim.setBaud(int(*bitsPerSecond));
    // A scaler that has been running for a while, so the status pages show live figures:
    // 31469 Hz and 525 lines in, 1234 hours in use, 42 degrees (0x2A), fan at 3000 rpm (0x0BB8),
    // firmware dated 14-3-6.
    sim.setValue(136, 0, 31469);
    sim.setValue(137, 0, 525);
    sim.setValue(215, 0, 1234);
    sim.setValue(205, 0, 0x2A);
    sim.setValue(206, 0, 0x0BB8);
    sim.setValue(213, 0, 14);
    sim.setValue(212, 0, 3);
    sim.setValue(211, 0, 6);
    if (versionCode)
        sim.setFirmwareVersion(int(*versionCode));
    if (typeCode)
        sim.setScalerType(int(*typeCode));
    if (misbehave) {
        if (misbehave->fault == q5sim::Fault::Late)
            sim.setLateMs(misbehave->lateMs);
        sim.setFault(misbehave->fault, misbehave->count, int(*faultAfterAnswers));
    }
    if (cli.isSet(verbose))
        QObject::connect(&sim, &q5sim::ScalerSim::commandReceived, [&out](const QByteArray& c) {
            out << "RX " << c.toHex(' ').toUpper() << "\n";
            out.flush();
        });

    if (port) {
        if (!sim.listenTcp(quint16(*port))) {
            err << "scaler-sim: cannot listen on 127.0.0.1 port " << *port << ": "
                << sim.lastError() << "\n";
            return 1;
        }
        out << "TCP 127.0.0.1 " << sim.tcpPort() << "\n";
    } else {
        if (!sim.openPty()) {
            err << "scaler-sim: cannot open a pseudo-terminal: " << sim.lastError() << "\n";
            return 1;
        }
        out << "PTY " << sim.ptyPath() << "\n";
    }
    out.flush();
    return app.exec();
}
