/*
 * Builds the link settings dialog in code, fills it from CurrentLink and, on OK, writes the edited
 * choice back, reopens the link and saves. The constructor places every widget by design twips
 * through px, then calls Form_Load. Form_Load splits the stored serial port and line parameters
 * into the m_*Text fields and checks the matching options. The four serial-line groups are never
 * shown: each option's "stands" property carries a stored text from Form_Load to OK through
 * chosen(). OK checks the typed fields first, then runs its writes as StepRunner steps, and
 * accepts only when every step went on.
 */
#include "frm_commsettings.h"

#include "app_context.h"
#include "config_store.h"
#include "window_services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>

namespace {
const QString kModule = QStringLiteral("frm_commsettings");
const QString kTitle = QStringLiteral("Communication Settings");

using Twips::px;

// A whole number in `text` (blanks around it allowed); type mismatch otherwise.
int number(const QString& text) {
    // Blanks around the number are allowed: " 9600 " gives 9600, while "96x" or an empty text
    // throws a type mismatch.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw ScalerError(Err::TypeMismatch);
    return v;
}

// The text between the first `from` and the first `to` (neither included); invalid call when
// either is missing or they are out of order.
QString between(const QString& text, QChar from, QChar to) {
    const qsizetype a = text.indexOf(from);
    const qsizetype b = text.indexOf(to);
    // The order matters as well as the presence: in ":COM" the ':' comes before the 'M', so the
    // call is refused.
    if (a < 0 || b < 0 || b <= a)
        throw ScalerError(Err::InvalidCall);
    // For "COM3:" with 'M' and ':' the code finds a = 2 and b = 4, and mid(3, 1) gives "3". For
    // "COM10:" it finds b = 5 and gives "10".
    return text.mid(a + 1, b - a - 1).trimmed();
}

bool isComName(const QString& text) {
    // The test ignores case, so "com4:" counts as a COM name and "/dev/ttyUSB0" does not.
    return text.trimmed().startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
}
} // namespace

