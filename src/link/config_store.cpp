/*
 * Loads and saves the program's settings and the per-unit link records in a QSettings store,
 * converting every stored value from text. Each public function opens its own store through
 * openStore, works inside one group at a time with beginGroup and endGroup, and lets the store go
 * when it returns. Loads convert values through text, whole and flag, which fall back to the
 * default on a bad value and note the key in a Problems collector. raise is called once at the
 * end, so the state is fully filled before any ScalerError is thrown. Saves write every value as
 * text and finish with checkWritten.
 */
#include "config_store.h"

#include "app_state.h"
#include "error_control.h"
#include "small_services.h"

#include <QSettings>
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// Gives the group name of unit n: unitSection(2) is "MultiUnitControl2". Reg_LoadMultiUnit and
// Reg_SaveMultiUnit both build their groups through it, so the two always agree.
QString ConfigStore::unitSection(int n) {
    return QStringLiteral("MultiUnitControl") + QString::number(n);
}

namespace {
// Declared ahead because unitUpperBound uses the template before its definition further down in
// the same unnamed namespace.
template <class T>
std::optional<T> toWhole(const QString& t, long long lo, long long hi, int& error);
}

// The bounds are 0 and MaxUnitUpperBound: "3" gives 3, "4.5" rounds to 4 and is kept, "5" fails
// with error 6, and "two" fails with error 13.
std::optional<int> ConfigStore::unitUpperBound(const QString& text, int& error) {
    return toWhole<int>(text, 0, MaxUnitUpperBound, error);
}

namespace {

// Every call makes a fresh store in the user scope and the native format. The unique_ptr ends it
// when the calling function returns, and QSettings writes pending changes when it is destroyed.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       ConfigStore::Organisation, ConfigStore::Application);
}

// Collects the values that did not convert during one load.
struct Problems {
    // Keys in the order they failed; raise joins them with commas into its message.
    QStringList keys;
    // Set once any failure was something other than an overflow; it makes raise report 13 rather
    // than 6.
    bool typeMismatch = false;

    void add(const QString& key, int number) {
        keys << key;
        if (number != Err::Overflow)
            typeMismatch = true;
    }
    // Does nothing when every value converted. Otherwise it throws one ScalerError whose text is
    // the error's description, then the place given in what, then the failed keys. For example,
    // bad keys A and B give "<description> in the section SCALERControl: A, B".
    void raise(const QString& what) const {
        if (keys.isEmpty())
            return;
        const int number = typeMismatch ? Err::TypeMismatch : Err::Overflow;
        throw ScalerError(number, errorDescription(number) + QStringLiteral(" in ") + what +
                                      QStringLiteral(": ") + keys.join(QStringLiteral(", ")));
    }
};

// A stored value as text. A value written by hand without quotes and holding commas comes back
// from the store as a list: it is joined again.
std::optional<QString> storedText(const QSettings& s, const QString& key) {
    // QSettings returns an invalid QVariant only for an absent key. A key that is present with an
    // empty value comes back as empty text, not as the default.
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// The default applies only when the key is absent, as storedText decides.
QString text(const QSettings& s, const QString& key, const QString& def) {
    return storedText(s, key).value_or(def);
}

// A whole number as the stored text spells it (blanks around it allowed, a fraction rounded half
// to even); 13 when it is no number, 6 when it is out of [lo, hi].
template <class T>
std::optional<T> toWhole(const QString& t, long long lo, long long hi, int& error) {
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    // A text that converts to an infinity or NaN is treated as no number (13), not as an overflow.
    if (!ok || !std::isfinite(d)) {
        error = Err::TypeMismatch;
        return std::nullopt;
    }
    // nearbyint rounds in the current rounding mode, which by default is to nearest with ties to
    // even: "2.5" gives 2 and "3.5" gives 4.
    const double r = std::nearbyint(d);
    // The bound check is made on the rounded double before the cast, so a value beyond T's range
    // never reaches static_cast.
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) {
        error = Err::Overflow;
        return std::nullopt;
    }
    return static_cast<T>(r);
}

// Reads key as T within [lo, hi], by default T's full range, so for int16_t a stored "40000" fails
// with an overflow. On failure the key goes to p and the default text is converted instead. If
// even that fails, T{} (zero) is returned.
template <class T>
T whole(const QSettings& s, const QString& key, const QString& def, Problems& p,
        long long lo = std::numeric_limits<T>::min(),
        long long hi = std::numeric_limits<T>::max()) {
    int error = 0;
    if (auto v = toWhole<T>(text(s, key, def), lo, hi, error))
        return *v;
    p.add(key, error);
    int ignored = 0;
    return toWhole<T>(def, lo, hi, ignored).value_or(T{});
}

