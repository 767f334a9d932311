// The update check against a local TLS server on 127.0.0.1 (update_rig.h), the scaler simulator
// answering the firmware queries: every path of the check, and the firmware window and the menus
// that run it. The revision files, versions, signatures and single downloads are in
// tst_update_downloads.cpp.
#include "app_context.h"
#include "fails_fast.h"
#include "firmware_module.h"
#include "frm_programme.h"
#include "install_transfers.h"
#include "main_window_rig.h"
#include "scaler_sim.h"
#include "sim_block_frames.h"
#include "sim_bootloader.h"
#include "update_check.h"
#include "update_client.h"
#include "update_rig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct RecordingView : FirmwareView {
    bool programme = false;
    QList<int> bar;
    void setFirmwareStatus(const QString&) override {}
    void setFirmwareProgress(int p) override { bar << p; }
    void setProgrammeEnabled(bool e) override { programme = e; }
    void setAbortEnabled(bool) override {}
    QPoint boxPlace() const override { return {}; }
};

} // namespace

class TestUpdateCheck : public QObject, private UpdateKeys {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { makeKeys(); }

    // Every path of the check: one row each.
    void check_data() {
        // Each row's scenario picks the setup in check(); its answers are queued on the prompter
        // before the run and used in the order the boxes appear; boxes must equal the text of
        // every box shown, in order; requests must equal the server paths asked for, in order.
        // Besides the three outcomes named below, "programmed" is used when the firmware is also
        // passed to the programme hook.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("answers"); // Y / N / O for each box, in order
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("outcome"); // started / firmware / nothing

        // The texts are compared exactly, CR LF breaks and spelling included, so any change to a
        // box's wording must be made here too.
        const QString newerFw = "Newer Firmware availiable, download ?";
        const QString latestFw = "You currently have the latest firmware.\r\nDo you wish to "
                                 "download anyway?";
        const QString newerPanel = "Newer Version of Control Pannel availiable, download ?";
        const QString exiting = "The application will now exit and install the updates";
        const QString notVerified = "The downloaded file could not be verified as coming from the "
                                    "maker.\r\nIt has been deleted.";
        const QString notStarted = "The installer could not be started.";
        const QString finished = "Check Update finished";
        const QString unknown = "Unknown error\r\nPlease check internet connection settings";
        const QString badRev = "Wrong version of revision file on web site\r\nEnsure that the "
                               "programmer is the latest version";
        const QString restartQ =
            "Your current firmware requires a reboot of the scaler \r\nin order to determine the "
            "scaler type. It is not possible to \r\ndetermine the current software version of "
            "the device \r\nso the latest will be downloaded\r\n\r\nContinue ?";
        // Every check that reaches the server asks for the program's revision file, then the
        // scaler's; fw adds the image and then its signature; inst is the program revision, then
        // the installer, then its signature.
        const QStringList both = {"/updates/ctlpanel.rev", "/updates/q5sc.rev"};
        const QStringList fw = both + QStringList{"/updates/q5sc.q5", "/updates/q5sc.q5.sig"};
        const QStringList inst = {"/updates/ctlpanel.rev", "/updates/panel-2.0.0.run",
                                  "/updates/panel-2.0.0.run.sig"};

        // These two rows request nothing: the check stops at the first box, before any connection
        // is made.
        QTest::newRow("no server set")
            << "noserver" << QStringList{"O"} << QStringList{"Could not access the internet"}
            << QStringList{} << "nothing";
        QTest::newRow("plain http elsewhere refused")
            << "httpremote" << QStringList{"O"} << QStringList{"Could not access the internet"}
            << QStringList{} << "nothing";
        // Y downloads, N declines programming, O closes "finished"; the image stays downloaded
        // with the programme button on, and the programme hook is not called.
        QTest::newRow("newer firmware, downloaded, not programmed")
            << "newerfw" << QStringList{"Y", "N", "O"}
            << QStringList{newerFw, "Program scaler ?", finished} << fw << "firmware";
        QTest::newRow("newer firmware, programmed at once")
            << "newerfw" << QStringList{"Y", "Y", "O"}
            << QStringList{newerFw, "Program scaler ?", finished} << fw << "programmed";
        // A firmware revision of 162 gives the latest-firmware question instead of the newer one,
        // so 162 is what the simulated scaler reports. Answering no stops the check after the two
        // revision files.
        QTest::newRow("latest firmware, not wanted")
            << "samefw" << QStringList{"N"} << QStringList{latestFw} << both << "nothing";
        QTest::newRow("firmware question answered no")
            << "newerfw" << QStringList{"N"} << QStringList{newerFw} << both << "nothing";
        // The image is fetched, but its signature is missing or does not verify; the image is
        // deleted and the "not verified" box follows.
        QTest::newRow("firmware unsigned") << "fwunsigned" << QStringList{"Y", "O"}
                                           << QStringList{newerFw, notVerified} << fw << "nothing";
        QTest::newRow("firmware signed by another key")
            << "fwbadsig" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << fw
            << "nothing";
        // With no public key set, the signature is not even requested (requests end at the
        // revision files), yet the box is the same "not verified" one.
        QTest::newRow("no public key set")
            << "nokey" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << both
            << "nothing";
        // The download fails on the image itself, so the signature is never requested and the
        // general "Unknown error" box is shown.
        QTest::newRow("firmware truncated")
            << "fwtruncated" << QStringList{"Y", "O"} << QStringList{newerFw, unknown}
            << both + QStringList{"/updates/q5sc.q5"} << "nothing";
        QTest::newRow("firmware huge")
            << "fwhuge" << QStringList{"Y", "O"}
            << QStringList{newerFw, "The file q5sc.q5 is larger than the limit of 32 "
                                    "MiB.\r\nNothing was kept."}
            << both + QStringList{"/updates/q5sc.q5"} << "nothing";
        // Only the program's revision file is asked for: its oversize ends the check before the
        // scaler's revision.
        QTest::newRow("program revision past its cap, no length announced")
            << "revhuge" << QStringList{"O"}
            << QStringList{"The file ctlpanel.rev is larger than the limit of 16 KiB.\r\nNothing "
                           "was kept."}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        // The signature is genuine but made for the name q5hd.q5; since the signing covers the
        // file name, it fails for q5sc.q5.
        QTest::newRow("firmware of another model under this model's name")
            << "othermodel" << QStringList{"Y", "O"} << QStringList{newerFw, notVerified} << fw
            << "nothing";
        // The signature binds version 0.9.0 while the revision file announces 2.0.0, so the
        // installer is rejected after it is downloaded.
        QTest::newRow("old installer announced as a newer version")
            << "downgrade" << QStringList{"Y", "O"} << QStringList{newerPanel, notVerified}
            << QStringList{"/updates/ctlpanel.rev", "/updates/panel-0.9.0.run",
                           "/updates/panel-0.9.0.run.sig"}
            << "nothing";
        // The announced name is refused before any download: only the revision file is requested,
        // and the box is the bad-revision one.
        QTest::newRow("signed installer served under the database's name")
            << "dbname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("installer named like a revision file")
            << "revname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        // The installer passes verification, but it is rewritten while the exit box is up (see
        // setWhileShown below), so it is not started and the check goes on to the firmware, whose
        // question is then declined.
        QTest::newRow("installer changed on disk before it starts")
            << "swapped" << QStringList{"Y", "O", "O", "N"}
            << QStringList{newerPanel, exiting, notStarted, newerFw}
            << inst + QStringList{"/updates/q5sc.rev"} << "nothing";
        QTest::newRow("newer program, verified installer started")
            << "newerpanel" << QStringList{"Y", "O"} << QStringList{newerPanel, exiting} << inst
            << "started";
        // The start hook returns false here, so after "could not be started" the check still reads
        // the scaler's revision, which shows version 162 and so the latest-firmware question.
        QTest::newRow("installer that will not start: the check goes on")
            << "nostart" << QStringList{"Y", "O", "O", "N"}
            << QStringList{newerPanel, exiting, notStarted, latestFw}
            << inst + QStringList{"/updates/q5sc.rev"} << "nothing";
        QTest::newRow("installer unsigned")
            << "instunsigned" << QStringList{"Y", "O"} << QStringList{newerPanel, notVerified}
            << inst << "nothing";
        // With the installer route gone, the server's not-found result becomes the box text, and
        // the signature is never asked for.
        QTest::newRow("installer download fails with its message")
            << "instmissing" << QStringList{"Y", "O"}
            << QStringList{newerPanel, "Web Page not found"}
            << QStringList{"/updates/ctlpanel.rev", "/updates/panel-2.0.0.run"} << "nothing";
        QTest::newRow("program revision missing")
            << "norev" << QStringList{"O"} << QStringList{"Web Page not found"}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("program revision garbage")
            << "garbage" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("installer name with a path")
            << "pathname" << QStringList{"O"} << QStringList{badRev}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        // The redirect is not followed: only the first request reaches the server, and the result
        // is the general error.
        QTest::newRow("redirect to another server")
            << "redirect" << QStringList{"O"} << QStringList{unknown}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        QTest::newRow("slow download aborted")
            << "slow" << QStringList{"O"} << QStringList{"Update aborted at user request"}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
        // A bootloader version of 100 raises the restart question before any server request;
        // declining it ends the check with no requests.
        QTest::newRow("old firmware, restart declined")
            << "oldno" << QStringList{"N"} << QStringList{restartQ} << QStringList{} << "nothing";
        // After the restart the scaler is identified, and the run then goes as in the
        // newer-firmware row.
        QTest::newRow("old firmware, restart, identified")
            << "oldyes" << QStringList{"Y", "Y", "N", "O"}
            << QStringList{restartQ, newerFw, "Program scaler ?", finished} << fw << "firmware";
        QTest::newRow("old firmware, no identification")
            << "oldnoid" << QStringList{"Y", "O"}
            << QStringList{restartQ, "Failed to read scaler type"} << QStringList{} << "nothing";
        // A firmware name with path parts is refused as the scaler type, yet the program's
        // revision is still checked and the check ends with "finished".
        QTest::newRow("scaler name not a plain name")
            << "badname" << QStringList{"O", "O"}
            << QStringList{"Failed to read scaler type", finished}
            << QStringList{"/updates/ctlpanel.rev"} << "nothing";
    }
    void check() {
        QFETCH(QString, scenario);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, requests);
        QFETCH(QString, outcome);

