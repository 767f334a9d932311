// The download module: the program loads it with the update check's first download, and Qt
// Network with it.
#include "download_module.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

constexpr qint64 kReadBuffer = 64 * 1024;

class NetworkDownloader final : public Downloader {
public:
    void fetch(const DownloadRequest& request, DownloadResult& result) override;
    void abort() override {
        if (m_reply)
            m_reply->abort();
    }

private:
    QNetworkAccessManager m_nam;
    QNetworkReply* m_reply = nullptr;
};

DownloadResult::Failure failureOf(QNetworkReply::NetworkError err) {
    switch (err) {
    case QNetworkReply::NoError:
        return DownloadResult::Failure::None;
    case QNetworkReply::ContentNotFoundError:
        return DownloadResult::Failure::NotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer's idle time-out
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return DownloadResult::Failure::NoInternet;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return DownloadResult::Failure::ProxyAuthentication;
    default:
        return DownloadResult::Failure::Other;
    }
}

void NetworkDownloader::fetch(const DownloadRequest& request, DownloadResult& result) {
    result = DownloadResult{};
    const qint64 cap = request.cap;
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::SameOriginRedirectPolicy);
    req.setMaximumRedirectsAllowed(3);
    req.setTransferTimeout(request.idleMs);
    if (!request.extraCaPem.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        for (const QByteArray& pem : request.extraCaPem)
            ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        req.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = m_nam.get(req);
    // Qt Network reads ahead of the reader only this far (its own default has no limit): a file
    // that passes its cap ends the transfer with no more than this held besides the bytes kept.
    reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    QByteArray& data = result.data;
    // Room for the most that is kept, taken once: growing by copies would hold the old bytes and
    // the new at once. Pages no byte reaches are never used.
    data.reserve(cap + 1);
    bool& overCap = result.overCap;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        data += reply->read(qMin(reply->bytesAvailable(), cap + 1 - data.size()));
        if (data.size() > cap) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        if (request.progress)
            request.progress(got, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The loop was left before the end (the program is ending): the download is given up.
    if (!reply->isFinished())
        reply->abort();
    if (!overCap && reply->bytesAvailable() > 0)
        data += reply->read(qMin(reply->bytesAvailable(), cap + 1 - data.size()));
    if (data.size() > cap)
        overCap = true;
    result.failure = failureOf(reply->error());
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        result.length = length.toLongLong();
    m_reply = nullptr;
    reply->deleteLater();
}

} // namespace

extern "C" Q_DECL_EXPORT Downloader* q5_new_downloader() {
    return new NetworkDownloader;
}

// The entry point has the type the program calls it through.
[[maybe_unused]] static constexpr NewDownloaderEntry kEntry = &q5_new_downloader;
