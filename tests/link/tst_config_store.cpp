/*
 * Exercises the settings load and save functions against a real INI file under a temporary folder.
 * A new folder is set up in init and released in cleanup for each test function and each data row.
 * Tests seed the file in one of two ways: through storeRaw, which uses QSettings with plain key
 * names, or by writing raw bytes. They then run Reg_LoadSettings, Reg_SaveSettings,
 * Reg_LoadMultiUnit or Reg_SaveMultiUnit on an AppState, and check both the state and the file
 * text that sectionLines returns. Bad stored values are expected to raise one ScalerError whose
 * number and description the tests check, while the rest of the load still applies.
 */
#include "app_state.h"
#include "config_store.h"
#include "error_control.h"
#include "test_folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// The configuration store against a real settings file in a temporary folder, a new one for each
// test function.
class TestConfigStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachTestStartsEmpty_data();
    void eachTestStartsEmpty();
    void noSystemWideStore();
    void firstRunLoadsDefaultsAndSavesThemExactly();
    void changedValuesRoundTrip();
    void badValueTakesItsOwnDefault_data();
    void badValueTakesItsOwnDefault();
    void severalBadValuesAreOneReport();
    void flagTexts_data();
    void flagTexts();
    void unitSections();
    void unwritableStoreRaises();
    void savedDespiteUnreadableLines_data();
    void savedDespiteUnreadableLines();
    void numberOfChannelsRule_data();
    void numberOfChannelsRule();

private:
    // Only meaningful between init and cleanup, while m_settings holds a value.
    QString confPath() const { return m_settings->filePath(QStringLiteral("OMBRA2/OMBRA2.conf")); }
    // Writes raw texts into the program section, as another program or an old version left them.
    void storeRaw(const QString& section, const QList<std::pair<QString, QString>>& values) {
        // Keys are passed with spaces, as the loader names them; QSettings percent-encodes them in
        // the file, so "Comms Type" is stored as "Comms%20Type".
        QSettings s(confPath(), QSettings::IniFormat);
        s.beginGroup(section);
        for (const auto& [k, v] : values)
            s.setValue(k, v);
        s.endGroup();
        // sync flushes the file before the code under test opens it. The status check records a
        // failure rather than leaving a half-written seed that a later assertion would misreport.
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
    }
    // The lines of one section of the settings file, in file order.
    QStringList sectionLines(const QString& section) const {
        // Reads raw bytes instead of going through QSettings, so tests see exactly what was
        // written, including encoded keys and quoting; a missing file gives an empty list.
        QFile f(confPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        bool inside = false;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Each header switches the flag. For section "Engineering", "[Engineering]" turns it
            // on and any other header, such as "[SCALERControl]", turns it off; blank lines are
            // dropped.
            if (line.startsWith(QLatin1Char('[')))
                inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            else if (inside && !line.isEmpty())
                out << line;
        }
        return out;
    }
    // Engaged by init and reset by cleanup, so no test function or data row reuses another's
    // folder.
    std::optional<FreshSettings> m_settings;
};

void TestConfigStore::init() {
    // QtTest calls init before every data row as well, so the two rows of eachTestStartsEmpty each
    // get their own store.
    m_settings.emplace();
}

void TestConfigStore::cleanup() {
    m_settings.reset();
}

// What one test function saved, the next one does not see: it loads the defaults.
void TestConfigStore::eachTestStartsEmpty_data() {
    // The same function runs twice. The second row passes only if the "1" saved by the first row
    // is gone, which depends on init and cleanup surrounding each row.
    QTest::addColumn<QString>("nag");
    QTest::newRow("first saves 1") << "1";
    QTest::newRow("next saves 7") << "7";
}

void TestConfigStore::eachTestStartsEmpty() {
    QFETCH(QString, nag);
    AppState st;
    // On an empty store the load gives the default "0" for NagScreen.
    Reg_LoadSettings(st);
    QCOMPARE(st.Settings.NagScreen, QString("0"));
    st.Settings.NagScreen = nag;
    Reg_SaveSettings(st);
    // Checked in the file text, so it is the written save that the next row must not see.
    QVERIFY(sectionLines("SCALERControl").contains("NagScreen=" + nag));
}

