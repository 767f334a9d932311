// The scaler simulator as a program: listens on 127.0.0.1 or on a pseudo-terminal and answers
// like a scaler until it is stopped.
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "sim_bootloader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scaler-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Scaler simulator for tests and the demo."));
    cli.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Listen on this TCP port (0 = any free port)."),
                                 QStringLiteral("port"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (only 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption pty(QStringLiteral("pty"),
                                 QStringLiteral("Open a pseudo-terminal and print its path."));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace the line at this many bits per second."),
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
    cli.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (cli.value(host) != QLatin1String("127.0.0.1")) {
        err << "scaler-sim: only 127.0.0.1 is served\n";
        return 2;
    }
    if (cli.isSet(tcp) == cli.isSet(pty)) {
        err << "scaler-sim: give either --tcp PORT or --pty\n";
        return 2;
    }

    int tailPauseMs = 0;
    if (cli.isSet(lateAckTails)) {
        bool ok = false;
        tailPauseMs = cli.value(lateAckTails).toInt(&ok);
        if (!ok || tailPauseMs < 1 || tailPauseMs > 60000) {
            err << "scaler-sim: --late-ack-tails takes 1 to 60000 milliseconds\n";
            return 2;
        }
        if (cli.isSet(bareAcks)) {
            err << "scaler-sim: a bare acknowledgement has no rest to send late\n";
            return 2;
        }
    }

    q5sim::ScalerSim sim;
    sim.setBareAcks(cli.isSet(bareAcks));
    sim.setLateAckTails(tailPauseMs);
    q5sim::BlockFrames blocks(sim);       // resolution table and test cards
    q5sim::BootLoader boot(sim, &blocks); // firmware name, version and the boot loader
    if (cli.isSet(imageLength))
        boot.setImageLength(cli.value(imageLength).toLongLong());
    sim.setBaud(cli.value(baud).toInt());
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
    if (cli.isSet(version))
        sim.setFirmwareVersion(cli.value(version).toInt());
    if (cli.isSet(type))
        sim.setScalerType(cli.value(type).toInt());
    if (cli.isSet(faultAfter) && !cli.isSet(fault)) {
        err << "scaler-sim: --fault-after needs a --fault\n";
        return 2;
    }
    if (cli.isSet(fault)) {
        QString f = cli.value(fault);
        int count = -1;
        if (const int at = f.indexOf(QLatin1Char('@')); at >= 0) {
            count = f.mid(at + 1).toInt();
            f = f.left(at);
        }
        int after = 0;
        if (cli.isSet(faultAfter)) {
            bool ok = false;
            after = cli.value(faultAfter).toInt(&ok);
            if (!ok || after < 0) {
                err << "scaler-sim: --fault-after takes a number of answers, 0 or more\n";
                return 2;
            }
        }
        if (f == QLatin1String("silent")) {
            sim.setFault(q5sim::Fault::Silent, count, after);
        } else if (f.startsWith(QLatin1String("late:"))) {
            sim.setLateMs(f.mid(5).toInt());
            sim.setFault(q5sim::Fault::Late, count, after);
        } else if (f == QLatin1String("corrupt")) {
            sim.setFault(q5sim::Fault::CorruptChecksum, count, after);
        } else if (f == QLatin1String("junk")) {
            sim.setFault(q5sim::Fault::Junk, count, after);
        } else if (f == QLatin1String("drop")) {
            sim.setFault(q5sim::Fault::DropLink, count, after);
        } else {
            err << "scaler-sim: unknown fault " << f << "\n";
            return 2;
        }
    }
    if (cli.isSet(verbose))
        QObject::connect(&sim, &q5sim::ScalerSim::commandReceived, [&out](const QByteArray& c) {
            out << "RX " << c.toHex(' ').toUpper() << "\n";
            out.flush();
        });

    if (cli.isSet(tcp)) {
        bool ok = false;
        const int port = cli.value(tcp).toInt(&ok);
        if (!ok || port < 0 || port > 65535 || !sim.listenTcp(quint16(port))) {
            err << "scaler-sim: cannot listen on 127.0.0.1 port " << cli.value(tcp) << ": "
                << sim.lastError() << "\n";
            return 1;
        }
        out << "TCP 127.0.0.1 " << sim.tcpPort() << "\n";
    }
    if (cli.isSet(pty)) {
        if (!sim.openPty()) {
            err << "scaler-sim: cannot open a pseudo-terminal: " << sim.lastError() << "\n";
            return 1;
        }
        out << "PTY " << sim.ptyPath() << "\n";
    }
    out.flush();
    return app.exec();
}