frm_Commsettings::frm_Commsettings(AppContext& ctx, MainWindowServices services, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frm_Commsettings"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The design's 3900 x 3135 twips, a little taller for the device box.
    setFixedSize(px(3900), px(3135) + 34);

    auto* label = new QLabel(QStringLiteral("Please Select the communications type :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(px(120), px(120));
    label->adjustSize();

    // Button ids 0 (Ethernet) and 1 (Serial) match both CommsType and the index into m_ethser.
    auto* types = new QButtonGroup(this);
    // A little wider than the design: the captions must not be cut in today's fonts.
    m_ethser[1] = optionIn(this, "opt_ethser(1)", QStringLiteral("Serial"), 2280, 360, 1215, 255);
    m_ethser[0] = optionIn(this, "opt_ethser(0)", QStringLiteral("Ethernet"), 900, 360, 1320, 255);
    types->addButton(m_ethser[0], 0);
    types->addButton(m_ethser[1], 1);
    // Only the option that turns on calls opt_ethser_Click, so one switch shows one frame, and the
    // option turning off triggers nothing.
    for (int i = 0; i < 2; ++i)
        connect(m_ethser[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opt_ethser_Click(i);
        });

    m_fraCom = new QGroupBox(QStringLiteral("&Com Port"), this);
    m_fraCom->setObjectName(QStringLiteral("fra_comport"));
    m_fraCom->setGeometry(px(593), px(720), px(2715), px(1575) + 34);
    m_portGroup = new QButtonGroup(this);
    for (int n = 1; n <= 10; ++n) {
        // There are five options per column. For n = 7 the column is 1380 and the top is 240 + 240
        // * 1 = 480.
        const int col = n <= 5 ? 240 : 1380;
        const int top = 240 + 240 * ((n - 1) % 5);
        const QByteArray name = "ComPort(" + QByteArray::number(n) + ")";
        QRadioButton* o = optionIn(m_fraCom, name.constData(), QStringLiteral("Com%1").arg(n), col,
                                   top, 1110, 252);
        const QString device = m_ctx.link.devicePath(QStringLiteral("COM%1:").arg(n));
        o->setToolTip(device.isEmpty() ? QStringLiteral("No device") : device);
        m_ports[size_t(n - 1)] = o;
        m_portGroup->addButton(o, n);
        // Choosing a Com option empties the device box, because OK writes a non-empty device ahead
        // of any Com number.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_device->setEditText(QString());
        });
    }
    auto* deviceLabel = new QLabel(QStringLiteral("Device:"), m_fraCom);
    deviceLabel->setGeometry(px(240), px(1500) + 4, 44, 20);
    m_device = new QComboBox(m_fraCom);
    m_device->setObjectName(QStringLiteral("cbo_serialdevice"));
    m_device->setEditable(true);
    m_device->setInsertPolicy(QComboBox::NoInsert);
    m_device->setGeometry(px(240) + 46, px(1500) + 2, px(2715) - px(240) * 2 - 46, 24);
    m_device->setToolTip(QStringLiteral("A serial device instead of Com1 to Com10, for example "
                                        "/dev/ttyUSB0"));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        m_device->addItem(info.systemLocation());
        m_device->setItemData(m_device->count() - 1, info.description(), Qt::ToolTipRole);
    }
    // The box starts with no item and no text, which means "use the Com option". Form_Load may
    // then put a stored device path in it.
    m_device->setCurrentIndex(-1);
    m_device->setEditText(QString());
    connect(m_device, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // This early return keeps the clearing done by a Com option from unchecking that same
        // option.
        if (text.trimmed().isEmpty())
            return;
        // A device of its own: no Com option stands for it.
        m_portGroup->setExclusive(false);
        for (QRadioButton* o : m_ports)
            o->setChecked(false);
        m_portGroup->setExclusive(true);
    });

    m_fraEth = new QGroupBox(QStringLiteral("&Ethernet"), this);
    m_fraEth->setObjectName(QStringLiteral("fra_ethernet"));
    // Both frames share one place, and opt_ethser_Click shows only one of them.
    m_fraEth->setGeometry(m_fraCom->geometry());
    m_address = new QLineEdit(m_fraEth);
    m_address->setObjectName(QStringLiteral("txt_ethaddress"));
    m_address->setGeometry(px(360), px(240), px(2055), px(375));
    m_address->setToolTip(QStringLiteral("IP address"));
    m_port = new QLineEdit(m_fraEth);
    m_port->setObjectName(QStringLiteral("txt_ethport"));
    m_port->setGeometry(px(360), px(840), px(2055), px(375));
    m_port->setToolTip(QStringLiteral("TCP port"));

    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmd_cancel"));
    cancel->setGeometry(px(503), px(2520) + 34, px(1335), px(375));
    // The Cancel button is not an auto-default button, so Enter goes to OK, which is the default.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &frm_Commsettings::cmd_cancel_Click);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("okbutton"));
    ok->setGeometry(px(2063), px(2520) + 34, px(1335), px(375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frm_Commsettings::okbutton_Click);

    // The serial line groups lie beyond the window's right edge: never seen, kept for OK.
    auto hiddenGroup = [this](const QString& caption, int left, int top,
                              std::initializer_list<std::pair<const char*, const char*>> options,
                              std::initializer_list<const char*> stands) {
        auto* frame = new QGroupBox(caption, this);
        // These sizes are plain pixels, not twips. The height is 20 plus 18 for each option.
        frame->setGeometry(px(left), px(top), 80, 20 + 18 * int(options.size()));
        frame->hide();
        auto* group = new QButtonGroup(this);
        int y = 16;
        // The `stands` list is read in step with `options`, one entry per option, so both lists
        // must be the same length.
        auto stand = stands.begin();
        for (const auto& [name, text] : options) {
            QRadioButton* o = optionIn(frame, name, QString::fromLatin1(text), 0, 0, 0, 0);
            o->setGeometry(6, y, 70, 16);
            // The stored text can differ from the caption: the option "&None" stands for "N".
            o->setProperty("stands", QString::fromLatin1(*stand++));
            group->addButton(o);
            y += 18;
        }
        return group;
    };
    m_baud = hiddenGroup(QStringLiteral("&Baud Rate"), 6840, 120,
                         {{"baud24", "2400"},
                          {"baud48", "4800"},
                          {"baud96", "9600"},
                          {"baud192", "19200"},
                          {"baud384", "38400"},
                          {"baud115", "115200"}},
                         {"2400", "4800", "9600", "19200", "38400", "115200"});
    m_parity = hiddenGroup(QStringLiteral("&Parity"), 8160, 120,
                           {{"NoParity", "&None"}, {"OddParity", "&Odd"}, {"EvenParity", "&Even"}},
                           {"N", "O", "E"});
    m_data = hiddenGroup(QStringLiteral("&Data Bits"), 8160, 1320, {{"Data7", "7"}, {"Data8", "8"}},
                         {"7", "8"});
    m_stop = hiddenGroup(QStringLiteral("&Stop Bits"), 8160, 2160, {{"Stop1", "1"}, {"Stop2", "2"}},
                         {"1", "2"});

    // Form_Load runs last because it checks options and sets texts on widgets that must already
    // exist.
    Form_Load();
}