// Nor does a test see a system-wide store of the program's (QSettings reads it for the keys the
// user's store lacks): this program, started with XDG_CONFIG_DIRS naming a folder whose store
// holds "NagScreen=5", loads the default all the same in the test above, as the test folders point
// XDG_CONFIG_DIRS at a folder of the program's own.
void TestConfigStore::noSystemWideStore() {
    QTemporaryDir system;
    // The child process expects the same OMBRA2/OMBRA2.conf layout under the folder it is given as
    // a system store.
    QVERIFY(system.isValid() && QDir(system.path()).mkpath(QStringLiteral("OMBRA2")));
    QFile store(system.filePath(QStringLiteral("OMBRA2/OMBRA2.conf")));
    QVERIFY(store.open(QIODevice::WriteOnly) && store.write("[SCALERControl]\nNagScreen=5\n") > 0);
    store.close();
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), system.path());
    self.setProcessEnvironment(env);
    // Merged channels put the child's test log in one stream, which becomes the failure message
    // below.
    self.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary with only eachTestStartsEmpty selected. The child goes through
    // its own init and expects NagScreen to load as "0"; reading the system store would give "5"
    // and a non-zero exit code.
    self.start(QCoreApplication::applicationFilePath(), {QStringLiteral("eachTestStartsEmpty")});
    // -1 waits with no timeout; if the start fails, waitForFinished returns false and errorString
    // says why.
    QVERIFY2(self.waitForFinished(-1), qPrintable(self.errorString()));
    const QByteArray said = self.readAll();
    QCOMPARE(self.exitStatus(), QProcess::NormalExit);
    QVERIFY2(self.exitCode() == 0, said.constData());
}

namespace {
// Values that loading must overwrite: none of them is a default, so a field the loader skips
// shows up as one of these.
void fillWithStaleValues(AppState& st) {
    ProgramSettings& c = st.Settings;
    c.ResolutionFilePath = QStringLiteral("/stale/r.txt");
    c.ScalerFolder = QStringLiteral("/stale/");
    c.FirmwarePath = QStringLiteral("/stale/fw/");
    c.ImagePath = QStringLiteral("/stale/img/");
    c.LastSetupPath = QStringLiteral("/stale/s.q5s");
    c.NumberOfChannels = QStringLiteral("7");
    c.NagScreen = QStringLiteral("9");
    // Each flag is set opposite to the default that firstRunLoadsDefaultsAndSavesThemExactly
    // expects, e.g. AllPresets defaults to true, so it is false here.
    c.AllPresets = c.AllResolution = c.AllSettings = false;
    c.AllTestcards = c.AutoSyncPS = c.ShowSDI = c.ShowAudio = true;
    c.EngineeringCode = QStringLiteral("ZZZ");
    LinkSettings& l = st.CurrentLink;
    l.CommsActiveChannel = 3;
    l.CommsType = 0;
    l.CommsSerParam = QStringLiteral("9600,e,7,2");
    l.CommsSerPort = QStringLiteral("COM9:");
    l.CommsEthPort = QStringLiteral("4");
    l.CommsEthAddress = QStringLiteral("192.0.2.9");
    l.CommsEthMask = QStringLiteral("255.0.0.0");
    l.CommsName = QStringLiteral("stale");
}
} // namespace

