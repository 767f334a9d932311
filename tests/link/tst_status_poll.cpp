// The status poll without the window: the scaler's answers to one tick's reads, written out, and
// what they decode to, with the reads the poll made in their order; and what a scaler type code
// says about SDI.
#include "status_poll.h"

#include <QMap>
#include <QTest>

namespace {

// The decoded status as one line of text, absent values left out.
QString describe(const ScalerStatus& s) {
    QStringList parts;
    if (s.frequency)
        parts << QStringLiteral("frequency ") + *s.frequency;
    if (s.lines)
        parts << QStringLiteral("lines %1").arg(*s.lines);
    if (s.filmMode)
        parts << QStringLiteral("film mode %1").arg(*s.filmMode);
    if (s.hours)
        parts << QStringLiteral("hours %1").arg(*s.hours);
    if (s.temperature)
        parts << QStringLiteral("temperature %1").arg(*s.temperature);
    if (s.fanSpeed)
        parts << QStringLiteral("fan %1").arg(*s.fanSpeed);
    if (s.firmwareDate)
        parts << QStringLiteral("date ") + *s.firmwareDate;
    parts << QStringLiteral("failures %1").arg(s.failures);
    return parts.join(QStringLiteral(", "));
}

using Answers = QMap<int, QByteArray>; // a data type not listed: its read fails

// Every read answered: 136 = 0xF0F0F0, 137 = 625, 227 = 1, 215 = 1234, 205 = 0x13012A,
// 206 = 0x120BB8, 213 = 7, 212 = 3, 211 = 5.
Answers everyAnswer() {
    return {{136, "F800088F0F0F0D8\r"}, {137, "F8000890002717C\r"}, {227, "F8000E300000164\r"},
            {215, "F8000D70004D22D\r"}, {205, "F8000CD13012A8B\r"}, {206, "F8000CE120BB823\r"},
            {213, "F8000D50000075C\r"}, {212, "F8000D400000357\r"}, {211, "F8000D300000558\r"}};
}

} // namespace

Q_DECLARE_METATYPE(ScalerKind)

class TestStatusPoll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersDecode_data();
    void answersDecode();
    void scalerTypeCodes_data();
    void scalerTypeCodes();
};

void TestStatusPoll::answersDecode_data() {
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<QString>("status");
    const QList<int> all{136, 137, 227, 215, 205, 206, 213, 212, 211};

    // The frequency shows its first six digits; the temperature is the value field's last two
    // hex digits, the fan speed its last four.
    QTest::newRow("every read answered")
        << everyAnswer() << all
        << QStringLiteral("frequency 157903, lines 625, film mode 1, hours 1234, temperature 42, "
                          "fan 3000, date 7-3-5, failures 0");
    QTest::newRow("the scaler silent")
        << Answers{} << QList<int>{136, 215, 213} << QStringLiteral("failures 3");

    Answers a = everyAnswer();
    a.remove(215);
    QTest::newRow("a group's first read fails")
        << a << QList<int>{136, 137, 227, 215, 213, 212, 211}
        << QStringLiteral("frequency 157903, lines 625, film mode 1, date 7-3-5, failures 1");

    a = everyAnswer();
    a.remove(137);
    a.remove(212);
    QTest::newRow("later reads fail")
        << a << all
        << QStringLiteral("frequency 157903, film mode 1, hours 1234, temperature 42, fan 3000, "
                          "date 7-5, failures 0");

    // Answered but not usable: a wrong checksum, a refusal, nothing (an exchange refused as
    // busy). The group goes on.
    a = everyAnswer();
    a[136] = "F800088F0F0F0D9\r";
    a[215] = "F0000D7000000D7\r";
    a[213] = QByteArray();
    QTest::newRow("unusable answers")
        << a << all
        << QStringLiteral("lines 625, film mode 1, temperature 42, fan 3000, date -3-5, "
                          "failures 0");

    // A sign inside the temperature's or the fan's digits (the checksum counts it as 0) makes
    // the field no number: it shows 0, never a negative reading.
    a = everyAnswer();
    a[205] = "F8000CD1301-A6B\r";
    a[206] = "F8000CE12-0B818\r";
    QTest::newRow("a sign among the digits")
        << a << all
        << QStringLiteral("frequency 157903, lines 625, film mode 1, hours 1234, date 7-3-5, "
                          "failures 0");

    // The date is shown only once its year is usable.
    a = everyAnswer();
    a[211] = "F8000D300000559\r";
    QTest::newRow("year unusable")
        << a << all
        << QStringLiteral("frequency 157903, lines 625, film mode 1, hours 1234, temperature 42, "
                          "fan 3000, failures 0");

    a = everyAnswer();
    a[136] = "F800088003D76BB\r";
    a[205] = "F8000CD00002A77\r";
    a[206] = "F8000CE000BB811\r";
    a[227] = "F8000E300000063\r";
    a[213] = "F8000D500000E63\r";
    a[212] = "F8000D400000C60\r";
    a[211] = "F8000D300001A6D\r";
    QTest::newRow("short values")
        << a << all
        << QStringLiteral("frequency 15734, lines 625, film mode 0, hours 1234, temperature 42, "
                          "fan 3000, date 14-12-26, failures 0");
}

void TestStatusPoll::answersDecode() {
    QFETCH(Answers, answers);
    QFETCH(QList<int>, reads);
    QFETCH(QString, status);
    QList<int> made;
    const StatusPoll::Read read = [&](int dataType) -> std::optional<QByteArray> {
        made << dataType;
        if (!answers.contains(dataType))
            return std::nullopt;
        return answers.value(dataType);
    };
    StatusPoll poll;
    for (int g = 0; g < StatusPoll::GroupCount; ++g)
        poll.readGroup(g, read);
    QCOMPARE(made, reads);
    QCOMPARE(describe(poll.status()), status);
    QCOMPARE(poll.status().scalerGone(), status == QStringLiteral("failures 3"));
}

void TestStatusPoll::scalerTypeCodes_data() {
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<ScalerKind>("kind");
    QTest::newRow("SDI scalers") << QList<int>{2, 5, 7, 14} << ScalerKind::Sdi;
    QTest::newRow("scalers without SDI") << QList<int>{1, 3, 6, 9, 13} << ScalerKind::WithoutSdi;
    QTest::newRow("any other code")
        << QList<int>{0, 4, 8, 10, 11, 12, 15, 255, -2} << ScalerKind::Either;
}

void TestStatusPoll::scalerTypeCodes() {
    QFETCH(QList<int>, codes);
    QFETCH(ScalerKind, kind);
    for (int code : codes)
        QVERIFY2(scalerKind(code) == kind, qPrintable(QString::number(code)));
}

QTEST_GUILESS_MAIN(TestStatusPoll)
#include "tst_status_poll.moc"