// "True" and "False" in any letter case, or a number: 0 is False, any other number True.
std::optional<bool> toFlag(const QString& t) {
    const QString s = t.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    // NaN is refused. Any other number that converts counts: "0.0" gives false and "-1" gives
    // true.
    if (!ok || std::isnan(d))
        return std::nullopt;
    return d != 0.0;
}

// A flag that does not convert is always recorded as a type mismatch, never as an overflow. The
// default text is then used, or false if it fails too.
bool flag(const QSettings& s, const QString& key, const QString& def, Problems& p) {
    if (auto v = toFlag(text(s, key, def)))
        return *v;
    p.add(key, Err::TypeMismatch);
    return toFlag(def).value_or(false);
}

// Writes the same words toFlag accepts, so a saved flag loads back unchanged.
QString flagText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Only a store that could not be written has failed: a format error means that the file held
// lines the store could not read (a comment, a stray word before the first section), and it was
// written all the same.
void checkWritten(QSettings& s) {
    // sync writes pending changes now, so that status reflects this write. Only AccessError
    // throws, as Err::PermissionDenied with the file's name.
    s.sync();
    if (s.status() == QSettings::AccessError)
        throw ScalerError(Err::PermissionDenied,
                          QStringLiteral("The configuration could not be written to ") +
                              s.fileName());
}

// The highest index of MultiUnitArray as text: five units write "4". Both save functions write
// "Number of Channels" from this, not from Settings.NumberOfChannels.
QString upperBound(const AppState& state) {
    return QString::number(static_cast<qsizetype>(state.MultiUnitArray.size()) - 1);
}

} // namespace

