// The resolution table into the simulator and back, its page bytes, and the refusals.
#include "HiResPerc.h"
#include "block_frames.h"
#include "brief_deadlines.h"
#include "frm_progress.h"
#include "resolution_transfer.h"
#include "sim_frames.h"
#include "sim_link.h"
#include "test_records.h"

#include <QLabel>
#include <QTest>

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

ResolutionArrayType sampleTable() {
    ResolutionArrayType t(1);
    t.push_back(vga());
    ResolutionRecord hd = vga();
    hd.Name = QStringLiteral("1920 x 1080i 30Hz______U");
    hd.Flags = QStringLiteral("RCI");
    hd.HFreq = 67500; // above 65535: three bytes
    hd.Sync = QStringLiteral("PN");
    hd.HTotal = 2200;
    hd.VTotal = 1125;
    hd.HWidth = 1920;
    hd.VHeight = 540;
    t.push_back(hd);
    ResolutionRecord odd = vga();
    odd.Name = QStringLiteral("  spaced name longer than 24  "); // cut to 24
    odd.Flags = QStringLiteral("YUr");
    odd.Sync = QStringLiteral("NP");
    odd.HPos = 32767;
    t.push_back(odd);
    return t;
}

// The table in hand before a read: other entries than the scaler's.
ResolutionArrayType heldTable() {
    return {ResolutionRecord{},
            entry("720x576", 720, 576, 31250, 864, 625, 64, 5, 68, 39, "NN", "RC"),
            entry("800x600", 800, 600, 37879, 1056, 628, 128, 4, 88, 23, "PP")};
}

} // namespace

class TestResolutionTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageBytes();
    void flagsAndRounding_data();
    void flagsAndRounding();
    void programmedTableReadsBackEqual();
    void fullTableReadsBackWhole();
    void emptyTableSendsStartFrameOnly();
    void refusedBeforeStartFrame_data();
    void refusedBeforeStartFrame();
    void silentScaler();
    void abortBetweenPages();
    void readRefusedOrMalformedCount_data();
    void readRefusedOrMalformedCount();
    void failedReadLeavesTheTable_data();
    void failedReadLeavesTheTable();
    void largeValuesFromTheScaler();
};

void TestResolutionTransfer::pageBytes() {
    SimRig rig;
    QVERIFY(rig.openLink());
    rig.ctx.state.ResolutionArray = {ResolutionRecord{}, vga()};
    frm_progress progress(rig.ctx.state);
    progress.Load();
    QVERIFY(Resolution_Program(rig.ctx, &progress));
    const QList<QByteArray> cmds = rig.sim.commands();
    QCOMPARE(cmds.size(), 3);
    QCOMPARE(cmds[0].toHex(' '), hex("530324043F").toHex(' '));
    QCOMPARE(cmds[1].toHex(' '), (hex("5327220100000000") + "640x480" + QByteArray(17, ' ') +
                                  hex("01ED7A000D020300") + hex("3F"))
                                     .toHex(' '));
    QCOMPARE(cmds[2].toHex(' '),
             (hex("5327220100000100") + hex("000020036000020080 02E001300021 00") +
              QByteArray(16, '\0') + hex("3F"))
                 .toHex(' '));
    QCOMPARE(progress.progress_image()->max(), 2);
    QCOMPARE(progress.progress_image()->Value(), 2);
    QCOMPARE(progress.lbl_imgstate()->text(), QStringLiteral("Programming Unit ..."));
}

void TestResolutionTransfer::flagsAndRounding_data() {
    QTest::addColumn<QString>("flags");
    QTest::addColumn<double>("hfreq");
    QTest::addColumn<int>("flagsByte");
    QTest::addColumn<QByteArray>("hz");
    QTest::addColumn<int>("mode");
    QTest::newRow("R, 31468.75 up") << "R" << 31468.75 << 1 << hex("ED7A00") << 0;
    QTest::newRow("half to even") << "R" << 31468.5 << 1 << hex("EC7A00") << 0;
    QTest::newRow("RC sets mode 5") << "RC" << 15625.0 << 5 << hex("093D00") << 5;
    QTest::newRow("lower case sets nothing") << "r" << 0.0 << 0 << hex("000000") << 0;
    QTest::newRow("all letters, 16777215 Hz") << "UICYR" << 16777215.0 << 31 << hex("FFFFFF") << 5;
}

