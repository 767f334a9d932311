#pragma once
// The download module's one entry point, looked up by name in libq5download.so: it makes a
// Downloader, which fetches one address at a time over HTTP(S) with Qt Network. The update check
// loads the module with its first download, so the program starts without Qt Network.

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>

struct DownloadRequest {
    QUrl url;
    // The most bytes kept: one more ends the transfer at once (overCap), with no more than
    // cap + 1 bytes and one read buffer held.
    qint64 cap = 0;
    int idleMs = 30000;           // a transfer idle this long fails (NoInternet)
    QList<QByteArray> extraCaPem; // certificates trusted besides the system's, in PEM
    std::function<void(qint64 received, qint64 total)> progress;
};

struct DownloadResult {
    enum class Failure { None, NotFound, NoInternet, ProxyAuthentication, Other };
    QByteArray data;      // at most cap + 1 bytes
    bool overCap = false; // the announced length or the bytes received passed the cap
    Failure failure = Failure::None;
    int status = 0;               // the HTTP status
    std::optional<qint64> length; // the announced length
};

class Downloader {
public:
    virtual ~Downloader() = default;
    // Fetches request.url, with the events running until the transfer ends; abort(), called
    // from an event meanwhile, ends it early.
    virtual void fetch(const DownloadRequest& request, DownloadResult& result) = 0;
    virtual void abort() = 0;
};

#define Q5_DOWNLOAD_ENTRY "q5_new_downloader"
using NewDownloaderEntry = Downloader* (*)();