void TestConfigStore::firstRunLoadsDefaultsAndSavesThemExactly() {
    AppState st;
    // ProgramFolder is the base of the path defaults, so every default path below starts with
    // "/opt/q5/".
    st.ProgramFolder = QStringLiteral("/opt/q5/");
    fillWithStaleValues(st);
    Reg_LoadSettings(st);

    const ProgramSettings& c = st.Settings;
    QCOMPARE(c.ResolutionFilePath, QString("/opt/q5/vidstd1.txt"));
    QCOMPARE(c.ScalerFolder, QString("/opt/q5/"));
    QCOMPARE(c.FirmwarePath, QString("/opt/q5/"));
    QCOMPARE(c.ImagePath, QString("/opt/q5/"));
    QCOMPARE(c.LastSetupPath, QString("/opt/q5/default.q5s"));
    QCOMPARE(c.NumberOfChannels, QString("0"));
    QCOMPARE(c.NagScreen, QString("0"));
    QVERIFY(c.AllPresets && c.AllResolution && c.AllSettings);
    QVERIFY(!c.AllTestcards && !c.AutoSyncPS && !c.ShowSDI && !c.ShowAudio);
    QCOMPARE(c.EngineeringCode, QString("QJX"));
    const LinkSettings& l = st.CurrentLink;
    QCOMPARE(l.CommsActiveChannel, int16_t(0));
    QCOMPARE(l.CommsType, 1);
    QCOMPARE(l.CommsSerParam, QString("57600,n,8,1"));
    QCOMPARE(l.CommsSerPort, QString("COM1:"));
    QCOMPARE(l.CommsEthPort, QString("10001"));
    QCOMPARE(l.CommsEthAddress, QString("192.168.1.1"));
    QCOMPARE(l.CommsEthMask, QString("255.255.255.000"));
    QCOMPARE(l.CommsName, QString());

    // Saving straight after a load of defaults must write every default key, including those the
    // load filled in.
    Reg_SaveSettings(st);
    // Qt keeps the keys of a section sorted, so the file shows the complete set, not the order.
    const QStringList expected = {
        "Active%20Channel=0",
        "AllPresets=True",
        "AllResolution=True",
        "AllSettings=True",
        "AllTestcards=False",
        "AutoSyncPS=False",
        "Comms%20Name=",
        "Comms%20Type=1",
        "Ethernet%20Port=10001",
        "EthernetAddress=192.168.1.1",
        "EthernetNetMask=255.255.255.000",
        "Firmware=/opt/q5/",
        "Image=/opt/q5/",
        "NagScreen=0",
        "Number%20of%20Channels=0",
        "Resolution=/opt/q5/vidstd1.txt",
        "Scaler=/opt/q5/",
        "Serial%20Parameters=\"57600,n,8,1\"",
        "Serial%20Port=COM1:",
        "Settings=/opt/q5/default.q5s",
        "ShowAudio=False",
        "ShowSDI=False",
    };
    // Booleans are written as True and False. The serial parameters are quoted because the value
    // holds commas, which QSettings would otherwise read back as a list.
    QCOMPARE(sectionLines("SCALERControl"), expected);
    // The access code is never written.
    QVERIFY(sectionLines("Engineering").isEmpty());

    AppState again;
    // A different ProgramFolder proves the reload takes the paths from the file, since a default
    // here would start with "/elsewhere/".
    again.ProgramFolder = QStringLiteral("/elsewhere/");
    fillWithStaleValues(again);
    Reg_LoadSettings(again);
    QCOMPARE(again.CurrentLink, st.CurrentLink);
    QCOMPARE(again.Settings.ResolutionFilePath, QString("/opt/q5/vidstd1.txt"));
    QCOMPARE(again.Settings.AllSettings, true);
}

void TestConfigStore::changedValuesRoundTrip() {
    AppState st;
    // Positional values follow the field order used in fillWithStaleValues, so "7" is
    // NumberOfChannels, "1" is NagScreen, the three false values are AllPresets to AllSettings and
    // the four true values are AllTestcards to ShowAudio.
    st.Settings = {"/r/res.txt", "/s/", "/fw/", "/img/card.bmp", "/set/a.q5s", "7",
                   "1",          false, false,  false,           true,         true,
                   true,         true};
    // The name has outer blanks, quotes and a semicolon, all of which INI parsing could trim or
    // treat as a comment; the round trip expects it back unchanged.
    st.CurrentLink = {2,      0,           "9600,e,7,2", "/dev/ttyUSB0",
                      "4001", "192.0.2.9", "255.0.0.0",  " \"Studio\"; left=1 "};
    // Four units give an upper bound of 3, which the save writes as the unit count in place of the
    // "7" above.
    st.MultiUnitArray.resize(4);
    // Seeding the access code and finding the line unchanged after the save shows that the save
    // leaves the Engineering section alone.
    storeRaw("Engineering", {{"AccessCode", "K7"}});
    Reg_SaveSettings(st);

    AppState back;
    Reg_LoadSettings(back);
    QCOMPARE(back.CurrentLink, st.CurrentLink);
    QCOMPARE(back.Settings.ResolutionFilePath, st.Settings.ResolutionFilePath);
    QCOMPARE(back.Settings.ImagePath, st.Settings.ImagePath);
    QCOMPARE(back.Settings.LastSetupPath, st.Settings.LastSetupPath);
    QCOMPARE(back.Settings.NagScreen, QString("1"));
    QCOMPARE(back.Settings.EngineeringCode, QString("K7"));
    QCOMPARE(sectionLines("Engineering"), QStringList{"AccessCode=K7"});
    // Written from the array's upper bound, not from the text loaded at start-up.
    QCOMPARE(back.Settings.NumberOfChannels, QString("3"));
    QVERIFY(!back.Settings.AllPresets && !back.Settings.AllResolution &&
            !back.Settings.AllSettings);
    QVERIFY(back.Settings.AllTestcards && back.Settings.AutoSyncPS && back.Settings.ShowSDI &&
            back.Settings.ShowAudio);
}

