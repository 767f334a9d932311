/*
 * Builds the three small dialogs of the main window and the helpers they share. The about box
 * places its widgets at fixed positions, then fills its texts through a StepRunner. Each step is
 * reported on its own if it fails. The release notes dialog reads "release.txt" from the program
 * folder, splits it with readDelimitedItems and shows one item per line; its event filter closes
 * it on a double-click. The tip dialog shows fixed text, and its check box writes the NagScreen
 * setting and saves the store on every toggle.
 */
#include "info_windows.h"

#include "app_context.h"
#include "config_store.h"
#include "deferred_icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The function-local static runs the lambda on the first call only, so the parameter_db resource
// is registered once, before any ":/q5/..." path is read.
static void ensureInfoResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(parameter_db);
        return true;
    }();
    (void)done;
}

QIcon ProgramInfo::icon() {
    // Called now, not inside the deferred lambda, so the resource is registered before the reader
    // can run, however late that is.
    ensureInfoResources();
    // Read when first drawn (a window system that shows no window icons never reads it), and
    // as the PNG it is: an icon made from a bare file name has every image-format plugin loaded
    // and asked whether it knows the file.
    return deferredIcon([] {
        QImageReader reader(QStringLiteral(":/q5/icons/q5panel.png"), "png");
        // With detection off, the reader uses only the PNG handler named above; a read that fails
        // yields a null image rather than a guess at another format.
        reader.setAutoDetectImageFormat(false);
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(reader.read()));
        return icon;
    });
}

