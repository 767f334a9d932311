#pragma once
// The link's serial side: a serial port opened with the link settings' text ("57600,n,8,1"), the
// names a stored port may have ("COM1:" is /dev/ttyS0), and the bytes in and out. A command goes
// to the device in one system call when nothing is queued before it; an answer is read as the
// port hands it over. A device that goes away (unplugged, or the far end of a terminal closed)
// is reported once through the lost handler.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QSerialPort;

class SerialLine {
public:
    // The device a stored port name stands for: "COMn:" -> /dev/ttyS(n-1); a device path
    // ("/dev/...") as it stands; any other text -> empty (refused).
    static QString devicePath(const QString& storedName);

    // Opens `path` with `parameters`; nullptr and `why` (in words an operator can act on) when
    // it cannot.
    static std::unique_ptr<SerialLine> open(const QString& path, const QString& parameters,
                                            QString& why);
    // Lets the device go; a port that is the sender of the event being handled goes once that
    // is done.
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // `input` runs (in `context`'s thread) whenever the port has input; `lost` when the device
    // went away. Either may close the line (delete it) before it returns.
    void onEvents(QObject* context, std::function<void()> input,
                  std::function<void(const QString&)> lost);
    bool isOpen() const;
    // Appends what the port has read to `in`, at most `limit` bytes.
    void readInto(QByteArray& in, qsizetype limit);
    // How many bytes the port has read that wait to be taken.
    qsizetype waiting() const;
    // Has the port read what the device holds now (its input handler runs for it).
    void readPending();
    // Sends the bytes; false, with `why` in words an operator can act on, when the device refused
    // them (the line is gone) or the port would not take them: they did not go out.
    bool write(QByteArrayView bytes, QString& why);
    // Lets the device go at once (the link is being destroyed: no event is in progress).
    void closeNow();

private:
    explicit SerialLine(QSerialPort* port) : m_port(port) {}
    QSerialPort* m_port;
};
