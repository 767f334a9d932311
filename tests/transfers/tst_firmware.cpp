// Firmware identification and upload through the boot loader, against the simulator over loopback
// TCP and over its pseudo-terminal paced like a 57600-baud line; the programming window and the
// folder chooser.
#include "HiResPerc.h"
#include "app_context.h"
#include "firmware_module.h"
#include "frm_programme.h"
#include "sim_bootloader.h"
#include "sim_link.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Records what the procedures show on the window.
struct RecordingView : FirmwareView {
    QStringList statuses;
    QList<int> bar;
    bool programme = true;
    bool abort = false;
    void setFirmwareStatus(const QString& t) override { statuses << t; }
    void setFirmwareProgress(int p) override { bar << p; }
    void setProgrammeEnabled(bool e) override { programme = e; }
    void setAbortEnabled(bool e) override { abort = e; }
    QPoint boxPlace() const override { return QPoint(1500, 3000); }
};

struct FirmwareRig : SimRig {
    q5sim::BootLoader boot{sim, &blocks};
    RecordingView view;
    FirmwareModule firmware{ctx, [this] { return static_cast<FirmwareView*>(&view); }};

    FirmwareRig() {
        // The listens that always run their full time are shortened, and the identification
        // comes with the restart's acknowledgement, so the listens find it however late they
        // start.
        FirmwareTimings& t = ctx.link.timings().firmware;
        t.identListenMs = 150;
        t.idListenMs = 150;
        t.resetListenMs = 150;
        boot.setIdentificationDelayMs(0);
    }

    QByteArray writeFile(const QString& name, int length) {
        QByteArray data;
        for (int i = 0; i < length; ++i)
            data.append(char((i * 7 + 3) & 0xFF));
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return data;
    }

    // The boot loader's line opened (a pseudo-terminal paced like it) and a firmware file of
    // `length` bytes in the rig's folder, which the boot loader expects; false when the line did
    // not open. The file's bytes go to `data` when given.
    bool lineAndImage(const QString& name, int length, QByteArray* data = nullptr) {
        sim.setBaud(57600);
        if (!openLink(Transport::Pty))
            return false;
        const QByteArray bytes = writeFile(name, length);
        if (data)
            *data = bytes;
        boot.setImageLength(length);
        ctx.state.Settings.FirmwarePath = dir.path();
        return true;
    }

    QStringList boxTexts() const {
        QStringList out;
        for (const PromptRequest& r : prompter.asked())
            out << r.text;
        return out;
    }
};

} // namespace

