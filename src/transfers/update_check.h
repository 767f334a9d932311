#pragma once
// The update check: compares the program's version and the scaler's firmware version with the
// update server's revision files, offers a newer program (its verified installer is started and
// the program ends) and a newer firmware file (downloaded, verified, and offered for programming).
// It runs from the firmware window's Check Update button and from Help > "Check for &updates".
//
// The program ends only after its verified installer was started; every other way ends the check
// with a message and leaves the program running.

#include <QPoint>
#include <QString>
#include <functional>

struct AppContext;
class FirmwareModule;
class FirmwareView;
class UpdateClient;

class UpdateCheck {
public:
    struct Hooks {
        std::function<void()> openComms;                         // Main_OpenComms
        std::function<bool(const QString& path)> startInstaller; // true when it started
        std::function<void()> programme;  // the upload, after "Program scaler ?"
        std::function<QPoint()> boxPlace; // twips; none = (0, 0)
    };

    UpdateCheck(AppContext& ctx, FirmwareModule& firmware, UpdateClient& client, Hooks hooks);

    // The program's version text, major.minor.revision.
    QString programVersion;

    // Runs the whole check; `view` is the firmware window (progress and Programme button).
    void run(FirmwareView* view);

    // Where downloads are kept: a folder of their own inside the program folder, so that no
    // name the server gives can reach the program's own files.
    static QString downloadFolder(const QString& programFolder);

    // Starts a file as a program of its own (made executable first); false when it did not start.
    static bool startDetached(const QString& path);

private:
    int box(const QString& text, int style, const QString& title);
    void showError(int code);
    // Firmware too old to tell its version: asks whether to restart the scaler into its boot
    // loader and takes the firmware file name from its identification. False when the check
    // ends.
    bool askRestart(QString& name);
    // Offers a newer program: true when its verified installer was started and the program ends.
    bool offerProgram(const QString& base, const QString& folder, FirmwareView* view);
    // Offers the firmware file `name`, downloads it on Yes and offers to programme it. True while
    // a firmware question was asked and no firmware file was taken.
    bool offerFirmware(const QString& base, const QString& name, const QString& firmwareVersion,
                       const QString& folder, FirmwareView* view);

    AppContext& m_ctx;
    FirmwareModule& m_firmware;
    UpdateClient& m_client;
    Hooks m_hooks;
};