        // The prompter records every box and answers from its queue; the terminator only records
        // whether an exit was asked for.
        ScriptedPrompter prompter;
        RecordingTerminator terminator;
        AppContext ctx(prompter, terminator);
        QTemporaryDir folder;
        // The trailing slash lets the code build paths by appending names; downloads are expected
        // in the updates subfolder of this directory.
        ctx.state.ProgramFolder = folder.path() + QLatin1Char('/');
        // The program's own files beside the downloads' folder.
        const QByteArray database("the parameter database");
        // The database is written so the end of the test can prove that no download overwrote a
        // file of the program's own.
        QVERIFY(writeFile(folder.filePath(QStringLiteral("scaler2004.db")), database));
        const QString downloads = folder.filePath(QStringLiteral("updates"));
        q5sim::ScalerSim sim;
        q5sim::BlockFrames frames(sim);
        q5sim::BootLoader boot(sim, &frames);
        // Port 0 lets the system choose a free port, read back with tcpPort() for the link
        // settings.
        QVERIFY(sim.listenTcp(0));
        ctx.state.CurrentLink.CommsType = 0;
        ctx.state.CurrentLink.CommsEthAddress = QStringLiteral("127.0.0.1");
        ctx.state.CurrentLink.CommsEthPort = QString::number(sim.tcpPort());
        QVERIFY(ctx.link.OpenLink(0));
        FirmwareModule firmware(ctx);
        ctx.link.timings() = LinkTimings::patient();
        // Short identification waits keep the restart scenarios quick; the other scenarios never
        // wait for identification.
        ctx.link.timings().firmware.identListenMs = 150;
        boot.setIdentificationDelayMs(0);

