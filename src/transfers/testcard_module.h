#pragma once
// The test-card module: reading a picture's size, converting it into test-card pairs, writing the
// card's stream, copying it into a ".tc" file, and programming it into the scaler block by block.
// One instance holds the module's state for the whole run.

#include "progress_setters.h"
#include "testcard_stream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>

struct AppContext;
class QSaveFile;
class QWidget;

class TestcardModule {
public:
    explicit TestcardModule(AppContext& ctx);
    ~TestcardModule();
    TestcardModule(const TestcardModule&) = delete;
    TestcardModule& operator=(const TestcardModule&) = delete;

    // Picture properties: sizes rounded down to multiples of 4, and as the picture has them.
    int ImageWidth = 0;
    int ImageHeight = 0;
    int ImageOriginalWidth = 0;
    int ImageOriginalHeight = 0;

    // The card to program (counted from 0) and its title, chosen by the operator.
    int TestcardNumber = 0;
    QString ImageTitle;

    // Transmission state.
    QByteArray TestcardTxBuffer;
    int TestcardBlockCount = 0;
    bool TestcardCommsFault = false;
    int TestcardBlockFill = 0;
    // True exactly while the stream is also written to the ".tc" file.
    bool TestcardSaving = false;

    // Reads the picture's size without decoding it. False (sizes 0) when the file is not a
    // readable picture, or when a rounded side is 0 or a side is above 32767.
    bool Image_GetBitmapProp(const QString& fileName);
    // Converts the picture, checks that its card fits, offers the ".tc" copy and programs it.
    // On return fileName holds the bare file name.
    void Image_ConvertandCompress(QString& fileName, QWidget* progressForm);
    // Writes and programs the stream of a converted picture.
    void Image_SendCompressed422(const PairArray& pairs, int width, int height, QString& title,
                                 QWidget* progressForm, int percent, const QString& fileName);
    // Writes the 64-byte header through the sink; title comes back in its 24-character form.
    void Image_CreateTCPropHeader(QString& title);
    // The stream's sink: pads the end code (final) to the block boundary, copies the piece into
    // the ".tc" file while one is saved, and passes it to the transmitter.
    void Image_StreamSaveandTX(QByteArray& piece, bool final);
    // Sends every complete 32 bytes as one block write, each awaiting its acknowledgement. False
    // when a block of this call was not acknowledged.
    bool Image_ProtocolTransmit(const QByteArray& text);
    // True: asks for a ".tc" file and opens it; False: closes the file being saved.
    void Image_TCSaveFilename(bool save);

    // The progress window's setters (acting on the form they are given).
    void Image_SetProgress(int value, QWidget* form) const {
        m_setters.Image_SetProgress(value, form);
    }
    void Image_SetProgressText(const QString& text, QWidget* form) const {
        m_setters.Image_SetProgressText(text, form);
    }
    void Image_SetProgressMax(int value, QWidget* form) const {
        m_setters.Image_SetProgressMax(value, form);
    }
    void Image_SetAbortEnable(bool enabled, QWidget* form) const {
        m_setters.Image_SetAbortEnable(enabled, form);
    }
    void Image_SetProgramEnable(bool enabled, QWidget* form) const {
        m_setters.Image_SetProgramEnable(enabled, form);
    }

    // The time-estimate text: " 2.05 Min" for 125 s, " 45 Sec" for 45 s.
    static QString etaText(double seconds);
    // How much a card of `size` bytes must shrink to fit, in whole percent.
    static int reducePercent(qint64 size);

private:
    class SendSink;
    void stopTransfer(QWidget* form);
    // Lets window events run when 10 ms have passed since they last ran.
    bool pumpDue();
    void refuseTooLarge(qint64 size);

    AppContext& m_ctx;
    ProgressSetters m_setters;
    int m_headerWidth = 0;
    int m_headerHeight = 0;
    // Blocks are no longer sent after the first unacknowledged one while a file is saved.
    bool m_sendingStopped = false;
    std::unique_ptr<QSaveFile> m_saveFile;
    QElapsedTimer m_pumpTimer;
    unsigned m_pumpCalls = 0;
};
