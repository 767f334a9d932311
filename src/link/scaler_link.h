#pragma once
// The scaler link: carries bytes to and from the scaler over a serial port or TCP. Texts are byte
// strings (one byte per character, codes 0..255). With hex = true the text is pairs of hex digits
// and the bytes they spell are sent; with false the bytes go as they are. Replies and end texts are
// plain bytes.
//
// Every wait handles the program's events until the reply is complete or the deadline passes, so
// the window stays alive and a transfer runs at the wire's own speed; before it ends without its
// reply it reads what has already reached the machine, and judges that too. Input that arrived
// before a send (a late answer to an earlier command) is dropped before the next command goes
// out. A call with an empty text sends nothing and drops nothing: it only listens.
//
// Input kept while waiting is bounded (InputLimit bytes, or the count a call asks for when that is
// more): a peer that floods the line loses its oldest bytes, never the program's memory, and every
// wait ends at its deadline whatever keeps arriving. A link that closes under the program (the
// peer hangs up, the device goes away) is reported once through linkLost(); until it is opened
// again wasLost() tells it apart from a link closed on purpose. A scaler that has stopped
// answering is given up the same way (declareLost), so the rest of the program meets one kind of
// loss; whoever tells the operator of a loss takes it first (takeLoss), so it is told once.

#include "hex_digits.h"
#include "link_timings.h"
#include "records.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class ScalerLink : public QObject {
    Q_OBJECT
public:
    // The most input kept while a reply is awaited (a few times the longest answer, a block frame
    // of 257 bytes).
    static constexpr qsizetype InputLimit = 4096;

    // Gives the link settings of a channel (unit number) when the link opens; nullopt when the
    // program has no unit of that number.
    using ConfigProvider = std::function<std::optional<LinkSettings>(int channel)>;

    explicit ScalerLink(QObject* parent = nullptr);
    ~ScalerLink() override;

    // How long the link and the exchanges over it wait (the program's defaults until changed).
    LinkTimings& timings();
    const LinkTimings& timings() const;

    void setConfigProvider(ConfigProvider provider);

    // Opens the link of `channel`; false (with lastError()) when it cannot be opened or its
    // settings are invalid.
    bool OpenLink(int channel);
    void FlushInput();
    void CloseLink();
    bool IsOpen() const;
    // True once the link closed under the program, until it is opened or closed again.
    bool wasLost() const;
    // How many times the link has been lost since it was made.
    int lossCount() const;
    // How many texts have gone out on the line since the link was made: a call that leaves it as
    // it was sent nothing (its text was empty, or the link was lost or would not take it).
    quint64 sendCount() const;
    // Gives the link up as lost (the scaler has stopped answering): the device is let go and
    // linkLost() is emitted, exactly as when it closes under the program. Nothing on a link that
    // is not open or already lost.
    void declareLost(const QString& reason);
    // True for the first call after a loss, false for every later one and while the link is not
    // lost: the caller that has it tells the operator.
    bool takeLoss();
    // Closes the link for the rest of the run: nothing is opened or sent any more (the program is
    // ending).
    void closeForGood();

    // reply = the first `count` bytes received; true when they came within `ms`.
    bool SendAndReadCount(const QByteArray& text, QByteArray& reply, int count, int ms, bool hex);
    // Sends the block and puts up to `count` received bytes into reply; true when `count` came.
    bool SendBlockAndReadCount(const QByteArray& block, QByteArray& reply, int count, int ms,
                               bool hex);
    // reply = everything received up to and including `endText`; true when it came within `ms`.
    // An empty end text collects for the whole time-out (and returns true).
    bool SendAndWaitFor(const QByteArray& text, const QByteArray& endText, QByteArray& reply,
                        int ms, bool hex);
    // reply = one complete answering block frame ('S', count, count bytes), once its count is
    // satisfied; bytes before the 'S' are no part of it. False when none came in time, with
    // reply = everything that came instead (empty when nothing came).
    bool SendAndReadFrame(const QByteArray& text, QByteArray& reply, int ms, bool hex);
    // Sends `text` (bytes as they are) and waits for its own answer: a whole answer line that
    // begins with one of `heads` (up to and including its carriage return), or, where `heads`
    // holds the acknowledgement, its five characters (reply = "F4040"). Which bytes answer is
    // answer_scan.h's rule: an acknowledgement whose line may still be another answer, and does
    // not end in time, is none. On a time-out, reply = everything received (its newest InputLimit
    // bytes), the lines passed over among it.
    bool SendAndWaitForAnswer(QByteArrayView text, std::initializer_list<QByteArrayView> heads,
                              QByteArray& reply, int ms);
    void SendText(const QByteArray& text, bool hex);
    // Kept for the callers that set it (1 while the version is asked, 5 afterwards); the
    // transports here have nothing to tune with it.
    void SetLinkParameter(int value);
    int linkParameter() const;

    // Each pair becomes the byte with that code (a pair is read as hex up to its first non-hex
    // character; a lone last digit counts on its own).
    static QByteArray HexToText(const QByteArray& hex);
    // Each byte becomes two upper-case hex digits ("F" gives "46").
    static QByteArray TextToHex(const QByteArray& text);
    // The hex value as binary digits, most significant first, at least eight ("5" -> "00000101").
    static QByteArray HexToBinary(const QByteArray& hex);

    QString lastError() const;

    // A block transfer (the resolution table, a test card, firmware, the restart and its
    // identification) holds the link from its first frame to its last, also between frames while
    // the window's events are handled. Scopes nest.
    class BlockTransfer {
    public:
        explicit BlockTransfer(ScalerLink& link);
        ~BlockTransfer();
        BlockTransfer(const BlockTransfer&) = delete;
        BlockTransfer& operator=(const BlockTransfer&) = delete;

    private:
        ScalerLink& m_link;
    };
    // True while a wait runs or a block transfer is open: an exchange begun now (from an event
    // handled meanwhile) would put its frame between another exchange's frames.
    bool busy() const;

    // The device a stored serial port name opens: "COMn:" -> /dev/ttyS(n-1); a device path
    // ("/dev/...") as it stands; any other text -> empty (refused).
    static QString devicePath(const QString& storedName);
    // The address and port forms OpenLink accepts (dotted IPv4 or an IPv6 literal; 1 to 65535).
    static bool isValidAddress(const QString& text);
    static bool isValidPort(const QString& text);

Q_SIGNALS:
    // Every byte string put on the line and every chunk received (for tests and diagnostics).
    void sent(const QByteArray& bytes);
    void received(const QByteArray& bytes);
    // The link closed under the program; `reason` says how (also in lastError()).
    void linkLost(const QString& reason);

private:
    bool openTcp(const LinkSettings& settings);
    bool openSerial(const LinkSettings& settings);
    // Returns how many bytes it took.
    qsizetype takeInput();
    // Takes what has reached the machine and not been read yet, as the input handler would: all
    // of it, however many reads that takes.
    void takeArrived();
    QByteArray takeAll();
    bool send(QByteArrayView bytes);
    bool sendForReply(const QByteArray& text, bool hex, QByteArray& reply);
    bool put(QByteArrayView bytes);
    void dropDevice();

    struct Impl;
    std::unique_ptr<Impl> d;
};