void TestResolutionTransfer::flagsAndRounding() {
    QFETCH(QString, flags);
    QFETCH(double, hfreq);
    QFETCH(int, flagsByte);
    QFETCH(QByteArray, hz);
    QFETCH(int, mode);
    ResolutionRecord e = vga();
    e.Flags = flags;
    e.HFreq = hfreq;
    const QByteArray p0 = ResolutionTransfer::page0(e);
    QCOMPARE(int(quint8(p0.at(24))), flagsByte);
    QCOMPARE(p0.mid(25, 3).toHex(), hz.toHex());
    QCOMPARE(int(ResolutionTransfer::page1(e).at(1)), mode);
}

void TestResolutionTransfer::programmedTableReadsBackEqual() {
    SimRig rig;
    QVERIFY(rig.openLink());
    const ResolutionArrayType original = sampleTable();
    rig.ctx.state.ResolutionArray = original;
    frm_progress progress(rig.ctx.state);
    progress.Load();
    QVERIFY(Resolution_Program(rig.ctx, &progress));
    QCOMPARE(rig.ctx.state.ResolutionArray[2].Mode, int16_t(5));
    QCOMPARE(rig.ctx.state.ResolutionArray[1].Mode, int16_t(0));
    QCOMPARE(rig.sim.value(216, 0), 3);

    rig.ctx.state.ResolutionArray = ResolutionArrayType(1);
    QVERIFY(Resolution_Read(rig.ctx, &progress));
    QCOMPARE(progress.progress_image()->max(), 3);
    QCOMPARE(progress.lbl_imgstate()->text(), QStringLiteral("Reading Resolution Data ..."));
    const ResolutionArrayType& back = rig.ctx.state.ResolutionArray;
    QCOMPARE(back.size(), size_t(4));
    // Not carried: Mode, INumber, VFreq. Names lose their outer blanks and are cut to 24; flags
    // come back in the order R, Y, C, I, U from the letters that set bits; HFreq in whole hertz.
    const ResolutionRecord expected[3] = {
        entry("640x480", 640, 480, 31469, 800, 525, 96, 2, 48, 33, "NN", "R"),
        entry("1920 x 1080i 30Hz______U", 1920, 540, 67500, 2200, 1125, 96, 2, 48, 33, "PN", "RCI"),
        entry("spaced name longer tha", 640, 480, 31469, 800, 525, 96, 2, 32767, 33, "NP", "YU"),
    };
    for (size_t i = 1; i < 4; ++i) {
        QCOMPARE(back[i].Name, expected[i - 1].Name);
        QCOMPARE(back[i].Flags, expected[i - 1].Flags);
        QVERIFY2(back[i] == expected[i - 1], qPrintable(QStringLiteral("entry %1").arg(i)));
    }
}

// The count read back is one byte: the largest table it can carry programs and reads back whole.
void TestResolutionTransfer::fullTableReadsBackWhole() {
    SimRig rig;
    QVERIFY(rig.openLink());
    ResolutionArrayType t(1);
    for (int i = 1; i <= 255; ++i) {
        ResolutionRecord e = vga();
        e.Name = QStringLiteral("mode %1").arg(i);
        t.push_back(e);
    }
    rig.ctx.state.ResolutionArray = t;
    QVERIFY(Resolution_Program(rig.ctx, nullptr));
    QCOMPARE(rig.blockWrites().size(), 510);
    rig.ctx.state.ResolutionArray = ResolutionArrayType(1);
    QVERIFY(Resolution_Read(rig.ctx, nullptr));
    QCOMPARE(rig.ctx.state.ResolutionArray.size(), size_t(256));
    QCOMPARE(rig.ctx.state.ResolutionArray[255].Name, QString("mode 255"));
    QCOMPARE(rig.ctx.state.ResolutionArray[255].HTotal, int16_t(800));
}

