#pragma once
// The test-card module: reading a picture's size, converting it into test-card pairs, writing the
// card's stream, copying it into a ".tc" file, and programming it into the scaler block by block
// (testcard_module.cpp); reading cards back, ".tc" files, resending, and the "Program Testcard"
// command with its image information dialog (testcard_module_cards.cpp). One instance holds the
// module's state for the whole run.

#include "progress_setters.h"
#include "records.h"
#include "testcard_stream.h"
#include "transfer_run.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <optional>

struct AppContext;
class QImage;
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
    // True when the image information dialog was closed with OK.
    bool ImageInfoResult = false;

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
    // Converts the picture, checks that its card fits, offers the ".tc" copy and programs it. A
    // picture whose size alone cannot fit a card is refused before it is decoded. On return
    // fileName holds the bare file name.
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
    // at the first block left unacknowledged: no block of this call follows it.
    bool Image_ProtocolTransmit(const QByteArray& text);
    // True: asks for a ".tc" file and opens it; False: closes the file being saved.
    void Image_TCSaveFilename(bool save);

    // --- Cards read back, ".tc" files and resending -----------------------------------------
    // The count of cards the scaler holds (the parameter read of data type 217, as the scaler
    // takes it): 0 when the scaler refused; nullopt when no usable answer came, reported (the "No
    // Communiations" box) through the transfer run in progress, or at once without one. `where`
    // says for the run where the transfer was.
    std::optional<int> readCardCount(const QString& where);
    // Reads card `card` (0..14), block by block, up to its end mark or block 8448, and replaces
    // `segments` with it; the array then has one empty element after the last segment. A read
    // that ends at an end mark keeps the card's whole stream (TestcardFile::completeRead): its
    // closing block, never erased memory. False when the scaler did not answer (the "No
    // Communiations" box, through the transfer run) or the read was aborted; `segments` is then
    // left as it was.
    bool Image_ReadTestcard(TestcardSegments& segments, int card, QWidget* progressForm);
    // Asks for a ".tc" name and writes segments 0 .. size - 2 (32 bytes each). True when written.
    bool Image_SaveTestcardSegments(const TestcardSegments& segments);
    // The title of a ".tc" file; height and width from its header. Throws ScalerError when the
    // file cannot be read or is shorter than its header.
    QString Image_ReadTestcardHeader(const QString& path, int& height, int& width);
    // Sends a ".tc" file to card TestcardNumber. A file that cannot be a card (under 64 or over
    // 270336 bytes) is refused with a message and nothing is sent.
    void Image_SendTestcardFile(const QString& path, QWidget* progressForm);
    // Sends a card held as segments to card cardNumber - 1 (cardNumber counts from 1).
    void Image_ResendTestcard(const TestcardSegments& segments, int cardNumber,
                              QWidget* progressForm);
    // --- The "Program Testcard" command and the image information dialog ---------------------
    // Asks for a picture or a ".tc" file, has the operator confirm the card (and a picture's
    // title) and programs it. False only when the open dialog was cancelled.
    bool Image_LoadFilename(QWidget* progressForm, QWidget* ownerForm);
    // The dialog in its program layout for a picture; the result is ImageInfoResult.
    bool Image_RequestImageTitle(const QString& fileName, QWidget* progressForm);
    // The dialog in its read layout; card receives the chosen card (counted from 0). False when
    // the scaler did not answer the card count or the operator cancelled.
    bool Image_RequestTestcardToRead(int& card);
    void Image_SetInfoResult(bool value) { ImageInfoResult = value; }

    // The whole ".tc" file when it can be a card; otherwise the operator is told and nullopt.
    std::optional<QByteArray> readCardFile(const QString& path);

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
    // Converts the decoded picture (let go afterwards) into marked pairs, the bar showing the
    // rows done. False when the operator aborted.
    bool convertPicture(QImage& image, QWidget* progressForm, PairArray& pairs);
    // The ".tc" save dialog; an empty name when it was cancelled. A name without a suffix gets
    // ".tc".
    QString askTcSaveName();
    void noCommunications();
    // A block or count left unanswered at `where`, whose report is the "No Communiations" box.
    TransferRun::Miss missAt(const QString& where);
    void stopTransfer(QWidget* form);
    // Lets window events run when 10 ms have passed since they last ran.
    bool pumpDue();
    void refuseTooLarge(qint64 size);

    AppContext& m_ctx;
    ProgressSetters m_setters;
    int m_headerWidth = 0;
    int m_headerHeight = 0;
    // Set at the first unacknowledged block: no further block is sent (a ".tc" file being saved
    // is still written whole).
    bool m_sendingStopped = false;
    std::unique_ptr<QSaveFile> m_saveFile;
    QElapsedTimer m_pumpTimer;
    QWidget* m_dialogOwner = nullptr;
    unsigned m_pumpCalls = 0;
};