class TestFirmware : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters") << "Q5SC" << true;
        QTest::newRow("dots inside") << "q5sc.v2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "../etc/passwd" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("hidden") << ".profile" << false;
        QTest::newRow("nul") << QString::fromLatin1("ab\0c", 4) << false;
        QTest::newRow("carriage return") << "ab\r" << false;
        QTest::newRow("delete") << "ab\x7f" << false;
    }
    void plainNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(Firmware::isPlainName(name), plain);
    }

    void identification_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ident");
        QTest::newRow("line end") << "id=abc\r"
                                  << "abc";
        QTest::newRow("noise before") << "\x01\x02id=abc\n"
                                      << "abc";
        QTest::newRow("first id= counts") << "id=abid=c\r"
                                          << "abid=c";
        QTest::newRow("no id=") << "xyabc\r"
                                << "abc";
        QTest::newRow("nothing after") << "id="
                                       << "";
    }
    void identification() {
        QFETCH(QString, text);
        QFETCH(QString, ident);
        QCOMPARE(Firmware::identificationFrom(text), ident);
    }

    void fileLookupIgnoresCase() {
        QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("q5sc.q5"))).open(QIODevice::WriteOnly);
        QCOMPARE(Firmware::findFile(dir.path(), QStringLiteral("Q5SC.q5")),
                 dir.filePath(QStringLiteral("q5sc.q5")));
        QCOMPARE(Firmware::findFile(dir.path() + QLatin1Char('/'), QStringLiteral("q5sc.q5")),
                 dir.filePath(QStringLiteral("q5sc.q5")));
        QCOMPARE(Firmware::findFile(dir.path(), QStringLiteral("other.q5")), QString());
        QCOMPARE(Firmware::findFile(dir.path(), QStringLiteral("../q5sc.q5")), QString());
        // A name Qt would take for a resource path stays a name in the folder.
        QCOMPARE(Firmware::pathIn(QStringLiteral("/fw/"), QStringLiteral(":x.q5")),
                 QStringLiteral("/fw/:x.q5"));
    }

    // The firmware's name and version.
    void nameAndVersion_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("frames"); // frames the panel sent
        QTest::newRow("name with blanks") << QByteArray("ABC  ") << true << "ABC.q5" << 162 << 2;
        QTest::newRow("unknown name query")
            << QByteArray() << true << QString::fromLatin1("S\x02\0U", 4) << 0 << 1;
        QTest::newRow("no answer") << QByteArray("ABC") << false << "" << 0 << 2;
        QTest::newRow("path in the name") << QByteArray("../../x") << true << "" << 162 << 2;
        QTest::newRow("blank name") << QByteArray("   ") << true << "" << 162 << 2;
    }
    void nameAndVersion() {
        QFETCH(QByteArray, name);
        QFETCH(bool, answers);
        QFETCH(QString, text);
        QFETCH(int, version);
        QFETCH(int, frames);
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.boot.setFirmwareName(name);
        rig.boot.setAnswerQueries(answers);
        if (!answers)
            rig.ctx.link.timings().firmware.queryMs = 100;
        QString got;
        QCOMPARE(rig.firmware.Firmware_GetPTBT(got), version);
        QCOMPARE(got, text);
        const QList<QByteArray> expected = {QByteArray("\x53\x03\xA4\x07\x3F", 5),
                                            QByteArray("\x53\x03\x81\x1B\xF2", 5)};
        QCOMPARE(rig.wire, expected.mid(0, frames));
        QVERIFY(rig.prompter.asked().empty());
    }

    void identify_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("status");
        QTest::newRow("identified") << QByteArray("id=Q5SC\r") << true << "Q5SC"
                                    << "Q5SC";
        QTest::newRow("nothing") << QByteArray() << false << ""
                                 << "Failure, Please power cycle unit and try again";
        QTest::newRow("no id=") << QByteArray("boot\r") << false << ""
                                << "Failure, Please power cycle unit and try again";
        QTest::newRow("path") << QByteArray("id=../up\r") << false << ""
                              << "Failure, Please power cycle unit and try again";
    }
    void identify() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, ok);
        QFETCH(QString, ident);
        QFETCH(QString, status);
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.boot.setIdentification(sent);
        QString got = QStringLiteral("old");
        QCOMPARE(rig.firmware.Firmware_GetIdent(got), ok);
        QCOMPARE(got, ident);
        QCOMPARE(rig.view.statuses, QStringList({"Getting Id....", status}));
        QCOMPARE(rig.wire, QList<QByteArray>{QByteArray("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8)});
        QCOMPARE(rig.boot.restarts(), 1);
    }

    // Without any window (the System page's Reset).
    void identifyWithoutWindow() {
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        QString ident;
        // The real listen (five seconds) would make this test slow; the free function is the
        // module's own with its own timing, so only its refusal of a closed link is checked here.
        rig.ctx.link.CloseLink();
        QVERIFY(!Firmware_GetIdent(rig.ctx, ident));
        QCOMPARE(ident, QString());
    }

    // A whole upload over the paced pseudo-terminal: the simulator's image is the file, its short
    // last block filled with zero bytes.
    void upload_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("blockStatuses");
        QTest::addColumn<QList<int>>("bar");
        QTest::newRow("two blocks")
            << "Q5SC.q5" << 64 << QStringList{"Programming... 0", "Programming... 1"}
            << QList<int>{0, 51, 100, 100};
        QTest::newRow("short last block, name in another case")
            << "q5sc.Q5" << 70
            << QStringList{"Programming... 0", "Programming... 1", "Programming... 2"}
            << QList<int>{0, 47, 92, 100, 100};
        QTest::newRow("larger file") << "Q5SC.q5" << 4000 << QStringList() << QList<int>();
    }
    void upload() {
        QFETCH(QString, fileName);
        QFETCH(int, length);
        QFETCH(QStringList, blockStatuses);
        QFETCH(QList<int>, bar);
        FirmwareRig rig;
        QByteArray data;
        QVERIFY(rig.lineAndImage(fileName, length, &data));
        QVERIFY(rig.firmware.Firmware_Programme(rig.dir.path()));
        QVERIFY(rig.boot.completed());
        QByteArray expected = data;
        expected.append(QByteArray((32 - length % 32) % 32, '\0'));
        QCOMPARE(rig.boot.image(), expected);
        QVERIFY(rig.prompter.asked().empty());
        QCOMPARE(rig.view.statuses.mid(0, 5),
                 QStringList({"", "Resetting Unit....", "Waiting for ID...", "id=Q5SC\r",
                              "Programming ..."}));
        QCOMPARE(rig.view.statuses.last(), QStringLiteral("Programing Complete...."));
        if (!blockStatuses.isEmpty()) {
            QCOMPARE(rig.view.statuses.mid(5, blockStatuses.size()), blockStatuses);
            QCOMPARE(rig.view.bar, bar);
        } else {
            QCOMPARE(rig.view.statuses.size(), 5 + 125 + 1);
            QCOMPARE(rig.view.bar.last(), 100);
        }
        QVERIFY(rig.view.programme);
        QVERIFY(!rig.view.abort);
        // The handshake on the line: restart, "U", "Y", then the blocks alone.
        QCOMPARE(rig.wire.mid(0, 3),
                 QList<QByteArray>({QByteArray("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8), "U", "Y"}));
        QCOMPARE(rig.wire.size(), 3 + (length + 31) / 32);
    }

    // Every way an upload can fail ends with its message, the window usable, and no success.
    void uploadFaults_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logged"); // part of the log line, empty = none
        const QString noId = QStringLiteral(
            "Incorrect or no ID received.\r\nEnsure you have the correct firmware file");
        const QString upload = QStringLiteral("Error 9001\r\nScaler upload problem.\r\n\r\nEnsure "
                                              "no other applications are running\r\nduring the "
                                              "programming cycle");
        QTest::newRow("no identification")
            << 0 << QStringList{noId} << "Incorrect or no ID received"
            << "";
        QTest::newRow("three characters") << 1 << QStringList{noId} << "Incorrect or no ID received"
                                          << "";
        QTest::newRow("path as identification")
            << 2 << QStringList{noId} << "Incorrect or no ID received"
            << "";
        QTest::newRow("no file") << 3 << QStringList{"File does not exist"} << ""
                                 << "";
        QTest::newRow("no S") << 4 << QStringList{"Unit did not reply with S id=Q5SC\r"}
                              << "id=Q5SC\r"
                              << "";
        QTest::newRow("no A after Y")
            << 5 << QStringList{"Unit did not reply with Y"} << "Programming ..."
            << "";
        // Once blocks went out, the status says where the upload stopped.
        QTest::newRow("block refused")
            << 6 << QStringList{upload} << "Upload failed at block 2 of 3"
            << "SUB:Firmware_Programme <N> Error:9001";
        QTest::newRow("refusal with line bytes")
            << 7 << QStringList{upload} << "Upload failed at block 2 of 3"
            << "SUB:Firmware_Programme <\\r> Error:9001";
        // A unit that stops answering the upload is lost: one box says where, and what to do.
        QTest::newRow("silent mid-upload")
            << 8
            << QStringList{"Scaler OFF-Line\r\nThe scaler stopped answering.\r\nProgramming "
                           "firmware stopped at block 2 of 3: nothing more of the transfer was "
                           "sent.\r\nScaler "
                           "upload problem.\r\nEnsure no other applications are running during "
                           "the programming cycle\r\nPlease power cycle the Q5 unit"}
            << "Upload failed: no answer at block 2 of 3"
            << "Programming firmware stopped at block 2 of 3: nothing more of the transfer was "
               "sent.";
        QTest::newRow("last block not confirmed")
            << 10 << QStringList{"Scaler upload NOT successful"}
            << "Upload failed: block 3 of 3 not confirmed"
            << "";
        QTest::newRow("first block answered E")
            << 11 << QStringList{upload} << "Upload failed at block 1 of 3"
            << "SUB:Firmware_Programme <E> Error:9001";
    }
    void uploadFaults() {
        QFETCH(int, fault);
        QFETCH(QStringList, boxes);
        QFETCH(QString, status);
        QFETCH(QString, logged);
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.writeFile(QStringLiteral("Q5SC.q5"), 96);
        rig.boot.setImageLength(96);
        switch (fault) {
        case 0:
            rig.boot.setIdentification(QByteArray());
            break;
        case 1:
            rig.boot.setIdentification("id=");
            break;
        case 2:
            rig.boot.setIdentification("id=../Q5SC\r");
            break;
        case 3:
            rig.boot.setIdentification("id=OTHER\r");
            break;
        case 4:
            rig.boot.setAnswerU(false);
            rig.ctx.link.timings().firmware.startMs = 100;
            break;
        case 5:
            rig.boot.setAnswerY(false);
            rig.ctx.link.timings().firmware.readyMs = 100;
            break;
        case 6:
            rig.boot.setBlockFault(1, q5sim::BootFault::Refuse);
            break;
        case 7:
            rig.boot.setRefusal(QByteArray("\r\0", 2));
            rig.boot.setBlockFault(1, q5sim::BootFault::Refuse);
            break;
        case 8:
            rig.boot.setBlockFault(1, q5sim::BootFault::Silent);
            rig.ctx.link.timings().firmware.blockMs = 100;
            break;
        case 10:
            rig.boot.setImageLength(128);
            break;
        case 11:
            rig.boot.setImageLength(32);
            break;
        }
        rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
        QVERIFY(!rig.firmware.Firmware_Programme(rig.dir.path()));
        if (fault != 11)
            QVERIFY(!rig.boot.completed());
        QCOMPARE(rig.boxTexts(), boxes);
        for (const PromptRequest& r : rig.prompter.asked())
            if (!r.text.startsWith(QLatin1String("Error 9001")))
                QCOMPARE(r.title, r.text.startsWith(QLatin1String("Scaler OFF-Line"))
                                      ? QStringLiteral("Communications")
                                      : QStringLiteral("Firmware Update"));
        QCOMPARE(rig.view.statuses.last(), status);
        // Whatever the bar showed, a failed upload leaves it at 0.
        QCOMPARE(rig.view.bar.last(), 0);
        QVERIFY(rig.view.programme);
        QVERIFY(!rig.view.abort);
        if (logged.isEmpty())
            QCOMPARE(rig.log(), QString());
        else
            QVERIFY2(rig.log().contains(logged), qPrintable(rig.log()));
        QVERIFY(!rig.view.statuses.contains(QStringLiteral("Programing Complete....")));
    }

    // A file larger than any firmware image is refused before the upload starts; one at the cap
    // is uploaded (here until the link drops at its first block).
    void fileSizeCap_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("box");
        QTest::newRow("one byte over 32 MiB")
            << qint64(33554433)
            << "Q5SC.q5 is 33554433 bytes, more than a firmware image can be (33554432 "
               "bytes).\r\nNothing was programmed.";
        QTest::newRow("1 GiB") << qint64(1073741824)
                               << "Q5SC.q5 is 1073741824 bytes, more than a firmware image can be "
                                  "(33554432 bytes).\r\nNothing was programmed.";
        QTest::newRow("32 MiB") << qint64(33554432) << "";
    }
    void fileSizeCap() {
        QFETCH(qint64, size);
        QFETCH(QString, box);
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        QFile file(rig.dir.filePath(QStringLiteral("Q5SC.q5")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: no disk space taken
        file.close();
        rig.boot.setBlockFault(0, q5sim::BootFault::DropLink);
        rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
        QVERIFY(!rig.firmware.Firmware_Programme(rig.dir.path()));
        const QByteArray reset("\x53\x06\x04\x01\x55\xAA\x55\xB2", 8);
        if (box.isEmpty()) {
            QCOMPARE(rig.wire.mid(0, 3), QList<QByteArray>({reset, "U", "Y"}));
            QCOMPARE(rig.wire.size(), 4);
            QCOMPARE(rig.view.statuses.last(),
                     QStringLiteral("Upload failed: link lost at block 1 of 1048576"));
            return;
        }
        QCOMPARE(rig.boxTexts(), QStringList{box});
        QCOMPARE(rig.prompter.asked().front().title, QStringLiteral("Firmware Update"));
        QCOMPARE(rig.wire, QList<QByteArray>({reset, "U"}));
        QCOMPARE(rig.view.statuses.last(), QString());
        QVERIFY(rig.view.programme);
        QVERIFY(!rig.view.abort);
    }

    // A failed upload run from the window: the bar, which had moved, goes back to 0, the status
    // says where the upload stopped, and a lost link is the loss of the scaler, told in one box
    // that says where (logged, not counted as a fault of the program).
    void failedUploadOnWindow_data() {
        QTest::addColumn<bool>("dropLink");
        QTest::addColumn<QString>("box"); // its beginning
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logged");
        QTest::newRow("the end never confirmed") << false << "Scaler upload NOT successful"
                                                 << "Upload failed: block 200 of 200 not confirmed"
                                                 << "";
        QTest::newRow("link lost part-way")
            << true
            << "Scaler OFF-Line\r\nThe scaler closed the connection.\r\nProgramming firmware "
               "stopped at block 101 of 200: nothing more of the transfer was sent.\r\nScaler "
               "upload NOT "
               "successful\r\nPlease power cycle the Q5 unit"
            << "Upload failed: link lost at block 101 of 200"
            << "SUB:Firmware_Programme Error:9001 Desc: The scaler closed the connection. "
               "Programming firmware stopped at block 101 of 200: nothing more of the transfer was "
               "sent.";
    }
    void failedUploadOnWindow() {
        QFETCH(bool, dropLink);
        QFETCH(QString, box);
        QFETCH(QString, status);
        QFETCH(QString, logged);
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.writeFile(QStringLiteral("Q5SC.q5"), 32 * 200);
        if (dropLink) {
            rig.boot.setImageLength(32 * 200);
            rig.boot.setBlockFault(100, q5sim::BootFault::DropLink);
        } else {
            rig.boot.setImageLength(32 * 201);
        }
        rig.ctx.state.Settings.FirmwarePath = rig.dir.path();
        frm_programme w(rig.ctx);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        int barMidway = 0;
        QObject::connect(&rig.sim, &q5sim::ScalerSim::commandReceived, &w, [&](const QByteArray&) {
            if (rig.boot.blocksReceived() == 90)
                barMidway = w.ProgressBar1->Value();
        });
        rig.prompter.setDefaultAnswer(PromptAnswer::Ok);
        QTest::mouseClick(w.cmd_programme_prog, Qt::LeftButton);
        QVERIFY(!rig.boot.completed());
        QVERIFY(barMidway > 0);
        QCOMPARE(w.ProgressBar1->Value(), 0);
        QCOMPARE(w.lbl_firmware->text(), status);
        // Shown whole, not cut off at the label's edge.
        const QLabel* label = w.lbl_firmware;
        QVERIFY(label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                  : label->sizeHint().width() <= label->width());
        QCOMPARE(rig.boxTexts().size(), 1);
        QVERIFY2(rig.boxTexts()[0].startsWith(box), qPrintable(rig.boxTexts()[0]));
        QVERIFY(!rig.boxTexts()[0].contains(QStringLiteral("Ensure no other applications")));
        QCOMPARE(rig.ctx.errors.errorcount(), 0);
        if (logged.isEmpty())
            QCOMPARE(rig.log(), QString());
        else
            QVERIFY2(rig.log().contains(logged), qPrintable(rig.log()));
        QVERIFY(w.cmd_programme_prog->isEnabled());
        QVERIFY(!w.cmd_abort->isEnabled());
        QVERIFY(w.mnu_programme_file->isEnabled());
    }

    // No acknowledgement of the restart and nothing heard at once: the operator is asked to
    // power-cycle the unit, and the upload goes on when the boot loader then identifies itself.
    void restartNotAcknowledged() {
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.writeFile(QStringLiteral("Q5SC.q5"), 32);
        rig.boot.setImageLength(32);
        rig.boot.setAcknowledgeReset(false);
        rig.ctx.link.timings().firmware.resetAckMs = 100;
        // The unit identifies itself once it has been turned off and on.
        rig.boot.setIdentification(QByteArray());
        rig.prompter.setWhileShown([&rig](const PromptRequest&) {
            rig.sim.sendUnsolicited(QByteArrayLiteral("id=Q5SC\r"));
        });
        rig.prompter.answer(PromptAnswer::Ok);
        QVERIFY(rig.firmware.Firmware_Programme(rig.dir.path()));
        QCOMPARE(rig.boxTexts(), QStringList{"Turn unit off, click OK, then turn unit on."});
        QCOMPARE(rig.prompter.asked().front().position, QPoint(100, 200));
    }

    void emptyFolderTouchesNothing() {
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        QVERIFY(!rig.firmware.Firmware_Programme(QString()));
        QVERIFY(rig.wire.isEmpty());
        QCOMPARE(rig.ctx.link.linkParameter(), 5);
        QCOMPARE(rig.view.statuses, QStringList{""});
        QCOMPARE(rig.view.bar, QList<int>{0});
        QVERIFY(!rig.view.abort);
    }

    // An abort seen when the identification listen ends stops before "U" is sent.
    void abortAfterIdentification() {
        FirmwareRig rig;
        QVERIFY(rig.openLink(Transport::Tcp));
        rig.writeFile(QStringLiteral("Q5SC.q5"), 64);
        QTimer::singleShot(100, [&rig] { rig.ctx.state.AbortRequested = true; });
        rig.prompter.answer(PromptAnswer::Ok);
        QVERIFY(!rig.firmware.Firmware_Programme(rig.dir.path()));
        QCOMPARE(rig.boxTexts(),
                 QStringList{"Scaler upload Aborted\r\n\r\nPlease power cycle the Q5 unit"});
        QCOMPARE(rig.prompter.asked().front().icon, PromptIcon::Warning);
        QCOMPARE(rig.wire.size(), 1); // the restart only
        QCOMPARE(rig.view.statuses.last(), QString());
        QVERIFY(rig.view.programme);
        QVERIFY(!rig.view.abort);
    }

    // The window's status line: the block counter, set before every block, is shown at most every
    // 50 ms and the newest one when the interval is up; any other text at once, and a counter
    // still waiting never replaces it.
    void windowBlockCounter() {
        FirmwareRig rig;
        frm_programme w(rig.ctx);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        FirmwareView& view = w;
        QElapsedTimer clock;
        clock.start();
        int shownAtOnce = 0;
        for (int i = 0; i < 200; ++i) {
            view.setFirmwareBlockCounter(quint32(i));
            shownAtOnce += w.lbl_firmware->text() == QStringLiteral("Programming... %1").arg(i);
        }
        // The first counter at once; then one for each 50 ms that passed, whatever the machine's
        // pace.
        QVERIFY(shownAtOnce >= 1);
        QVERIFY2(shownAtOnce <= clock.elapsed() / 50 + 1, qPrintable(QString::number(shownAtOnce)));
        QTRY_COMPARE(w.lbl_firmware->text(), QStringLiteral("Programming... 199"));

        view.setFirmwareBlockCounter(200);
        view.setFirmwareBlockCounter(201);
        view.setFirmwareStatus(QStringLiteral("Programing Complete...."));
        QCOMPARE(w.lbl_firmware->text(), QStringLiteral("Programing Complete...."));
        QTest::qWait(120);
        QCOMPARE(w.lbl_firmware->text(), QStringLiteral("Programing Complete...."));

        // Abort (answered Yes) while a counter waits: its text stays.
        view.setFirmwareBlockCounter(0);
        view.setFirmwareBlockCounter(1);
        rig.prompter.answer(PromptAnswer::Yes);
        w.cmd_abort_Click();
        QCOMPARE(w.lbl_firmware->text(), QStringLiteral("Aborting please wait..."));
        QTest::qWait(120);
        QCOMPARE(w.lbl_firmware->text(), QStringLiteral("Aborting please wait..."));
    }

    // A whole upload from the window: the counter and the bar follow the blocks, each drawn while
    // its block crosses the line rather than between an answer and the next block; when the click
    // returns the window shows the end.
    void windowUpload() {
        FirmwareRig rig;
        QVERIFY(rig.lineAndImage(QStringLiteral("Q5SC.q5"), 32 * 100));
        frm_programme w(rig.ctx);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // Block k (from 0) goes out after the answer to block k - 1 set the bar to k.
        int sent = 0;
        QList<int> barAtSend;
        QStringList labelAtSend;
        QObject::connect(&rig.ctx.link, &ScalerLink::sent, &w, [&](const QByteArray& b) {
            if (b.size() != 32)
                return;
            barAtSend << w.ProgressBar1->Value();
            labelAtSend << w.lbl_firmware->text();
            ++sent;
        });
        QTest::mouseClick(w.cmd_programme_prog, Qt::LeftButton);
        QVERIFY(rig.boot.completed());
        QCOMPARE(w.lbl_firmware->text(), QStringLiteral("Programing Complete...."));
        QCOMPARE(w.ProgressBar1->Value(), 100);
        QCOMPARE(sent, 100);
        QCOMPARE(labelAtSend.first(), QStringLiteral("Programming... 0"));
        QCOMPARE(barAtSend.first(), 0);
        for (int k = 1; k < 100; ++k) {
            QCOMPARE(barAtSend[k], k - 1);
            QVERIFY2(labelAtSend[k] != QStringLiteral("Programming... %1").arg(k),
                     qPrintable(labelAtSend[k]));
        }
        // Later counters were shown as well.
        QVERIFY(labelAtSend.last().startsWith(QStringLiteral("Programming... ")));
        QVERIFY(labelAtSend.last() != QStringLiteral("Programming... 0"));
    }

    // The window: the Abort button and the close box during an upload, the File menu off.
    void windowDuringUpload() {
        FirmwareRig rig;
        QVERIFY(rig.lineAndImage(QStringLiteral("Q5SC.q5"), 32 * 200));
        QPointer<frm_programme> w = new frm_programme(rig.ctx);
        w->show();
        QVERIFY(w->cmd_programme_prog->isEnabled());
        QVERIFY(!w->cmd_abort->isEnabled());
        bool menuOff = false;
        bool stillOpen = false;
        // Mid-upload: the close box asks (No), then Abort asks (Yes).
        rig.prompter.answer(PromptAnswer::No);
        rig.prompter.answer(PromptAnswer::Yes);
        rig.prompter.answer(PromptAnswer::Ok); // the abort box
        QObject::connect(&rig.sim, &q5sim::ScalerSim::commandReceived, w, [&](const QByteArray&) {
            if (rig.boot.blocksReceived() != 20)
                return;
            menuOff = !w->mnu_programme_file->isEnabled();
            QVERIFY(!w->cmd_checkupdate->isEnabled());
            QTimer::singleShot(0, w, [&] {
                w->close();
                stillOpen = !w.isNull() && w->isVisible();
                QTest::mouseClick(w->cmd_abort, Qt::LeftButton);
                // A second click asks nothing.
                QTest::mouseClick(w->cmd_abort, Qt::LeftButton);
            });
        });
        QTest::mouseClick(w->cmd_programme_prog, Qt::LeftButton);
        QVERIFY(menuOff);
        QVERIFY(stillOpen);
        QVERIFY(!rig.boot.completed());
        QCOMPARE(rig.boxTexts(),
                 QStringList({"Aborting the programming cycle will leave the Scaler in an "
                              "unuseable state.\r\n\r\n Are you Sure ?",
                              "Aborting the programming cycle will leave the Scaler in an "
                              "unuseable state.\r\n\r\n Are you Sure ?",
                              "Scaler upload Aborted\r\n\r\nPlease power cycle the Q5 unit"}));
        QCOMPARE(rig.prompter.asked().front().title, QStringLiteral("Warning"));
        QVERIFY(w->cmd_programme_prog->isEnabled());
        QVERIFY(!w->cmd_abort->isEnabled());
        QVERIFY(w->cmd_checkupdate->isEnabled());
        QVERIFY(w->mnu_programme_file->isEnabled());
        QCOMPARE(w->lbl_firmware->text(), QString());
        // Idle again: the close box unloads the window.
        QVERIFY(rig.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));
        w->close();
        QTRY_VERIFY(w.isNull());
        QVERIFY(!rig.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));
    }

    // File > "&Firmware file path": a folder without firmware is refused, one with a ".Q5" file
    // becomes the firmware folder, is saved, and enables Programme.
    void folderChooser() {
        FirmwareRig rig;
        rig.ctx.state.ProgramFolder = rig.dir.path() + QLatin1Char('/');
        QTemporaryDir empty;
        QTemporaryDir withFirmware;
        QFile(withFirmware.filePath(QStringLiteral("UNIT.Q5"))).open(QIODevice::WriteOnly);
        frm_programme w(rig.ctx);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(!w.cmd_programme_prog->isEnabled());
        rig.prompter.answerFolder(empty.path());
        rig.prompter.answer(PromptAnswer::Ok);
        rig.prompter.answerFolder(withFirmware.path() + QLatin1Char('/'));
        w.mnu_programme_file_load->trigger();
        QCOMPARE(rig.ctx.state.Settings.FirmwarePath, withFirmware.path());
        QVERIFY(w.cmd_programme_prog->isEnabled());
        QCOMPARE(rig.boxTexts(),
                 QStringList({rig.dir.path() + QLatin1Char('/'),
                              "No Q5 files found please select another directory", empty.path()}));
        QCOMPARE(rig.prompter.asked().at(1).title, QStringLiteral("Error"));
        QCOMPARE(QSettings(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"))
                     .value(QStringLiteral("SCALERControl/Firmware"))
                     .toString(),
                 withFirmware.path());
        // Cancel keeps the folder.
        rig.prompter.answerFolder(QString());
        w.mnu_programme_file_load->trigger();
        QCOMPARE(rig.ctx.state.Settings.FirmwarePath, withFirmware.path());
        QVERIFY(rig.prompter.unexpected().isEmpty());
    }
};

QTEST_MAIN(TestFirmware)
#include "tst_firmware.moc"