// Converts Latin-1, so each byte is one character, then walks the text by index. Example: `a,
// "b,c" x\r\nd` gives "a", "b,c" and "d". The blank before the quote is skipped and " x" after it
// is dropped. A trailing comma adds no empty item ("a," gives only "a"). ",,x" gives "", "" and
// "x". A blank line between two lines gives one empty item. Blanks after an unquoted item are kept
// ("a ,b" gives "a ").
QStringList readDelimitedItems(const QByteArray& text) {
    QStringList items;
    const QString t = QString::fromLatin1(text);
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto lineEnd = [&](qsizetype k) {
        return t[k] == QLatin1Char('\r') || t[k] == QLatin1Char('\n');
    };
    // Past the end of a line: CR LF, LF or CR alone.
    auto skipLineEnd = [&] {
        // CR LF is consumed as one line end; otherwise the LF would start an extra empty item.
        if (t[i] == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n'))
            ++i;
        ++i;
    };
    while (i < n) {
        while (i < n && (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('\t')))
            ++i;
        // Blanks at the very end of the text add no item.
        if (i >= n)
            break;
        QString item;
        if (t[i] == QLatin1Char('"')) {
            const qsizetype close = t.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes the rest of the text as the item.
            const qsizetype end = close < 0 ? n : close;
            item = t.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            // Whatever follows the closing quote up to the comma or line end is not part of it.
            while (i < n && t[i] != QLatin1Char(',') && !lineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && t[i] != QLatin1Char(',') && !lineEnd(i))
                ++i;
            item = t.mid(start, i - start);
        }
        items << item;
        // At the end of the text there is no separator to step over; otherwise a comma or one line
        // end is consumed.
        if (i < n) {
            if (t[i] == QLatin1Char(','))
                ++i;
            else
                skipLineEnd();
        }
    }
    return items;
}

// --- About ---------------------------------------------------------------------------------------

frm_About::frm_About(AppContext& ctx, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Every step(...) below runs under this runner, so a failure is reported under module
    // "frm_about", procedure "Form_Load", and the later steps still run.
    StepRunner step(ctx.errors, QStringLiteral("frm_about"), QStringLiteral("Form_Load"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(ProgramInfo::icon().pixmap(64, 64));
    icon->setGeometry(12, 12, 64, 64);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    // The title is set to half as large again as the label's default font, in bold.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    title->setFont(f);
    title->setGeometry(92, 14, 290, 28);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setGeometry(92, 46, 290, 18);
    auto* description = new QLabel(this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    description->setGeometry(92, 72, 290, 48);
    // The etched separator: a grey line over a white one.
    auto* grey = new QFrame(this);
    grey->setFrameShape(QFrame::HLine);
    grey->setFrameShadow(QFrame::Sunken);
    grey->setGeometry(12, 130, 370, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setGeometry(290, 142, 92, 26);
    // OK is the default and the cancel button: Enter and Escape both close the box.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The size follows the widget rectangles: the widest right edge is 92 + 290 = 382, plus a 12
    // margin gives 394; the OK button's bottom is 142 + 26 = 168, plus 12 gives 180.
    setFixedSize(394, 180);

    step([&] { setWindowTitle(QStringLiteral("About ") + ProgramInfo::Title); });
    step([&] {
        // Each dotted part goes through toInt, and a missing part counts as 0. For example, "2.01"
        // shows as "Version 2.1.0", and a part that is not a number shows as 0.
        const QStringList v = QStringLiteral(Q5_VERSION).split(QLatin1Char('.'));
        m_version->setText(QStringLiteral("Version %1.%2.%3")
                               .arg(v.value(0, QStringLiteral("0")).toInt())
                               .arg(v.value(1, QStringLiteral("0")).toInt())
                               .arg(v.value(2, QStringLiteral("0")).toInt()));
    });
    step([&] { title->setText(ProgramInfo::Title); });
    step([&] { description->setText(ProgramInfo::Description); });
}

// --- Release notes -------------------------------------------------------------------------------

frm_notes::frm_notes(AppContext& ctx, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_notes"));
    setWindowTitle(QStringLiteral("Release Notes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 320);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("lbl_release"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_text);
    // A double-click in the text closes the window.
    m_text->viewport()->installEventFilter(this);

    // Items are appended straight into m_shown, so shownText() returns exactly what the edit
    // displays.
    QString& shown = m_shown;
    QFile f(ctx.state.ProgramFolder + QStringLiteral("release.txt"));
    // If the file is missing or cannot be opened, the text stays empty and the window opens blank.
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        // Only the first MaxFileSize bytes are split, so the last item of a longer file may be cut
        // short.
        const QByteArray bytes = f.read(MaxFileSize);
        // Each item is preceded by CR LF, so the items "a" and "b" give "\r\na\r\nb", and the
        // shown text starts with an empty line.
        for (const QString& item : readDelimitedItems(bytes))
            shown += QStringLiteral("\r\n") + item;
    }
    m_text->setPlainText(shown);
}

bool frm_notes::eventFilter(QObject* watched, QEvent* event) {
    // Mouse events of a QPlainTextEdit arrive at its viewport, which is why the filter sits there.
    // Returning true keeps the edit from also handling the double-click.
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Tip -----------------------------------------------------------------------------------------

QString frm_Tip::tipText() {
    const QString crlf = QStringLiteral("\r\n");
    const QStringList paragraphs = {
        QStringLiteral("In order for the scaler and this utility to be synchronised you must "
                       "perform one of the following  actions :"),
        QStringLiteral("1. Use the READ button to gather all the settings from the scaler."),
        QStringLiteral(
            "2. Use the LOAD button to load a previously saved setup into the control ") +
            QStringLiteral("   panel.  Then use the PROGRAM button to update the scaler with these "
                           "settings."),
        QStringLiteral(
            "If the unit is being controlled using the control panel then you should not "
            "make ") +
            QStringLiteral(
                "changes using the unit's Jog dial, otherwise the control panel and unit "
                "will ") +
            QStringLiteral("become out of sync.  If the units do become out of sync then use the "
                           "READ ") +
            QStringLiteral("button to synchronise the control panel to the unit or the PROGRAM "
                           "button to ") +
            QStringLiteral("synchronise the unit to the control panel."),
    };
    // Two CR LF pairs leave a blank line between paragraphs.
    return paragraphs.join(crlf + crlf);
}

frm_Tip::frm_Tip(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("frm_Tip"));
    setWindowTitle(QStringLiteral("Tip"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 280);

    // The white frame is the background around the text, 8 pixels wider than the edit on every
    // side.
    auto* area = new QFrame(this);
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, Qt::white);
    area->setPalette(pal);
    area->setGeometry(10, 10, 400, 216);
    m_text = new QPlainTextEdit(area);
    m_text->setObjectName(QStringLiteral("lbl_tip"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setGeometry(8, 8, 384, 200);
    m_text->setPlainText(tipText());

    m_check = new QCheckBox(QStringLiteral("&Do not show this message agan"), this);
    m_check->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    m_check->setGeometry(10, 240, 260, 24);
    // The box starts unchecked whatever NagScreen holds, and it is connected only afterwards, so
    // setting it up writes nothing to the store.
    m_check->setChecked(false);
    connect(m_check, &QCheckBox::toggled, this, &frm_Tip::chkLoadTipsAtStartup_Click);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setGeometry(318, 238, 92, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Each toggle stores "1" when checked and "0" when not, then saves the whole state through
// Reg_SaveSettings.
void frm_Tip::chkLoadTipsAtStartup_Click() {
    m_ctx.state.Settings.NagScreen =
        m_check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Stored at once; a store that cannot be written is reported and the program goes on.
    StepRunner step(m_ctx.errors, QStringLiteral("frm_Tip"),
                    QStringLiteral("chkLoadTipsAtStartup_Click"));
    step([&] { Reg_SaveSettings(m_ctx.state); });
}