void TestResolutionTransfer::emptyTableSendsStartFrameOnly() {
    SimRig rig;
    QVERIFY(rig.openLink());
    frm_progress progress(rig.ctx.state);
    progress.Load();
    QVERIFY(Resolution_Program(rig.ctx, &progress));
    QCOMPARE(rig.sim.commands(), QList<QByteArray>{hex("530324043F")});
    QCOMPARE(progress.progress_image()->text(), QStringLiteral("100%"));

    // A count of 0 leaves entry 0 alone.
    rig.ctx.state.ResolutionArray = sampleTable();
    QVERIFY(Resolution_Read(rig.ctx, &progress));
    QCOMPARE(rig.ctx.state.ResolutionArray.size(), size_t(1));
}

void TestResolutionTransfer::refusedBeforeStartFrame_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("reason");
    QTest::newRow("negative HSync") << 0 << "HSync is negative";
    QTest::newRow("HFreq beyond 24 bits") << 1 << "HFreq";
    QTest::newRow("sync not one of the four") << 2 << "Sync";
    QTest::newRow("256 entries") << 3 << "at most 255";
    QTest::newRow("name not one byte per character") << 4 << "name";
}

void TestResolutionTransfer::refusedBeforeStartFrame() {
    QFETCH(int, field);
    QFETCH(QString, reason);
    SimRig rig;
    QVERIFY(rig.openLink());
    ResolutionArrayType t = sampleTable();
    switch (field) {
    case 0:
        t[2].HSync = -8;
        break;
    case 1:
        t[2].HFreq = 16777215.5; // rounds to 16777216
        break;
    case 2:
        t[2].Sync = QString();
        break;
    case 3:
        t.resize(257, vga()); // entries 1 to 256
        break;
    case 4:
        t[2].Name = QStringLiteral("\u20ac mode");
        break;
    }
    rig.ctx.state.ResolutionArray = t;
    rig.prompter.answer(PromptAnswer::Ok);
    QVERIFY(!Resolution_Program(rig.ctx, nullptr));
    QVERIFY(rig.sim.commands().isEmpty()); // not even the start frame
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].title, QStringLiteral("Video Mode Generator"));
    QVERIFY2(rig.prompter.asked()[0].text.contains(reason),
             qPrintable(rig.prompter.asked()[0].text));
    QCOMPARE(rig.ctx.state.ResolutionArray[1].Mode, int16_t(0)); // nothing reached
}

void TestResolutionTransfer::silentScaler() {
    SimRig rig;
    QVERIFY(rig.openLink());
    rig.ctx.state.ResolutionArray = sampleTable();
    // No acknowledgement of the start frame.
    rig.sim.setFault(q5sim::Fault::Silent, 1);
    rig.ctx.link.timings().resolutionStartMs = 100;
    rig.prompter.answer(PromptAnswer::Ok);
    QVERIFY(!Resolution_Program(rig.ctx, nullptr));
    QCOMPARE(rig.prompter.asked().back().text, QStringLiteral("Can't Communicate with scaler"));
    QCOMPARE(rig.blockWrites().size(), 0);
    // The second page write goes unacknowledged: the rest is not sent.
    rig.sim.clearCommands();
    rig.sim.setFault(q5sim::Fault::None);
    // The start frame and page 0 are acknowledged, page 1 (the third exchange) is not.
    const BriefDeadlines deadlines(rig.ctx.link, {3}, &LinkTimings::resolutionPageAckMs, 100);
    rig.prompter.answer(PromptAnswer::Ok);
    rig.sim.setHandler('S', [&](const QByteArray& in) {
        q5sim::ScalerSim::Handled h = rig.blocks.handle(in);
        if (h.consumed == 41 && in.at(6) == 1) // page 1 of any entry
            h.answer.clear();
        return h;
    });
    QVERIFY(!Resolution_Program(rig.ctx, nullptr));
    QCOMPARE(rig.prompter.asked().back().text, QStringLiteral("No Ack Received !"));
    QCOMPARE(rig.prompter.asked().back().title, QStringLiteral("Video Mode Generator"));
    QCOMPARE(rig.blockWrites().size(), 2);
}

