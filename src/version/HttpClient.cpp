/*
 * Runs an HTTPS request on the calling thread with libcurl's multi interface and hands the body on
 * to a QIODevice. Get resets the per-request state, sets the options and drives the loop; while
 * curl_multi_perform runs, onHeader records the status and headers, onWrite passes on the body and
 * onProgress looks at the stop flag. A callback that refuses data can tell libcurl no more than
 * that it failed, so it leaves the reason in a member, which Get turns into the matching HttpError
 * after the loop. Since the calls share these members, one client serves one Get at a time.
 */
#include "HttpClient.h"

#include "VersionInfo.h"

#include <QIODevice>

#include <curl/curl.h>

#include <algorithm>

namespace updates {
namespace {

// libcurl's global state is set up once, before any thread exists, and released at exit.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};
const CurlGlobal curlGlobal;

// How often a transfer waiting for data looks at its stop flag.
constexpr int kStopPollMs = 50;

QString sentence(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("The download failed.");
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString secondsText(long ms)
{
    // Rounded to the nearest second, but at least 1: 1499 gives 1, 1500 gives 2, and 200 gives 1
    // rather than 0.
    const long seconds = std::max(1L, (ms + 500) / 1000);
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString userAgent()
{
    const TVersRec v = version::GetVersionRec();
    return QStringLiteral("Tagwright/%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision);
}

} // namespace

// The stop flag is held as a pointer, so it must outlive each Get.
HttpClient::HttpClient(HttpOptions options)
    : FOptions(std::move(options))
{
}

HttpClient::~HttpClient() = default;

QByteArray HttpClient::responseHeader(const QByteArray& name) const
{
    return FHeaders.value(name.toLower());
}

bool HttpClient::exceedsLimit(std::int64_t bytes) const
{
    return FOptions.maxBodyBytes > 0 && bytes > FOptions.maxBodyBytes;
}

// libcurl hands over one complete header line per call; returning anything but the byte count ends
// the transfer with CURLE_WRITE_ERROR.
size_t HttpClient::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* client = static_cast<HttpClient*>(self);
    client->FLastByteMs = client->FClock.elapsed();
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.isEmpty()) {
        // The end of a head: refuse an announced size beyond the limit before any body.
        bool ok = false;
        const qlonglong announced = client->FHeaders.value("content-length").toLongLong(&ok, 10);
        // A missing or unreadable length leaves ok false, and the limit is then enforced by
        // onWrite. The status test keeps the length of a redirect's body from counting.
        if (client->FStatus == 200 && ok && client->exceedsLimit(announced)) {
            client->FTooLarge = true;
            return 0;
        }
    } else if (line.startsWith("HTTP/")) {
        // Each response of a redirect chain starts afresh.
        client->FHeaders.clear();
        client->FStatusLine = line;
        const QList<QByteArray> parts = line.split(' ');
        client->FStatus = parts.size() > 1 ? parts[1].toLong() : 0;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray key = line.left(colon).trimmed().toLower();
        // A repeated header keeps its first value.
        if (!client->FHeaders.contains(key))
            client->FHeaders.insert(key, line.mid(colon + 1).trimmed());
    }
    return size * count;
}

size_t HttpClient::onWrite(char* data, size_t size, size_t count, void* self)
{
    auto* client = static_cast<HttpClient*>(self);
    const size_t bytes = size * count;
    client->FLastByteMs = client->FClock.elapsed();
    if (client->FStatus != 200) {
        // The body of a redirect being followed is dropped; that of any other answer
        // ends the transfer, so it never reaches the target.
        if (client->FOptions.followRedirects && client->FStatus >= 300 && client->FStatus < 400)
            return bytes;
        client->FRejected = true;
        return 0;
    }
    if (bytes == 0)
        return 0;
    // Tested before writing: with a limit of 100 and 90 bytes received, a block of 20 is refused
    // whole and the target keeps its 90.
    if (client->exceedsLimit(client->FBodyBytes + std::int64_t(bytes))) {
        client->FTooLarge = true;
        return 0;
    }
    client->FBodyBytes += std::int64_t(bytes);
    const qint64 written = client->FTarget->write(data, qint64(bytes));
    if (written != qint64(bytes)) {
        client->FWriteError = client->FTarget->errorString();
        return 0;
    }
    return bytes;
}

// A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, so the flag also
// works during a long curl_multi_perform.
int HttpClient::onProgress(void* self, long long, long long, long long, long long)
{
    auto* client = static_cast<HttpClient*>(self);
    return client->FOptions.stop && client->FOptions.stop->load() ? 1 : 0;
}

void HttpClient::Get(const QString& url, QIODevice& target)
{
    FHeaders.clear();
    FStatusLine.clear();
    FStatus = 0;
    FTarget = &target;
    FWriteError.clear();
    FRejected = false;
    FTooLarge = false;
    FBodyBytes = 0;
    FClock.start();
    // Until the first byte arrives the stall time runs from the start of the clock, so connecting
    // counts towards it.
    FLastByteMs = 0;

    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!curl || !multi) {
        if (curl)
            curl_easy_cleanup(curl);
        if (multi)
            curl_multi_cleanup(multi);
        throw HttpError(QStringLiteral("The network library could not be started."));
    }
    // Zeroed so that an empty buffer shows that libcurl left no text; it has to live until the
    // handle is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caFile = FOptions.caFile.toLocal8Bit();
    const QByteArray agent = userAgent().toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, FOptions.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // Clears the built-in certificate directory, so that trust rests on the given file.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    } else {
#ifdef _WIN32
        // OpenSSL has no bundle of its own there: use the Windows certificate store.
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
    }
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, FOptions.connectTimeoutMs);
    if (FOptions.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, FOptions.totalTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which do not mix with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Without this 0 libcurl does not call the progress function.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpClient::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    const auto stopped = [this] { return FOptions.stop && FOptions.stop->load(); };
    const auto stalled = [this] {
        return FOptions.stallTimeoutMs > 0 && FClock.elapsed() - FLastByteMs >= FOptions.stallTimeoutMs;
    };
    CURLcode result = CURLE_OK;
    bool aborted = false;
    bool gaveUp = false;
    curl_multi_add_handle(multi, curl);
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Waits for network activity, but for at most kStopPollMs, so that the stop flag and the
        // stall limit are looked at even when nothing arrives.
        if (running > 0 && !stopped())
            curl_multi_poll(multi, nullptr, 0, kStopPollMs, nullptr);
        // The flag wins even over a transfer that has just finished.
        if (stopped()) {
            aborted = true;
            break;
        }
        if (running > 0 && stalled()) {
            gaveUp = true;
            break;
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        // A loop left early may have no final message, and result then stays CURLE_OK; that is why
        // gaveUp and aborted are tested first below. The second condition keeps CURLE_FAILED_INIT
        // from being overwritten.
        if (message->msg == CURLMSG_DONE && result == CURLE_OK)
            result = message->data.result;
    }
    // libcurl wants the easy handle taken out of the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    FTarget = nullptr;

    // The checks run from the specific cause to the general one: refused answers, oversized bodies
    // and failed writes all end as CURLE_WRITE_ERROR, and the members tell them apart.
    if (gaveUp)
        throw HttpError(QStringLiteral("The server sent nothing for %1, so the download was stopped.")
                            .arg(secondsText(FOptions.stallTimeoutMs)));
    if (aborted || result == CURLE_ABORTED_BY_CALLBACK)
        throw HttpError(FOptions.stopMessage.isEmpty() ? QStringLiteral("The download was stopped.")
                                                       : FOptions.stopMessage);
    const QString statusError = QStringLiteral("The server answered %1.")
                                    .arg(QString::fromLatin1(FStatusLine.isEmpty()
                                                                 ? QByteArray::number(qlonglong(FStatus))
                                                                 : FStatusLine));
    if (result == CURLE_WRITE_ERROR && FRejected)
        throw HttpError(statusError);
    if (FTooLarge)
        throw HttpError(QStringLiteral("The download is larger than the %1 bytes expected, so it was stopped.")
                            .arg(FOptions.maxBodyBytes));
    if (result == CURLE_WRITE_ERROR && !FWriteError.isEmpty())
        throw HttpError(sentence(FWriteError));
    if (result != CURLE_OK)
        throw HttpError(sentence(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result))));
    // An answer without a body does not reach onWrite, so an empty 404 ends as CURLE_OK and is
    // caught here.
    if (FStatus != 200)
        throw HttpError(statusError);
}

} // namespace updates
