#pragma once
// The scaler link: carries bytes to and from the scaler over a serial port or TCP. Texts are byte
// strings (one byte per character, codes 0..255). With hex = true the text is pairs of hex digits
// and the bytes they spell are sent; with false the bytes go as they are. Replies and end texts are
// plain bytes.
//
// Every wait runs a local event loop until the reply is complete or the deadline passes, so the
// window stays alive and a transfer runs at the wire's own speed. Input that arrived before a send
// (a late answer to an earlier command) is dropped before the next command goes out.

#include "records.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

class ScalerLink : public QObject {
    Q_OBJECT
public:
    // Gives the link settings of a channel (unit number) when the link opens.
    using ConfigProvider = std::function<LinkSettings(int channel)>;
    // Maps a stored serial port name ("COM1:") to a device path; empty = not a known port.
    using PortMapper = std::function<QString(const QString& storedName)>;

    explicit ScalerLink(QObject* parent = nullptr);
    ~ScalerLink() override;

    void setConfigProvider(ConfigProvider provider);
    void setPortMapper(PortMapper mapper);

    // Opens the link of `channel`; false (with lastError()) when it cannot be opened or its
    // settings are invalid.
    bool OpenLink(int channel);
    void FlushInput();
    void CloseLink();
    bool IsOpen() const;

    // reply = the first `count` bytes received; true when they came within `ms`.
    bool SendAndReadCount(const QByteArray& text, QByteArray& reply, int count, int ms, bool hex);
    bool SendBlockAndReadCount(const QByteArray& block, QByteArray& reply, int count, int ms,
                               bool hex);
    // reply = everything received up to and including `endText`; true when it came within `ms`.
    // An empty end text collects for the whole time-out (and returns true).
    bool SendAndWaitFor(const QByteArray& text, const QByteArray& endText, QByteArray& reply,
                        int ms, bool hex);
    // reply = one complete answering block frame ('S', count, ...), once its count is satisfied.
    bool SendAndReadFrame(const QByteArray& text, QByteArray& reply, int ms, bool hex);
    void SendText(const QByteArray& text, bool hex);
    void SetLinkParameter(int value);

    static QByteArray HexToText(const QByteArray& hex);
    static QByteArray TextToHex(const QByteArray& text);
    static QByteArray HexToBinary(const QByteArray& hex);

    QString lastError() const;

    // The default port mapping: "COMn:" -> /dev/ttyS(n-1); a device path ("/dev/...") as it stands.
    static QString defaultPortMapping(const QString& storedName);

Q_SIGNALS:
    // Every byte string put on the line and every chunk received (for tests and diagnostics).
    void sent(const QByteArray& bytes);
    void received(const QByteArray& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
