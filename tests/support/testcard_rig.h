#pragma once
// The test-card module on a panel context linked to a simulator that keeps block frames, with the
// progress window loaded: what the test-card transfer and read-back tests drive.

#include "HiResPerc.h"
#include "frm_progress.h"
#include "sim_link.h"
#include "testcard_module.h"

#include <QLabel>
#include <QTest>

struct TestcardRig {
    SimRig rig;
    TestcardModule module{rig.ctx};
    frm_progress progress{rig.ctx.state};

    TestcardRig() {
        QVERIFY(rig.openLink());
        progress.Load();
    }
    QString path(const QString& name) const { return rig.dir.filePath(name); }
    // The progress window's step text and bar.
    QString text() { return progress.lbl_imgstate()->text(); }
    int bar() { return progress.progress_image()->Value(); }

    // Chooses the picture and programs it as card `card`; `saveAs` empty = no ".tc" copy.
    void program(const QString& picture, int card, const QString& saveAs) {
        QVERIFY(module.Image_GetBitmapProp(picture));
        module.TestcardNumber = card;
        module.ImageTitle = QStringLiteral("TEST CARD");
        if (saveAs.isEmpty()) {
            rig.prompter.answer(PromptAnswer::No);
        } else {
            rig.prompter.answer(PromptAnswer::Yes);
            rig.prompter.answerSaveFile(saveAs);
        }
        QString name = picture;
        module.Image_ConvertandCompress(name, &progress);
    }
    // Sets ImageAbort when the simulator is asked for block `block` of a card.
    void abortAtBlock(int block) {
        QObject::connect(&rig.sim, &q5sim::ScalerSim::commandReceived, &progress,
                         [this, block](const QByteArray& c) {
                             if (c.size() == 9 && c.startsWith("\x53\x07\xA2") &&
                                 quint8(c[6]) + 256 * quint8(c[7]) == block)
                                 rig.ctx.state.ImageAbort = true;
                         });
    }
};