void Reg_LoadSettings(AppState& state) {
    auto store = openStore();
    QSettings& s = *store;
    Problems p;
    // folder is ProgramFolder passed through AddBackslash; the default file names are appended to
    // it directly.
    const QString folder = AddBackslash(state.ProgramFolder);
    ProgramSettings& cfg = state.Settings;
    LinkSettings& link = state.CurrentLink;

    s.beginGroup(ConfigStore::ProgramSection);
    cfg.ResolutionFilePath = text(s, QStringLiteral("Resolution"), folder + "vidstd1.txt");
    cfg.ScalerFolder = text(s, QStringLiteral("Scaler"), folder);
    cfg.FirmwarePath = text(s, QStringLiteral("Firmware"), folder);
    cfg.ImagePath = text(s, QStringLiteral("Image"), folder);
    cfg.LastSetupPath = text(s, QStringLiteral("Settings"), folder + "default.q5s");
    const QString activeKey = QStringLiteral("Active Channel");
    // Read first as any int16_t. Its range against the unit count is checked below, once the count
    // is known.
    link.CommsActiveChannel = whole<int16_t>(s, activeKey, QStringLiteral("0"), p);

    // "Number of Channels" becomes the upper bound of MultiUnitArray: only 0..4 are taken.
    const QString countKey = QStringLiteral("Number of Channels");
    cfg.NumberOfChannels = text(s, countKey, QStringLiteral("0"));
    int countError = 0;
    // The text stays in NumberOfChannels exactly as read; only a value that fails is replaced by
    // "0".
    const auto count = ConfigStore::unitUpperBound(cfg.NumberOfChannels, countError);
    if (!count) {
        p.add(countKey, countError);
        cfg.NumberOfChannels = QStringLiteral("0");
    }
    // "Active Channel" indexes MultiUnitArray: 0..upper bound.
    if (link.CommsActiveChannel < 0 || link.CommsActiveChannel > count.value_or(0)) {
        // Reached when the channel is negative or above the count, the count counting as 0 when it
        // failed. With "Number of Channels" 2 and "Active Channel" 3, the channel becomes 0 and is
        // reported as an overflow. A key that already failed to convert is not listed twice.
        if (!p.keys.contains(activeKey))
            p.add(activeKey, Err::Overflow);
        link.CommsActiveChannel = 0;
    }

    cfg.NagScreen = text(s, QStringLiteral("NagScreen"), QStringLiteral("0"));
    // The flag defaults are numbers, read by toFlag: "1" is true and "0" is false.
    cfg.AllPresets = flag(s, QStringLiteral("AllPresets"), QStringLiteral("1"), p);
    cfg.AllResolution = flag(s, QStringLiteral("AllResolution"), QStringLiteral("1"), p);
    cfg.AllSettings = flag(s, QStringLiteral("AllSettings"), QStringLiteral("1"), p);
    cfg.AllTestcards = flag(s, QStringLiteral("AllTestcards"), QStringLiteral("0"), p);
    cfg.AutoSyncPS = flag(s, QStringLiteral("AutoSyncPS"), QStringLiteral("0"), p);
    cfg.ShowSDI = flag(s, QStringLiteral("ShowSDI"), QStringLiteral("0"), p);
    cfg.ShowAudio = flag(s, QStringLiteral("ShowAudio"), QStringLiteral("0"), p);
    link.CommsEthAddress =
        text(s, QStringLiteral("EthernetAddress"), QStringLiteral("192.168.1.1"));
    link.CommsEthMask =
        text(s, QStringLiteral("EthernetNetMask"), QStringLiteral("255.255.255.000"));
    link.CommsEthPort = text(s, QStringLiteral("Ethernet Port"), QStringLiteral("10001"));
    link.CommsName = text(s, QStringLiteral("Comms Name"), QString());
    link.CommsSerParam =
        text(s, QStringLiteral("Serial Parameters"), QStringLiteral("57600,n,8,1"));
    link.CommsSerPort = text(s, QStringLiteral("Serial Port"), QStringLiteral("COM1:"));
    link.CommsType = whole<int32_t>(s, QStringLiteral("Comms Type"), QStringLiteral("1"), p);
    s.endGroup();

    // The access code is only read: an absent or empty one is the built-in default.
    s.beginGroup(ConfigStore::EngineeringSection);
    const QString code = text(s, ConfigStore::EngineeringCodeKey, QString());
    // A code that is stored but empty also falls back, unlike text, which keeps empty values.
    cfg.EngineeringCode = code.isEmpty() ? ConfigStore::DefaultEngineeringCode : code;
    s.endGroup();

    // The maker's web page of the Help menu, likewise only read.
    s.beginGroup(ConfigStore::HelpSection);
    const QString web = text(s, ConfigStore::WebAddressKey, QString());
    cfg.WebAddress = web.isEmpty() ? ConfigStore::DefaultWebAddress : web;
    s.endGroup();

    // Thrown only after every group was read and closed, so the state holds every converted value
    // and each default taken. Only program-section keys can have failed, since the other two
    // groups are read with text alone.
    p.raise(QStringLiteral("the section ") + ConfigStore::ProgramSection);
}

void Reg_SaveSettings(const AppState& state) {
    auto store = openStore();
    QSettings& s = *store;
    const ProgramSettings& cfg = state.Settings;
    const LinkSettings& link = state.CurrentLink;
    // Writes no Engineering or Help group, so whatever the store holds there stays as it is.
    s.beginGroup(ConfigStore::ProgramSection);
    s.setValue(QStringLiteral("Resolution"), cfg.ResolutionFilePath);
    s.setValue(QStringLiteral("Scaler"), cfg.ScalerFolder);
    s.setValue(QStringLiteral("Firmware"), cfg.FirmwarePath);
    s.setValue(QStringLiteral("Image"), cfg.ImagePath);
    s.setValue(QStringLiteral("Settings"), cfg.LastSetupPath);
    s.setValue(QStringLiteral("AllPresets"), flagText(cfg.AllPresets));
    s.setValue(QStringLiteral("AllResolution"), flagText(cfg.AllResolution));
    s.setValue(QStringLiteral("AllSettings"), flagText(cfg.AllSettings));
    s.setValue(QStringLiteral("AllTestcards"), flagText(cfg.AllTestcards));
    s.setValue(QStringLiteral("AutoSyncPS"), flagText(cfg.AutoSyncPS));
    s.setValue(QStringLiteral("ShowSDI"), flagText(cfg.ShowSDI));
    s.setValue(QStringLiteral("ShowAudio"), flagText(cfg.ShowAudio));
    s.setValue(QStringLiteral("Number of Channels"), upperBound(state));
    s.setValue(QStringLiteral("NagScreen"), cfg.NagScreen);
    s.setValue(QStringLiteral("Active Channel"), QString::number(link.CommsActiveChannel));
    s.setValue(QStringLiteral("EthernetAddress"), link.CommsEthAddress);
    s.setValue(QStringLiteral("EthernetNetMask"), link.CommsEthMask);
    s.setValue(QStringLiteral("Ethernet Port"), link.CommsEthPort);
    s.setValue(QStringLiteral("Comms Name"), link.CommsName);
    s.setValue(QStringLiteral("Serial Parameters"), link.CommsSerParam);
    s.setValue(QStringLiteral("Serial Port"), link.CommsSerPort);
    s.setValue(QStringLiteral("Comms Type"), QString::number(link.CommsType));
    s.endGroup();
    // Called after endGroup, so the sync covers every value set above.
    checkWritten(s);
}