void TestConfigStore::severalBadValuesAreOneReport() {
    // Two bad values and one good one: the load must continue past the first bad key, give each
    // bad key its default, apply the good key and raise only once.
    storeRaw("SCALERControl",
             {{"Comms Type", "x"}, {"AllPresets", "maybe"}, {"Serial Port", "COM4:"}});
    AppState st;
    int reports = 0;
    try {
        Reg_LoadSettings(st);
    } catch (const ScalerError& e) {
        ++reports;
        // 13 is the number the rows below expect for text that does not parse, and 6 for a number
        // out of range.
        QCOMPARE(e.number, 13);
        QVERIFY(e.description.contains("Comms Type") && e.description.contains("AllPresets"));
    }
    QCOMPARE(reports, 1);
    QCOMPARE(st.CurrentLink.CommsType, 1);
    QCOMPARE(st.Settings.AllPresets, true);
    QCOMPARE(st.CurrentLink.CommsSerPort, QString("COM4:"));
}

void TestConfigStore::badValueTakesItsOwnDefault_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("number");
    QTest::newRow("active channel text") << "Active Channel"
                                         << "one" << 13;
    // The unit count is seeded as 2, so active channels 0 to 2 are accepted; 3 is above that and
    // -1 is below it.
    QTest::newRow("active channel beyond units") << "Active Channel"
                                                 << "3" << 6;
    QTest::newRow("active channel negative") << "Active Channel"
                                             << "-1" << 6;
    QTest::newRow("comms type text") << "Comms Type"
                                     << "serial" << 13;
    QTest::newRow("comms type empty") << "Comms Type"
                                      << "" << 13;
    QTest::newRow("flag neither") << "ShowSDI"
                                  << "yes" << 13;
    QTest::newRow("units too many") << "Number of Channels"
                                    << "5" << 6;
    QTest::newRow("units negative") << "Number of Channels"
                                    << "-2" << 6;
    // A number too large for an integer is reported as out of range (6), not as unreadable text
    // (13).
    QTest::newRow("units huge") << "Number of Channels"
                                << "99999999999" << 6;
    QTest::newRow("units text") << "Number of Channels"
                                << "four" << 13;
}

void TestConfigStore::badValueTakesItsOwnDefault() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, number);
    // Every other value differs from its default, so a load that stopped early would show.
    QList<std::pair<QString, QString>> values = {{"Resolution", "/r/res.txt"},
                                                 {"Active Channel", "2"},
                                                 {"Number of Channels", "2"},
                                                 {"NagScreen", "1"},
                                                 {"AllPresets", "False"},
                                                 {"ShowSDI", "True"},
                                                 {"EthernetAddress", "192.0.2.11"},
                                                 {"Serial Port", "COM3:"},
                                                 {"Comms Type", "0"}};
    // Replaces only the key under test, so every other key keeps a valid value that differs from
    // its default.
    for (auto& kv : values)
        if (kv.first == key)
            kv.second = stored;
    storeRaw("SCALERControl", values);

    AppState st;
    try {
        Reg_LoadSettings(st);
        // Reached only if the load did not throw.
        QFAIL("the bad value was not reported");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, number);
        QVERIFY2(e.description.contains(key), qPrintable(e.description));
    }
    const ProgramSettings& c = st.Settings;
    const LinkSettings& l = st.CurrentLink;
    QCOMPARE(c.ResolutionFilePath, QString("/r/res.txt"));
    QCOMPARE(c.NagScreen, QString("1"));
    QCOMPARE(c.AllPresets, false);
    QCOMPARE(l.CommsEthAddress, QString("192.0.2.11"));
    QCOMPARE(l.CommsSerPort, QString("COM3:"));
    // Only the bad key falls back to its default: ShowSDI to false, Comms Type to 1, the unit
    // count to "0".
    QCOMPARE(c.ShowSDI, key == "ShowSDI" ? false : true);
    QCOMPARE(l.CommsType, key == "Comms Type" ? 1 : 0);
    QCOMPARE(c.NumberOfChannels, QString(key == "Number of Channels" ? "0" : "2"));
    // A rejected unit count also rejects the active unit 2, which no longer exists.
    const bool activeBad = key == "Active Channel" || key == "Number of Channels";
    QCOMPARE(l.CommsActiveChannel, int16_t(activeBad ? 0 : 2));
}