QRadioButton* frm_Commsettings::optionIn(QWidget* parent, const char* name, const QString& caption,
                                         int x, int y, int w, int h) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(QString::fromLatin1(name));
    o->setGeometry(px(x), px(y), px(w), px(h));
    return o;
}

// When no option was checked at load, the stored text comes back unchanged. A stored baud of
// "1200" matches no option, so OK writes "1200" again.
QString frm_Commsettings::chosen(const QButtonGroup* group, const QString& kept) {
    const QAbstractButton* b = group->checkedButton();
    return b ? b->property("stands").toString() : kept;
}

void frm_Commsettings::Form_Load() {
    const LinkSettings& link = m_ctx.state.CurrentLink;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("Form_Load"));

    // A device path stands as it is in the device box; only a COM name is split.
    const QString storedPort = link.CommsSerPort.trimmed();
    // A stored port counts as a device only when it is not a COM name and the link resolves it.
    // Anything else goes to between(): "COM3:" sets m_portNumber to "3", while a text without 'M'
    // or ':' reports an invalid call and leaves the number empty.
    const bool devicePort = !isComName(storedPort) && !m_ctx.link.devicePath(storedPort).isEmpty();
    if (devicePort)
        m_device->setEditText(storedPort);
    else
        step([&] { m_portNumber = between(storedPort, QLatin1Char('M'), QLatin1Char(':')); });

    step([&] {
        const QString& p = link.CommsSerParam;
        // Three commas are needed. In "9600,N,8,1" they sit at 4, 6 and 8, which gives "9600",
        // "N", "8" and "1". The stop bits take one character only, so a stop field of "1.5" gives
        // "1".
        const qsizetype c1 = p.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 < 0 ? -1 : p.indexOf(QLatin1Char(','), c1 + 1);
        const qsizetype c3 = c2 < 0 ? -1 : p.indexOf(QLatin1Char(','), c2 + 1);
        if (c3 < 0)
            throw ScalerError(Err::InvalidCall);
        m_baudText = p.left(c1).trimmed();
        m_parityText = p.mid(c1 + 1, c2 - c1 - 1).trimmed();
        m_dataText = p.mid(c2 + 1, c3 - c2 - 1).trimmed();
        m_stopText = p.mid(c3 + 1, 1).trimmed();
        // This flag is set only after all four texts were taken. OK rebuilds CommsSerParam only
        // when it is set.
        m_paramsSplit = true;
    });

    step([&] {
        // Any CommsType other than 1 shows the Ethernet frame.
        const bool serial = link.CommsType == 1;
        m_ethser[serial ? 1 : 0]->setChecked(true);
        opt_ethser_Click(serial ? 1 : 0);
    });
    step([&] {
        bool ok = false;
        const int n = m_portNumber.toInt(&ok);
        // A number outside 1 to 10, or no number, checks no option. The number is still kept, and
        // OK writes it back.
        if (ok && n >= 1 && n <= 10)
            m_ports[size_t(n - 1)]->setChecked(true);
    });
    step([&] {
        m_address->setText(link.CommsEthAddress);
        m_port->setText(link.CommsEthPort);
    });
    auto select = [](QButtonGroup* group, const QString& stands) {
        for (QAbstractButton* b : group->buttons())
            if (b->property("stands").toString() == stands)
                b->setChecked(true);
    };
    // Without split parameters the hidden groups stay unchecked, and chosen() returns the empty
    // kept texts, which OK does not use.
    if (!m_paramsSplit)
        return;
    // The value goes through number() so " 09600" is matched as "9600". A non-number reports a
    // type mismatch and checks nothing.
    step([&] { select(m_baud, QString::number(number(m_baudText))); });
    // Parity is matched in upper case, so a stored "n" checks the "N" option, and OK then writes
    // "N".
    step([&] { select(m_parity, m_parityText.toUpper()); });
    step([&] { select(m_data, QString::number(number(m_dataText))); });
    step([&] { select(m_stop, QString::number(number(m_stopText))); });
}

