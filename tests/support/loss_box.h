#pragma once
// The box that tells the operator the scaler is lost in a transfer: titled "Communications", its
// four lines say that the scaler is off-line, why, where the transfer stopped, and what to do.

#include "prompter.h"

#include <QString>
#include <QStringList>
#include <QTest>

// The second line's two reasons of the panel's own.
inline const QString kStoppedAnswering = QStringLiteral("The scaler stopped answering.");
inline const QString kAnswersDamaged =
    QStringLiteral("The scaler's answers arrive damaged: check the link's settings (Tools > "
                   "Communications > Communications Port) and the cable.");
// The advice of every transfer but the firmware upload.
inline const QString kBringOnline =
    QStringLiteral("Check the connection, then choose Tools > Bring scaler online.");

// Whether `box` is the loss box with these lines; a difference fails the test where it stands.
// An empty `why` is not compared: it is the link's own words for how the connection ended.
//   QVERIFY(lossBoxSays(rig.prompter.asked().back(), kStoppedAnswering, "Reading settings: ..."));
inline bool lossBoxSays(const PromptRequest& box, const QString& why, const QString& where,
                        const QString& advice = kBringOnline) {
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    const auto same = [](const auto& actual, const auto& expected, const char* what) {
        return QTest::qCompare(actual, expected, what, "expected", __FILE__, __LINE__);
    };
    return same(box.title, QStringLiteral("Communications"), "title") &&
           same(lines.size(), qsizetype(4), "lines") &&
           same(lines[0], QStringLiteral("Scaler OFF-Line"), "first line") &&
           (why.isEmpty() || same(lines[1], why, "why")) && same(lines[2], where, "where") &&
           same(lines[3], advice, "advice");
}