void TestResolutionTransfer::abortBetweenPages() {
    SimRig rig;
    QVERIFY(rig.openLink());
    rig.ctx.state.ResolutionArray = sampleTable();
    QObject::connect(&rig.sim, &q5sim::ScalerSim::commandReceived, &rig.sim, [&] {
        if (rig.blockWrites().size() == 1)
            rig.ctx.state.AbortRequested = true;
    });
    QVERIFY(!Resolution_Program(rig.ctx, nullptr));
    QCOMPARE(rig.sim.commands().size(), 2); // the start frame and page 0 of entry 1
    QVERIFY(rig.prompter.asked().empty());
}

void TestResolutionTransfer::readRefusedOrMalformedCount_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("refusal") << QByteArray("F0000D8000000B1\r");
    QTest::newRow("short") << QByteArray("F1\r");
    QTest::newRow("not hex") << QByteArray("F8000D80000ZZ2F\r");
}

void TestResolutionTransfer::readRefusedOrMalformedCount() {
    QFETCH(QByteArray, answer);
    SimRig rig;
    QVERIFY(rig.openLink());
    answerFrames(rig.sim, [&](const QByteArray&) { return answer; });
    rig.ctx.state.ResolutionArray = sampleTable();
    QVERIFY(!Resolution_Read(rig.ctx, nullptr));
    QVERIFY(rig.ctx.state.ResolutionArray == sampleTable());
    QVERIFY(rig.prompter.asked().empty());
}

void TestResolutionTransfer::failedReadLeavesTheTable_data() {
    // The scaler holds three entries; `from` counts its page reads from 0 (entry 1 page 0, entry
    // 1 page 1, entry 2 page 0, ...). "silent": no answer from that read on; "short": that answer
    // one byte too short for the positions read; "abort": Abort pressed as that read goes out.
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("fault");
    QTest::newRow("count answered, no entry answered") << 0 << "silent";
    QTest::newRow("entry 2 page 0 unanswered") << 2 << "silent";
    QTest::newRow("entry 2 page 0 too short") << 2 << "short";
    QTest::newRow("entry 1 page 1 unanswered") << 1 << "silent";
    QTest::newRow("last page too short") << 5 << "short";
    QTest::newRow("abort between the pages of entry 2") << 2 << "abort";
}