        TestServer server;
        QVERIFY(server.start(m_cert, m_key));
        const QByteArray image("\x01\x02\x03 firmware image", 19);
        const QByteArray installer("#!/bin/sh\necho new panel\n");
        // By default the program revision announces 1.0.0, the same as programVersion, so no
        // program update is offered, while the firmware revision announces 200, newer than the
        // scaler.
        server.routes["/updates/ctlpanel.rev"] = {200, "Q5 revision 1\nversion=1.0.0\n"};
        server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=200\n"};
        server.routes["/updates/q5sc.q5"] = {200, image};
        // The signature covers the file name, the version and the contents, so changing any one of
        // them makes it fail.
        server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5sc.q5", "200", image)};
        server.routes["/updates/panel-2.0.0.run"] = {200, installer};
        server.routes["/updates/panel-2.0.0.run.sig"] = {
            200, signFile("panel-2.0.0.run", "2.0.0", installer)};
        // Shared by the scenarios that need a newer program offered: version 2.0.0 pointing at the
        // default installer.
        const Route newerPanel{200, "Q5 revision 1\nversion=2.0.0\nfile=panel-2.0.0.run\n"};

        // These hold the defaults that the settings receive below; starts is what the installer
        // hook returns.
        QString address = server.base();
        QString key = m_publicKey;
        bool starts = true;
        // Only one branch of this chain applies; the separate ifs after it add to a scenario
        // already set here, as with oldnoid, which also gets version 100 from the "old" branch.
        if (scenario == "noserver")
            address.clear();
        else if (scenario == "httpremote")
            address = QStringLiteral("http://192.0.2.10");
        else if (scenario == "samefw" || scenario == "nostart")
            server.routes["/updates/q5sc.rev"] = {200, "Q5 revision 1\nversion=162\n"};
        else if (scenario == "fwunsigned")
            server.routes.erase("/updates/q5sc.q5.sig");
        else if (scenario == "fwbadsig")
            server.routes["/updates/q5sc.q5.sig"] = {
                200, signFile("q5sc.q5", "200", image, "other.key")};
        else if (scenario == "nokey")
            key.clear();
        else if (scenario == "fwtruncated")
            server.routes["/updates/q5sc.q5"] = {200, image, {}, 4000};
        else if (scenario == "fwhuge")
            server.routes["/updates/q5sc.q5"] = {200, image, {}, 400'000'000};
        else if (scenario == "revhuge")
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\n" + QByteArray(20000, '#'), {}, -2};
        else if (scenario == "othermodel") {
            // Another model's genuine firmware with its genuine signature.
            const QByteArray hd("\x09 q5hd firmware image");
            server.routes["/updates/q5sc.q5"] = {200, hd};
            server.routes["/updates/q5sc.q5.sig"] = {200, signFile("q5hd.q5", "200", hd)};
        } else if (scenario == "downgrade") {
            // An old genuine installer, announced as newer than the running program.
            const QByteArray old("#!/bin/sh\necho old panel\n");
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=2.0.0\nfile=panel-0.9.0.run\n"};
            server.routes["/updates/panel-0.9.0.run"] = {200, old};
            server.routes["/updates/panel-0.9.0.run.sig"] = {
                200, signFile("panel-0.9.0.run", "0.9.0", old)};
        } else if (scenario == "dbname") {
            // The genuine installer and its signature, served under the database's name.
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=2.0.0\nfile=scaler2004.db\n"};
            // The installer's own signature is reused, so the file is genuine; only the name it
            // would be saved under is wrong.
            server.routes["/updates/scaler2004.db"] = {200, installer};
            server.routes["/updates/scaler2004.db.sig"] =
                server.routes["/updates/panel-2.0.0.run.sig"];
        } else if (scenario == "revname") {
            // A revision file as the "installer", and a local file of that name waiting.
            const QByteArray rev("Q5 revision 1\nversion=2.0.0\nfile=evil.rev\n");
            server.routes["/updates/ctlpanel.rev"] = {200, rev};
            server.routes["/updates/evil.rev"] = {200, rev};
            // A file of the announced name is put in the program folder, so a check that skipped
            // verification could find and start it.
            QVERIFY(writeFile(folder.filePath(QStringLiteral("evil.rev")),
                              "#!/bin/sh\necho unchecked\n"));
        } else if (scenario == "norev")
            server.routes.erase("/updates/ctlpanel.rev");
        else if (scenario == "garbage")
            server.routes["/updates/ctlpanel.rev"] = {200, "<html>moved</html>"};
        else if (scenario == "pathname")
            server.routes["/updates/ctlpanel.rev"] = {
                200, "Q5 revision 1\nversion=9.0.0\nfile=../../bin/evil\n"};
        else if (scenario == "redirect")
            server.routes["/updates/ctlpanel.rev"] = {
                302, "", "Location: https://localhost:1/updates/ctlpanel.rev\r\n"};
        else if (scenario == "slow")
            server.routes["/updates/ctlpanel.rev"] = {200, "", {}, 5000, true};
        else if (scenario.startsWith("old"))
            boot.setVersion(100);
        else if (scenario == "badname")
            boot.setFirmwareName("../../x");
        if (scenario == "oldnoid")
            boot.setIdentification(QByteArray());
        if (scenario == "newerpanel" || scenario == "nostart" || scenario == "swapped")
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
        // The file is replaced while the exit box is shown, which is after verification and before
        // the installer is started.
        if (scenario == "swapped")
            prompter.setWhileShown([&](const PromptRequest& r) {
                if (r.text.startsWith(QLatin1String("The application will now exit")))
                    QVERIFY(writeFile(downloads + QStringLiteral("/panel-2.0.0.run"),
                                      "#!/bin/sh\necho swapped\n"));
            });
        if (scenario == "nostart")
            starts = false;
        if (scenario == "instunsigned") {
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
            server.routes.erase("/updates/panel-2.0.0.run.sig");
        }
        if (scenario == "instmissing") {
            server.routes["/updates/ctlpanel.rev"] = newerPanel;
            server.routes.erase("/updates/panel-2.0.0.run");
        }
        {
            // The block ends the QSettings object before the check reads the same keys.
            QSettings s(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            s.setValue(QStringLiteral("SCALERControl/UpdateServer"), address);
            s.setValue(QStringLiteral("SCALERControl/UpdatePublicKey"), key);
        }

        UpdateClient client;
        // The test server's certificate is made by the test, so it is added as an extra CA for the
        // TLS connection to succeed.
        client.setExtraCaCertificates({m_cert.toPem()});
        client.setTransferTimeoutMs(5000);
        QStringList started;
        int programmed = 0;
        UpdateCheck::Hooks hooks;
        // Each path the check tries to start is recorded, and the result decides whether the start
        // succeeded.
        hooks.startInstaller = [&](const QString& path) {
            started << path;
            return starts;
        };
        hooks.programme = [&] { ++programmed; };
        UpdateCheck check(ctx, firmware, client, hooks);
        // Only a revision file above 1.0.0, such as newerPanel's 2.0.0, leads to the newer-program
        // question.
        check.programVersion = QStringLiteral("1.0.0");
        // All the answers are queued before run(), because the boxes are asked for inside it.
        for (const QString& a : answers)
            prompter.answer(a == "Y"   ? PromptAnswer::Yes
                            : a == "N" ? PromptAnswer::No
                                       : PromptAnswer::Ok);
        // The operator aborts the slow download once it is under way: as soon as its request has
        // reached the server (an abort before that would end a download that never began).
        if (scenario == "slow")
            server.onRequest = [&client](const QString&) {
                // The zero-delay timer defers the abort until the server's request handler has
                // returned.
                QTimer::singleShot(0, &client, [&client] { client.abort(); });
            };
        RecordingView view;
        // run() returns only once the check is over, so everything after this line reads its final
        // state.
        check.run(&view);

        QStringList texts;
        for (const PromptRequest& r : prompter.asked())
            texts << r.text;
        QCOMPARE(texts, boxes);
        // Nothing was recorded as unexpected by the prompter, on top of the exact list of boxes
        // above.
        QVERIFY(prompter.unexpected().isEmpty());
        QCOMPARE(server.requested, requests);

        const QString fwFile = downloads + QStringLiteral("/q5sc.q5");
        const QString instFile = downloads + QStringLiteral("/panel-2.0.0.run");
        // Nothing unverified is left in the downloads' folder, under any name, and the program's
        // own files are as they were.
        const QStringList kept =
            QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(readFile(folder.filePath(QStringLiteral("scaler2004.db"))), database);
        // A started installer must be the one in the downloads folder, with an exit asked for and
        // the scaler link closed first; the verified installer is the only file kept.
        if (outcome == "started") {
            QCOMPARE(started, QStringList{instFile});
            QVERIFY(terminator.requested());
            QVERIFY(!ctx.link.IsOpen());
            QCOMPARE(kept, QStringList{"panel-2.0.0.run"});
        } else {
            QVERIFY(!terminator.requested());
            // In nostart the hook was called with the installer and returned false, so started is
            // not empty there.
            if (scenario != "nostart")
                QVERIFY(started.isEmpty());
        }
        // A firmware outcome keeps only the image, byte for byte, points FirmwarePath at the
        // downloads folder and turns the programme button on; the programme hook ran once only
        // when the second answer was Y.
        if (outcome == "firmware" || outcome == "programmed") {
            QFile f(fwFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), image);
            QCOMPARE(ctx.state.Settings.FirmwarePath, downloads);
            QVERIFY(view.programme);
            QCOMPARE(programmed, outcome == "programmed" ? 1 : 0);
            QCOMPARE(kept, QStringList{"q5sc.q5"});
        } else if (outcome == "nothing") {
            QVERIFY(!QFile::exists(fwFile));
            QCOMPARE(ctx.state.Settings.FirmwarePath, QString());
            QCOMPARE(programmed, 0);
            // The nostart installer passed verification before it failed to start, so the files
            // kept are not checked for that scenario.
            if (scenario != "nostart")
                QCOMPARE(kept, QStringList{});
        }
    }

    // Tools > "&Firmware Update" shows the window with the menus and the status poll off until it
    // closes; Check Update there and Help > "Check for &updates" run the check (no server set
    // here: the check says it could not reach one).
    void menus() {
        {
            // With no server set, each check ends at its first box, so two Ok answers cover both
            // runs.
            QSettings st(QStringLiteral("OMBRA2"), QStringLiteral("OMBRA2"));
            st.setValue(QStringLiteral("SCALERControl/UpdateServer"), QString());
        }
        MainWindowRig f;
        QVERIFY(f.connectSim());
        q5sim::BlockFrames frames(f.sim);
        q5sim::BootLoader boot(f.sim, &frames);
        // The returned object gives access to the firmware window once it is loaded.
        TransfersInstall* install = installTransfers(*f.win, f.ctx);
        // The poll is started so that its stop while the window is shown, and its restart
        // afterwards, can both be seen.
        f.win->tmr_readvariablesettings()->start();
        bool menusOff = false, timerOff = false, shown = false;
        f.prompter.answer(PromptAnswer::Ok);
        // The zero-delay timer fires while the trigger below is still running with the window
        // shown; the trigger returns only after the exit menu closes it.
        QTimer::singleShot(0, [&] {
            frm_programme* w = install->loadedProgrammeWindow();
            shown = w && w->isVisible();
            menusOff = !f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled();
            timerOff = !f.win->tmr_readvariablesettings()->isActive();
            if (!w)
                return;
            // The click runs the check and uses the first Ok; the exit then closes the window,
            // which lets the trigger at the menu return.
            QTest::mouseClick(w->cmd_checkupdate, Qt::LeftButton);
            w->mnu_programme_exit->trigger();
        });
        f.win->menuItem(QStringLiteral("mnu_tools_program"))->trigger();
        QVERIFY(shown);
        QVERIFY(menusOff);
        QVERIFY(timerOff);
        // Once the window is closed, the Tools menu is enabled again and the poll restarted.
        QVERIFY(f.win->menuItem(QStringLiteral("mnu_tools"))->isEnabled());
        QVERIFY(f.win->tmr_readvariablesettings()->isActive());
        // The window is unloaded only after its close, so this waits for it.
        QTRY_VERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));

        // The Help menu's check uses the second Ok; its box has the title "Update", checked below.
        f.prompter.answer(PromptAnswer::Ok);
        f.win->menuItem(QStringLiteral("mnu_help_updates"))->trigger();
        QStringList texts;
        for (const PromptRequest& r : f.prompter.asked())
            texts << r.text;
        QCOMPARE(texts,
                 QStringList({"Could not access the internet", "Could not access the internet"}));
        QCOMPARE(f.prompter.asked().at(1).title, QStringLiteral("Update"));
        QVERIFY(f.prompter.unexpected().isEmpty());

        // The main window's close box during an upload asks about the upload and closes nothing.
        // (The check above loaded the firmware window hidden; it is unloaded first.)
        install->loadedProgrammeWindow()->close();
        // Unloading takes effect later, so this waits before the firmware window is opened again.
        QTRY_VERIFY(!f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme")));
        f.prompter.clear();
        QTemporaryDir fwDir;
        // An image of 32 × 40 = 1280 bytes, whose length the bootloader is given next, so the
        // upload runs to completion.
        QFile image(fwDir.filePath(QStringLiteral("Q5SC.q5")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(32 * 40, '\x5A'));
        image.close();
        boot.setImageLength(32 * 40);
        f.ctx.state.Settings.FirmwarePath = fwDir.path();
        f.ctx.link.timings().firmware.idListenMs = 150;
        boot.setIdentificationDelayMs(0);
        // Answers the question the close box asks during an upload; No keeps everything open.
        f.prompter.answer(PromptAnswer::No); // "Are you Sure ?" after the main close box
        bool mainStayed = false;
        // Each command is checked, but only the moment the fifth block arrives triggers the close
        // attempt, when the upload is surely under way.
        QObject::connect(&f.sim, &q5sim::ScalerSim::commandReceived, f.win.get(), [&] {
            if (boot.blocksReceived() != 5)
                return;
            // Deferred out of the simulator's signal, so the close box is handled from the event
            // loop.
            QTimer::singleShot(0, f.win.get(), [&] {
                f.win->close();
                // True only if the close left the main window visible and the firmware window
                // still loaded.
                mainStayed =
                    f.win->isVisible() && f.ctx.forms.IsFormLoaded(QStringLiteral("frm_programme"));
            });
        });
        f.win->show();
        const auto programAndExit = failsFast([&] {
            frm_programme* w = install->loadedProgrammeWindow();
            QVERIFY(w);
            QTest::mouseClick(w->cmd_programme_prog, Qt::LeftButton);
            w->mnu_programme_exit->trigger();
        });
        // Runs once the window's loop is going inside the trigger below, clicking Program and then
        // Exit.
        QTimer::singleShot(0, programAndExit);
        f.win->menuItem(QStringLiteral("mnu_tools_program"))->trigger();
        QVERIFY(mainStayed);
        // The upload finished despite the close attempt, and the only box shown was the "Warning"
        // one.
        QVERIFY(boot.completed());
        QCOMPARE(f.prompter.asked().size(), size_t(1));
        QCOMPARE(f.prompter.asked().front().title, QStringLiteral("Warning"));
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
