#include "property_bag.h"

#include <QTest>

class TestPropertyBag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules();
};

void TestPropertyBag::rules() {
    PropertyBag bag;
    bag.WriteProperty("InstantMain", true, true); // equal to its default: not written
    QVERIFY(bag.isEmpty());
    QCOMPARE(bag.readBool("instantmain", true), true); // absent: the default
    bag.WriteProperty("InstantMain", false, true);
    QCOMPARE(bag.readBool("INSTANTMAIN", true), false); // keys without regard to case
    bag.WriteProperty("instantMAIN", true, true);       // back to the default: removed
    QVERIFY(!bag.contains("InstantMain"));
    bag.WriteProperty("Caption", QStringLiteral("x"));
    bag.WriteProperty("caption", QStringLiteral("y")); // one key, one value
    QCOMPARE(bag.count(), 1);
    QCOMPARE(bag.readString("CAPTION", {}), QString("y"));
    // Flags stored as text read as flags.
    bag.WriteProperty("Enabled", QStringLiteral("False"));
    QCOMPARE(bag.readBool("enabled", true), false);
    bag.WriteProperty("Enabled", QStringLiteral("-1"));
    QCOMPARE(bag.readBool("enabled", false), true);
    bag.WriteProperty("Size", QStringLiteral("junk"));
    QCOMPARE(bag.readInt("size", 7), 7);
}

QTEST_MAIN(TestPropertyBag)
#include "tst_property_bag.moc"