void frm_Commsettings::opt_ethser_Click(int index) {
    m_fraCom->setVisible(index == 1);
    m_fraEth->setVisible(index != 1);
}

void frm_Commsettings::okbutton_Click() {
    const bool serial = m_ethser[1]->isChecked();
    const QString device = m_device->currentText().trimmed();

    // Refused here, before anything changes, so the operator can put it right.
    auto refuse = [this](QWidget* field, const QString& text) {
        m_ctx.prompter.message(kTitle, text, PromptIcon::Warning);
        field->setFocus();
    };
    // An empty device box means a Com option. A typed device the link cannot resolve is refused.
    if (serial && !device.isEmpty() && m_ctx.link.devicePath(device).isEmpty())
        return refuse(m_device, QStringLiteral("\"%1\" is not a serial device: choose Com1 to "
                                               "Com10 or a device path such as /dev/ttyUSB0.")
                                    .arg(device));
    // The Ethernet fields are checked only when Ethernet is chosen, so a serial setup with stale
    // address text still goes through.
    if (!serial && !ScalerLink::isValidAddress(m_address->text()))
        return refuse(m_address, QStringLiteral("\"%1\" is not an IP address: type four numbers "
                                                "from 0 to 255 joined by dots, for example "
                                                "192.168.1.1.")
                                     .arg(m_address->text()));
    if (!serial && !ScalerLink::isValidPort(m_port->text()))
        return refuse(m_port, QStringLiteral("\"%1\" is not a TCP port: type a number from 1 to "
                                             "65535, for example 10001.")
                                  .arg(m_port->text()));

    LinkSettings& link = m_ctx.state.CurrentLink;
    StepRunner step(m_ctx.errors, kModule, QStringLiteral("OkButton_Click"));
    // Every choice is read before the link closes, and nothing in CurrentLink has changed yet.
    const QString baud = chosen(m_baud, m_baudText);
    const QString parity = chosen(m_parity, m_parityText);
    const QString data = chosen(m_data, m_dataText);
    const QString stop = chosen(m_stop, m_stopText);
    const int port = m_portGroup->checkedId();
    // checkedId() is -1 when no Com option is checked, so the number loaded from the stored port
    // is used instead.
    const QString portNumber = port > 0 ? QString::number(port) : m_portNumber;

    // The link is closed before its settings change. openComms opens it again with the new ones.
    if (!step([&] { m_ctx.link.CloseLink(); }))
        return;
    if (!step([&] { link.CommsType = serial ? 1 : 0; }))
        return;
    // Parameters that could not be split are kept as stored rather than rebuilt from nothing.
    if (!step([&] {
            if (m_paramsSplit)
                link.CommsSerParam = baud + QLatin1Char(',') + parity + QLatin1Char(',') + data +
                                     QLatin1Char(',') + stop;
        }))
        return;
    if (!step([&] {
            // A device path wins over a Com option: a checked option 4 gives "COM4:". With no
            // device, no checked option and no loaded number, the stored port is kept.
            if (!device.isEmpty())
                link.CommsSerPort = device;
            else if (port > 0 || !m_portNumber.isEmpty())
                link.CommsSerPort = QStringLiteral("COM") + portNumber + QLatin1Char(':');
        }))
        return;
    if (!step([&] {
            link.CommsEthAddress = m_address->text();
            link.CommsEthPort = m_port->text();
        }))
        return;
    if (!step([&] {
            // When no openComms service is set, the settings are still written and saved without
            // reopening the link.
            if (m_services.openComms)
                m_services.openComms();
        }))
        return;
    // Any step that leaves returns before accept(), so the dialog stays open with the fields
    // written so far.
    if (!step([&] { Reg_SaveSettings(m_ctx.state); }))
        return;
    accept();
}

void frm_Commsettings::cmd_cancel_Click() {
    reject();
}
