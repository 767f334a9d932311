#include "serial_line.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPort>

#include <cerrno>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct SerialParams {
    qint32 baud = 57600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "57600,n,8,1": baud rate, parity, data bits, stop bits.
std::optional<SerialParams> parseSerialParams(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    SerialParams p;
    bool ok = false;
    p.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || p.baud <= 0)
        return std::nullopt;
    static const QHash<QString, QSerialPort::Parity> parities{
        {QStringLiteral("n"), QSerialPort::NoParity},
        {QStringLiteral("e"), QSerialPort::EvenParity},
        {QStringLiteral("o"), QSerialPort::OddParity},
        {QStringLiteral("m"), QSerialPort::MarkParity},
        {QStringLiteral("s"), QSerialPort::SpaceParity}};
    const auto parity = parities.constFind(parts[1].trimmed().toLower());
    if (parity == parities.constEnd())
        return std::nullopt;
    p.parity = *parity;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    p.dataBits = static_cast<QSerialPort::DataBits>(bits);
    static const QHash<QString, QSerialPort::StopBits> stops{
        {QStringLiteral("1"), QSerialPort::OneStop},
        {QStringLiteral("1.5"), QSerialPort::OneAndHalfStop},
        {QStringLiteral("2"), QSerialPort::TwoStop}};
    const auto stop = stops.constFind(parts[3].trimmed());
    if (stop == stops.constEnd())
        return std::nullopt;
    p.stopBits = *stop;
    return p;
}

// A device that went away, in the words of its error.
QString deviceLost(const QString& error) {
    return QStringLiteral("The serial device was lost: %1").arg(error);
}

QString openError(QSerialPort& port, const QString& path) {
    switch (port.error()) {
    case QSerialPort::PermissionError:
        // The serial port also refuses a device whose lock another program holds; a device this
        // user may read and write is refused for that reason, not for want of a group.
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            return QStringLiteral("The serial device %1 is in use by another program").arg(path);
        return QStringLiteral("Permission denied opening %1: add your user to the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again")
            .arg(path);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The serial device %1 does not exist").arg(path);
    case QSerialPort::OpenError:
        return QStringLiteral("The serial device %1 is already open").arg(path);
    default:
        return QStringLiteral("Cannot open the serial device %1: %2").arg(path, port.errorString());
    }
}

} // namespace

QString SerialLine::devicePath(const QString& storedName) {
    const QString name = storedName.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2}):?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    static const QRegularExpression path(QStringLiteral("^/dev/[A-Za-z0-9_./-]+$"));
    if (path.match(name).hasMatch() && QDir::cleanPath(name) == name &&
        !name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return name;
    return {};
}

std::unique_ptr<SerialLine> SerialLine::open(const QString& path, const QString& parameters,
                                             QString& why) {
    const std::optional<SerialParams> params = parseSerialParams(parameters);
    if (!params) {
        why = QStringLiteral("The serial parameters \"%1\" are not valid (for example "
                             "57600,n,8,1)")
                  .arg(parameters);
        return nullptr;
    }
    auto* port = new QSerialPort;
    port->setPortName(path);
    port->setBaudRate(params->baud);
    port->setParity(params->parity);
    port->setDataBits(params->dataBits);
    port->setStopBits(params->stopBits);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        why = openError(*port, path);
        delete port;
        return nullptr;
    }
    return std::unique_ptr<SerialLine>(new SerialLine(port));
}

SerialLine::~SerialLine() {
    if (!m_port)
        return;
    m_port->disconnect();
    m_port->close();
    m_port->deleteLater();
}

void SerialLine::closeNow() {
    delete m_port;
    m_port = nullptr;
}

void SerialLine::onEvents(QObject* context, std::function<void()> input,
                          std::function<void(const QString&)> lost) {
    // A device that goes away shows as a resource error, or as a read that finds the line hung
    // up; the port would report the latter again and again, so the handler lets the line go.
    QObject::connect(m_port, &QSerialPort::errorOccurred, context,
                     [this, lost = std::move(lost)](QSerialPort::SerialPortError e) {
                         if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
                             lost(deviceLost(m_port->errorString()));
                     });
    QObject::connect(m_port, &QSerialPort::readyRead, context, std::move(input));
}

bool SerialLine::isOpen() const {
    return m_port && m_port->isOpen();
}

void SerialLine::readInto(QByteArray& in, qsizetype limit) {
    // The port has read what came into its buffer; readAll() would set aside a large block for
    // every call, and the serial line hands over a byte or two at a time.
    const qsizetype before = in.size();
    const qint64 n = qMin<qint64>(m_port->bytesAvailable(), limit);
    if (n <= 0)
        return;
    in.resize(before + n);
    in.resize(before + qMax<qint64>(0, m_port->read(in.data() + before, n)));
}

qsizetype SerialLine::waiting() const {
    return qsizetype(m_port->bytesAvailable());
}

void SerialLine::readPending() {
    int pending = 0;
    if (::ioctl(int(m_port->handle()), FIONREAD, &pending) == 0 && pending > 0)
        m_port->waitForReadyRead(0);
}

bool SerialLine::write(QByteArrayView bytes, QString& why) {
    qsizetype direct = 0;
    if (m_port->bytesToWrite() == 0) {
        // Nothing is queued in the port, so the bytes go to the device at once: queueing them
        // would first arm the port's write notifier, which wakes the event dispatcher and costs
        // it two more rounds after the send. What the device does not take yet is queued; a
        // device that refuses them (hung up, unplugged) has lost the line, and they did not go
        // out: the port would queue them and tell the error only later.
        while (direct < bytes.size()) {
            const ssize_t n = ::write(int(m_port->handle()), bytes.constData() + direct,
                                      size_t(bytes.size() - direct));
            if (n > 0) {
                direct += qsizetype(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                why = deviceLost(qt_error_string(errno));
                return false;
            }
            break;
        }
    }
    if (direct < bytes.size() &&
        m_port->write(bytes.constData() + direct, bytes.size() - direct) != bytes.size() - direct) {
        why = QStringLiteral("The serial device would not take the command: %1")
                  .arg(m_port->errorString());
        return false;
    }
    m_port->flush();
    return true;
}