void Reg_LoadMultiUnit(AppState& state) {
    auto store = openStore();
    QSettings& s = *store;
    Problems p;
    const QString zero = QStringLiteral("0");
    // Reads as many sections as MultiUnitArray already has elements; the array must already have
    // its size. An absent section leaves every field at its default.
    for (size_t n = 0; n < state.MultiUnitArray.size(); ++n) {
        MultiUnitRecord& unit = state.MultiUnitArray[n];
        const QString section = ConfigStore::unitSection(static_cast<int>(n));
        s.beginGroup(section);
        // Each unit collects its failures separately so that its keys can be prefixed with the
        // section. A bad CommsType in unit 1 is reported as "MultiUnitControl1/CommsType".
        Problems q;
        unit.Enabled = flag(s, QStringLiteral("Enabled"), zero, q) ? VB_TRUE : VB_FALSE;
        unit.Link.CommsActiveChannel =
            whole<int16_t>(s, QStringLiteral("CommsActiveChannel"), zero, q);
        // The text fields default to "0", and CommsName defaults to empty text.
        unit.Link.CommsEthAddress = text(s, QStringLiteral("CommsEthAddress"), zero);
        unit.Link.CommsEthMask = text(s, QStringLiteral("CommsEthMask"), zero);
        unit.Link.CommsEthPort = text(s, QStringLiteral("CommsEthPort"), zero);
        unit.Link.CommsName = text(s, QStringLiteral("CommsName"), QString());
        unit.Link.CommsSerParam = text(s, QStringLiteral("CommsSerParam"), zero);
        unit.Link.CommsSerPort = text(s, QStringLiteral("CommsSerPort"), zero);
        unit.Link.CommsType = whole<int32_t>(s, QStringLiteral("CommsType"), zero, q);
        s.endGroup();
        for (const QString& key : q.keys)
            p.keys << section + QLatin1Char('/') + key;
        // Merging keeps raise's rule: one mismatch in any unit makes the whole report 13.
        p.typeMismatch = p.typeMismatch || q.typeMismatch;
    }
    p.raise(QStringLiteral("the unit sections"));
}

void Reg_SaveMultiUnit(const AppState& state) {
    auto store = openStore();
    QSettings& s = *store;
    for (size_t n = 0; n < state.MultiUnitArray.size(); ++n) {
        const MultiUnitRecord& unit = state.MultiUnitArray[n];
        s.beginGroup(ConfigStore::unitSection(static_cast<int>(n)));
        // Any Enabled value other than VB_FALSE is saved as True.
        s.setValue(QStringLiteral("Enabled"), flagText(unit.Enabled != VB_FALSE));
        s.setValue(QStringLiteral("CommsActiveChannel"),
                   QString::number(unit.Link.CommsActiveChannel));
        s.setValue(QStringLiteral("CommsEthAddress"), unit.Link.CommsEthAddress);
        s.setValue(QStringLiteral("CommsEthMask"), unit.Link.CommsEthMask);
        s.setValue(QStringLiteral("CommsEthPort"), unit.Link.CommsEthPort);
        s.setValue(QStringLiteral("CommsName"), unit.Link.CommsName);
        s.setValue(QStringLiteral("CommsSerParam"), unit.Link.CommsSerParam);
        s.setValue(QStringLiteral("CommsSerPort"), unit.Link.CommsSerPort);
        s.setValue(QStringLiteral("CommsType"), QString::number(unit.Link.CommsType));
        s.endGroup();
    }
    s.beginGroup(ConfigStore::ProgramSection);
    // Written in the same save and from the same array as the unit sections, so the stored count
    // matches the sections just written.
    s.setValue(QStringLiteral("Number of Channels"), upperBound(state));
    s.endGroup();
    checkWritten(s);
}
