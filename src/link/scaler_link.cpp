// Placeholder until the transports land: the link never opens.
#include "scaler_link.h"

struct ScalerLink::Impl {
    ConfigProvider config;
    PortMapper mapper;
    QString error;
};

ScalerLink::ScalerLink(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
ScalerLink::~ScalerLink() = default;
void ScalerLink::setConfigProvider(ConfigProvider p) { d->config = std::move(p); }
void ScalerLink::setPortMapper(PortMapper m) { d->mapper = std::move(m); }
bool ScalerLink::OpenLink(int) { return false; }
void ScalerLink::FlushInput() {}
void ScalerLink::CloseLink() {}
bool ScalerLink::IsOpen() const { return false; }
bool ScalerLink::SendAndReadCount(const QByteArray&, QByteArray&, int, int, bool) { return false; }
bool ScalerLink::SendBlockAndReadCount(const QByteArray&, QByteArray&, int, int, bool) { return false; }
bool ScalerLink::SendAndWaitFor(const QByteArray&, const QByteArray&, QByteArray&, int, bool) { return false; }
bool ScalerLink::SendAndReadFrame(const QByteArray&, QByteArray&, int, bool) { return false; }
void ScalerLink::SendText(const QByteArray&, bool) {}
void ScalerLink::SetLinkParameter(int) {}
QByteArray ScalerLink::HexToText(const QByteArray& hex) { return QByteArray::fromHex(hex); }
QByteArray ScalerLink::TextToHex(const QByteArray& text) { return text.toHex().toUpper(); }
QByteArray ScalerLink::HexToBinary(const QByteArray&) { return {}; }
QString ScalerLink::lastError() const { return d->error; }
QString ScalerLink::defaultPortMapping(const QString&) { return {}; }