// A read that does not come to its end replaces nothing: the table in hand stays as it was, and
// the read stops at the page that failed.
void TestResolutionTransfer::failedReadLeavesTheTable() {
    QFETCH(int, from);
    QFETCH(QString, fault);
    SimRig rig;
    QVERIFY(rig.openLink());
    rig.ctx.state.ResolutionArray = sampleTable();
    QVERIFY(Resolution_Program(rig.ctx, nullptr));
    rig.ctx.state.ResolutionArray = heldTable();
    rig.sim.clearCommands();
    // A short deadline for the read that goes unanswered only: it is set as the read before it
    // is answered.
    const bool silent = fault == QStringLiteral("silent");
    if (silent && from == 0)
        rig.ctx.link.timings().resolutionPageReadMs = 100;
    auto reads = std::make_shared<int>(0);
    rig.sim.setHandler('S', [&rig, from, fault, silent, reads](const QByteArray& in) {
        q5sim::ScalerSim::Handled h = rig.blocks.handle(in);
        if (h.consumed != 9)
            return h;
        const int at = (*reads)++;
        if (silent && at == from - 1)
            rig.ctx.link.timings().resolutionPageReadMs = 100;
        if (silent && at >= from) {
            h.answer.clear();
        } else if (fault == QStringLiteral("short") && at == from) {
            // A whole frame by its count, one byte short of the positions read.
            h.answer = h.answer.left(at % 2 == 0 ? 38 : 23);
            h.answer[1] = char(h.answer.size() - 2);
        } else if (fault == QStringLiteral("abort") && at == from) {
            rig.ctx.state.AbortRequested = true;
        }
        return h;
    });
    const bool aborted = fault == QStringLiteral("abort");
    if (!aborted)
        rig.prompter.answer(PromptAnswer::Ok);

    QVERIFY(!Resolution_Read(rig.ctx, nullptr));
    const ResolutionArrayType& t = rig.ctx.state.ResolutionArray;
    QCOMPARE(t.size(), size_t(3));
    QCOMPARE(t[1].Name, QStringLiteral("720x576"));
    QCOMPARE(t[1].HTotal, int16_t(864));
    QCOMPARE(t[2].Name, QStringLiteral("800x600"));
    QCOMPARE(t[2].VPos, int16_t(23));
    QVERIFY(t == heldTable());
    // The count, then the page reads up to the one that failed.
    QCOMPARE(rig.sim.commands().size(), 1 + from + 1);
    // A missing page (page 1 as page 0) is told, and ends a whole transfer's later steps.
    QVERIFY(rig.ctx.state.AbortRequested);
    QVERIFY(rig.prompter.allAnswered());
    QCOMPARE(rig.prompter.asked().size(), size_t(aborted ? 0 : 1));
    if (!aborted) {
        const PromptRequest& box = rig.prompter.asked()[0];
        QCOMPARE(box.title, QStringLiteral("Q5 Control Panel"));
        QCOMPARE(
            box.text,
            QStringLiteral("Problem reading resolution information from scaler, please try again"));
        QCOMPARE(box.icon, PromptIcon::Warning);
    }
}

void TestResolutionTransfer::largeValuesFromTheScaler() {
    // A 16-bit field from the scaler above 32767 does not fit the record: the page is read as a
    // damaged answer, the table in hand stays, the read's own box says it failed once the scaler
    // is found still answering, and the log names the value.
    SimRig rig;
    QVERIFY(rig.openLink());
    rig.ctx.state.ResolutionArray = {ResolutionRecord{}, vga()};
    QVERIFY(Resolution_Program(rig.ctx, nullptr));
    rig.sim.setHandler('S', [&rig](const QByteArray& in) {
        q5sim::ScalerSim::Handled h = rig.blocks.handle(in);
        if (h.consumed == 9 && in.at(6) == 1) {
            h.answer[10] = char(0x10); // HTotal = 0x9010 = 36880
            h.answer[11] = char(0x90);
        }
        return h;
    });
    ResolutionRecord held = vga();
    held.Name = QStringLiteral("held");
    rig.ctx.state.ResolutionArray = {ResolutionRecord{}, held};
    rig.prompter.answer(PromptAnswer::Ok);
    QVERIFY(!Resolution_Read(rig.ctx, nullptr));
    QCOMPARE(rig.ctx.state.ResolutionArray.size(), size_t(2));
    QVERIFY(rig.ctx.state.ResolutionArray[1] == held);
    QCOMPARE(rig.prompter.asked().size(), size_t(1));
    QCOMPARE(
        rig.prompter.asked()[0].text,
        QStringLiteral("Problem reading resolution information from scaler, please try again"));
    QVERIFY(!rig.ctx.link.wasLost());
    QFile log(rig.dir.filePath(QStringLiteral("error.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Resolution entry 1, page 1: the value 36880 is refused: HTotal "
                                   "of resolution entry 1 does not fit its 16-bit field; the "
                                   "resolution table is not read"));
}

QTEST_MAIN(TestResolutionTransfer)
#include "tst_resolution_transfer.moc"