void TestConfigStore::flagTexts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("value");
    // Any letter case of true or false is accepted, and numbers count as true when nonzero: -1 and
    // 2 are true, 0 is false.
    QTest::newRow("lower true") << "true" << true;
    QTest::newRow("upper FALSE") << "FALSE" << false;
    QTest::newRow("minus one") << "-1" << true;
    QTest::newRow("two") << "2" << true;
    QTest::newRow("zero") << "0" << false;
}

void TestConfigStore::flagTexts() {
    QFETCH(QString, stored);
    QFETCH(bool, value);
    // The same text under two keys shows that both keys follow one rule.
    storeRaw("SCALERControl", {{"AllTestcards", stored}, {"AllPresets", stored}});
    AppState st;
    Reg_LoadSettings(st);
    QCOMPARE(st.Settings.AllTestcards, value);
    QCOMPARE(st.Settings.AllPresets, value);
}

void TestConfigStore::unitSections() {
    // A hand-written unquoted value with commas comes back whole.
    {
        QFile f(confPath());
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CommsSerParam is unquoted, so QSettings splits it at the commas; the loader is still
        // expected to return "19200,n,8,1". CommsActiveChannel is unreadable text.
        f.write("[MultiUnitControl1]\nEnabled=true\nCommsType=1\nCommsSerParam=19200,n,8,1\n"
                "CommsActiveChannel=x\nCommsName=Booth\n");
    }
    AppState st;
    // Three units, but only section 1 exists in the file.
    st.MultiUnitArray.resize(3);
    try {
        // The bad CommsActiveChannel raises 13, yet the checks below show that every unit was
        // filled before the throw.
        Reg_LoadMultiUnit(st);
        QFAIL("the bad unit value was not reported");
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, 13);
        QVERIFY(e.description.contains("MultiUnitControl1/CommsActiveChannel"));
    }
    // Units without a section: disabled, Ethernet, "0" in every text but an empty name.
    for (size_t n : {size_t(0), size_t(2)}) {
        const MultiUnitRecord& u = st.MultiUnitArray[n];
        QCOMPARE(u.Enabled, VB_FALSE);
        QCOMPARE(u.Link, (LinkSettings{0, 0, "0", "0", "0", "0", "0", ""}));
    }
    const MultiUnitRecord& u1 = st.MultiUnitArray[1];
    QCOMPARE(u1.Enabled, VB_TRUE);
    // The bad channel fell back to 0, and keys missing from the section took the same "0" texts as
    // units with no section.
    QCOMPARE(u1.Link, (LinkSettings{0, 1, "19200,n,8,1", "0", "0", "0", "0", "Booth"}));

    // Saving walks 0 .. upper bound (here 10) and then records that bound.
    AppState out;
    // Size 11 gives an upper bound of 10.
    out.MultiUnitArray.resize(11);
    out.MultiUnitArray[10].Enabled = VB_TRUE;
    out.MultiUnitArray[10].Link = {
        10, 0, "57600,n,8,1", "COM2:", "10002", "127.0.0.1", "255.0.0.0", "Ten"};
    Reg_SaveMultiUnit(out);
    const QStringList expected = {
        "CommsActiveChannel=10",  "CommsEthAddress=127.0.0.1",
        "CommsEthMask=255.0.0.0", "CommsEthPort=10002",
        "CommsName=Ten",          "CommsSerParam=\"57600,n,8,1\"",
        "CommsSerPort=COM2:",     "CommsType=0",
        "Enabled=True",
    };
    QCOMPARE(sectionLines("MultiUnitControl10"), expected);
    // Units left untouched are still written, e.g. unit 0 as disabled.
    QVERIFY(sectionLines("MultiUnitControl0").contains("Enabled=False"));
    QVERIFY(sectionLines("SCALERControl").contains("Number%20of%20Channels=10"));

    AppState back;
    back.MultiUnitArray.resize(11);
    // Loading into the same size reads all 11 sections back unchanged, including the disabled
    // ones.
    Reg_LoadMultiUnit(back);
    for (size_t n = 0; n < 11; ++n) {
        QCOMPARE(back.MultiUnitArray[n].Link, out.MultiUnitArray[n].Link);
        QCOMPARE(back.MultiUnitArray[n].Enabled, out.MultiUnitArray[n].Enabled);
    }
}

