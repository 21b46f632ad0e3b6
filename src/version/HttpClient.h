#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <stdexcept>

class QIODevice;

namespace updates {

// A failed HTTPS request; the message is the text shown to the user.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};

struct HttpOptions {
    // PEM file of the certificates to trust; empty: the system's trust store.
    QString caFile;
    // Up to 16 redirects, each to an https address; otherwise a redirect is an error.
    bool followRedirects = false;
    long connectTimeoutMs = 3000;
    // The whole transfer, connection included (0: no limit).
    long totalTimeoutMs = 0;
    // A transfer that receives no byte (head or body) for this long is ended, however long
    // it has run before (0: no limit).
    long stallTimeoutMs = 0;
    // A body larger than this is refused: at once when the server announces it, otherwise
    // as soon as one byte more arrives; nothing beyond it reaches the target (0: no limit).
    std::int64_t maxBodyBytes = 0;
    // Set from another thread to end the transfer at once, even while no data arrives.
    const std::atomic<bool>* stop = nullptr;
    QString stopMessage;
};

// A blocking HTTPS GET over libcurl: the server's certificate and host name are always
// verified, only https is spoken, and only a final status 200 is accepted; the body of any
// other answer is never written to the target.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Writes the body into target; throws HttpError on any failure. A failing write of the
    // target ends the transfer with the target's error string.
    void Get(const QString& url, QIODevice& target);

    // A header of the last response (name in any case); empty when it was not sent.
    // Safe to call from another thread while the requesting thread is blocked in a write.
    QByteArray responseHeader(const QByteArray& name) const;

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, long long, long long, long long, long long);
    bool exceedsLimit(std::int64_t bytes) const;

    HttpOptions FOptions;
    QMap<QByteArray, QByteArray> FHeaders;
    QByteArray FStatusLine;
    long FStatus = 0;
    QIODevice* FTarget = nullptr;
    QString FWriteError;
    bool FRejected = false;
    bool FTooLarge = false;
    std::int64_t FBodyBytes = 0;
    std::int64_t FLastByteMs = 0;   // on FClock, when the last byte arrived
    QElapsedTimer FClock;
};

} // namespace updates
