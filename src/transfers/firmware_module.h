#pragma once
// Talking to the scaler's firmware and boot loader: the firmware's name and version, the restart
// into the boot loader with its identification, and the upload of a firmware file in raw 32-byte
// blocks, each acknowledged by the boot loader.
//
// The procedures report on the firmware programming window through FirmwareView (status text,
// bar, Programme and Abort buttons, the place of their message boxes); without a view they run
// all the same and show only their boxes. Upgrading firmware can make the unit unusable when it
// goes wrong: every way out of the upload says so, and only the boot loader's final "E" counts as
// success.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <functional>

struct AppContext;
struct FirmwareTimings;
class TransferRun;

// What the procedures drive on the firmware programming window.
class FirmwareView {
public:
    virtual ~FirmwareView() = default;
    virtual void setFirmwareStatus(const QString& text) = 0;
    // The status before each block: "Programming... " and the block counter. A view that shows
    // the counter less often than it changes builds the text only when it shows it.
    virtual void setFirmwareBlockCounter(quint32 counter) {
        setFirmwareStatus(QStringLiteral("Programming... ") + QString::number(counter));
    }
    virtual void setFirmwareProgress(int percent) = 0;
    virtual void setProgrammeEnabled(bool enabled) = 0;
    virtual void setAbortEnabled(bool enabled) = 0;
    // The window's Left and Top in twips: where the procedures' message boxes go.
    virtual QPoint boxPlace() const = 0;
};

namespace Firmware {
// The largest firmware file an upload takes (the same cap as a download).
constexpr qint64 MaxImageBytes = 32 * 1024 * 1024;
// A name from the scaler may name a file only when it is a plain name: not empty, no "/" or "\",
// no NUL or other control character, not "..", and not starting with ".".
bool isPlainName(const QString& name);
// The identification in a boot loader's text: what follows the first "id=", less the text's last
// character (the line end); without "id=", the text from its third character on, less the last.
QString identificationFrom(const QString& text);
// `folder` + "/" + `name`, put together as text: a name that Qt would read as a path of its
// own (a resource path beginning with ":") still stays in the folder.
QString pathIn(const QString& folder, const QString& name);
// The file `fileName` in `folder`, its name compared without regard to case (names come from the
// scaler in any case); an exact match wins. Empty when there is none.
QString findFile(const QString& folder, const QString& fileName);
} // namespace Firmware

class FirmwareModule {
public:
    // `view` gives the window to report on (it may create it); it is asked again at every use, so
    // a window that went away is never addressed.
    using ViewProvider = std::function<FirmwareView*()>;
    explicit FirmwareModule(AppContext& ctx, ViewProvider view = {});

    // The firmware's file name (with ".q5") in `text` and its version code as the result, 0 when
    // it gave none. `text` is empty when there is no usable name, and holds the raw answer when
    // the firmware does not know the name query.
    int Firmware_GetPTBT(QString& text);
    // Restarts the scaler into its boot loader and reads its identification into `ident`. True
    // when a usable identification came.
    bool Firmware_GetIdent(QString& ident);
    // Uploads folder/<identification>.q5 through the boot loader. True only when the boot loader
    // confirmed the whole file. A file over MaxImageBytes is refused before the upload starts; an
    // upload that fails leaves the bar at 0 and says where it stopped, a lost link as such.
    bool Firmware_Programme(const QString& folder);
    // True (after telling the operator) when the operator asked to abort the upload.
    bool Firmware_CheckAbort();

private:
    FirmwareView* view() const { return m_view ? m_view() : nullptr; }
    // The boot loader's waits, from the link's timings.
    const FirmwareTimings& timings() const;
    void status(const QString& text);
    void blockCounter(quint32 counter);
    void progress(int percent);
    void buttons(bool programme, bool abort);
    void box(const QString& text, int style = 0);
    // The phases of Firmware_Programme: the restart into the boot loader; its identification,
    // which names the file (`path`) in `folder`; the boot loader's "S" and its "A" to "Y"
    // (`answer`); the upload of the file's blocks, each answered. False where the upload stops.
    bool restartUnit();
    bool identify(const QString& folder, QByteArray& idText, QString& path);
    bool refusedAsTooLarge(const QString& file, qint64 size);
    bool openUpload(const QByteArray& idText, QByteArray& answer);
    bool upload(TransferRun& run, const QString& path, QByteArray& answer);

    AppContext& m_ctx;
    ViewProvider m_view;
};

// Firmware_GetIdent for callers without the window (the System page's Reset): restarts the
// scaler into its boot loader and reads its identification.
bool Firmware_GetIdent(AppContext& ctx, QString& ident);