void TestConfigStore::unwritableStoreRaises() {
    // The store's folder is a plain file: nothing can be written below it.
    QFile blocker(m_settings->filePath("OMBRA2"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppState st;
    try {
        Reg_SaveSettings(st);
        QFAIL("a failed write was reported as success");
    } catch (const ScalerError& e) {
        // The failed write must surface as a ScalerError with number 70, not be silently dropped.
        QCOMPARE(e.number, 70);
    }
}

// Lines the store cannot read before the first section (a comment, a stray word, a NUL byte): the
// save still writes the file and reports no failure.
void TestConfigStore::savedDespiteUnreadableLines_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("comment") << QByteArray("# written by hand\n");
    QTest::newRow("stray word") << QByteArray("stray\n");
    // The explicit size keeps the NUL byte, which the const char* constructor would stop at.
    QTest::newRow("NUL byte") << QByteArray("\0\n", 2);
}

void TestConfigStore::savedDespiteUnreadableLines() {
    QFETCH(QByteArray, head);
    // The file is written directly here, so its folder has to exist first.
    QVERIFY(QDir(m_settings->path()).mkpath(QStringLiteral("OMBRA2")));
    {
        QFile f(confPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The head lines come before the first section header, ahead of the value the save must
        // replace.
        f.write(head + "[SCALERControl]\nNagScreen=1\n");
    }
    AppState st;
    st.Settings.NagScreen = QStringLiteral("7");
    try {
        Reg_SaveSettings(st);
    } catch (const ScalerError& e) {
        QFAIL(qPrintable(QStringLiteral("a written store reported error %1").arg(e.number)));
    }
    QVERIFY(sectionLines(QStringLiteral("SCALERControl")).contains(QStringLiteral("NagScreen=7")));
}

// "Number of Channels" is read by one rule, when the store loads and when the start-up sizes the
// unit array from it.
void TestConfigStore::numberOfChannelsRule_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("bound"); // -1: refused
    QTest::addColumn<int>("error");
    // Text is trimmed and read as a number, then rounded half to even, so "2.5" gives 2. Values
    // above 4 or below 0 are refused with 6, and non-numbers with 13.
    QTest::newRow("1") << "1" << 1 << 0;
    QTest::newRow("1.0") << "1.0" << 1 << 0;
    QTest::newRow("blanks") << " 2 " << 2 << 0;
    QTest::newRow("2.5 rounds to even") << "2.5" << 2 << 0;
    QTest::newRow("4") << "4" << 4 << 0;
    QTest::newRow("5") << "5" << -1 << 6;
    QTest::newRow("-1") << "-1" << -1 << 6;
    QTest::newRow("word") << "two" << -1 << 13;
}

void TestConfigStore::numberOfChannelsRule() {
    QFETCH(QString, stored);
    QFETCH(int, bound);
    QFETCH(int, error);
    int got = 0;
    // unitUpperBound returns the bound, or nothing if refused, and puts the error number into its
    // second argument (0 when accepted).
    const std::optional<int> n = ConfigStore::unitUpperBound(stored, got);
    QCOMPARE(n.value_or(-1), bound);
    QCOMPARE(got, error);

    // The same text then goes through a full load, which must raise the same number or none at
    // all.
    storeRaw(QStringLiteral("SCALERControl"), {{QStringLiteral("Number of Channels"), stored}});
    AppState st;
    try {
        Reg_LoadSettings(st);
        QCOMPARE(error, 0);
    } catch (const ScalerError& e) {
        QCOMPARE(e.number, error);
    }
    int again = 0;
    // After a refused value the loaded text is the default, whose bound is 0; otherwise it gives
    // the same bound as parsing the text directly.
    QCOMPARE(ConfigStore::unitUpperBound(st.Settings.NumberOfChannels, again).value_or(-1),
             bound < 0 ? 0 : bound);
}

// GUI-less main creates a QCoreApplication, which applicationFilePath in noSystemWideStore relies
// on.
QTEST_GUILESS_MAIN(TestConfigStore)
#include "tst_config_store.moc"
