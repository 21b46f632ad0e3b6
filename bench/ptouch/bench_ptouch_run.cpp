// A direct run of simple labels against a sink on loopback, against the same run's --pdf and
// against a plain loop (cairo draws each label, thresholds it, PackBits it, writes it to the
// socket): time, peak memory, and the time from the connection to the first byte at the
// sink. Each measurement runs in a process of its own, so that peaks do not mix.
//   bench_ptouch_run [N ...]          the table (1 000, 10 000 and 100 000 labels by default)
//   bench_ptouch_run direct|pdf|plain N   one measurement, as key=value lines
#include "PdfExport.h"
#include "PtouchRaster.h"
#include "PtouchRun.h"
#include "PtouchTcp.h"
#include "SimpleLabelPages.h"

#include <cairo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

QString textOf(int i)
{
    return QStringLiteral("ODF %1 / Port %2").arg(i / 48 + 1).arg(i % 48 + 1);
}

qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// CPU time of the whole process so far (the sink's thread included, alike in every mode):
// steadier than the wall clock on a shared machine.
double cpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes one connection on 127.0.0.1 and drops what it reads, noting when it was accepted and
// when the first byte came. Stops at the peer's end, or after a minute of nothing.
class Sink {
public:
    Sink()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 1) != 0)
            qFatal("no loopback sink");
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { serve(); });
    }
    ~Sink()
    {
        FThread.join();
        ::close(FListen);
    }
    quint16 port() const { return FPort; }
    void wait() { FThread.join(); FThread = std::thread([] {}); }
    Clock::time_point accepted, firstByte, lastByte;
    qint64 bytes = 0;

private:
    void serve()
    {
        pollfd p{FListen, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            return;
        const int c = ::accept(FListen, nullptr, nullptr);
        accepted = Clock::now();
        static char buffer[256 * 1024];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 60000) <= 0)
                break;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (bytes == 0)
                firstByte = Clock::now();
            bytes += n;
            lastByte = Clock::now();
        }
        ::close(c);
    }
    int FListen = -1;
    quint16 FPort = 0;
    std::thread FThread;
};

std::shared_ptr<const report::PreparedReport> prepared(int labels)
{
    QStringList lines;
    for (int i = 0; i < labels; ++i)
        lines << textOf(i);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape12mm, 1);
    return rep.Prepare();
}

int direct(int labels)
{
    const auto rep = prepared(labels);
    Sink sink;
    using namespace printing::ptouch;
    const double cpu0 = cpuMs();
    const auto start = Clock::now();
    TcpTransport link(QStringLiteral("127.0.0.1"), sink.port(), QStringLiteral("PT-P750W"));
    QString error;
    if (!link.open(2000, &error))
        qFatal("%s", qPrintable(error));
    const auto connected = Clock::now();
    RunRequest r;
    r.report = rep.get();
    for (int i = 0; i < labels; ++i)
        r.order.push_back(i);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    const RunOutcome out = printRun(link, r);
    if (!out.ok)
        qFatal("%s", qPrintable(out.message));
    sink.wait();
    std::printf("cpu=%.1f\nms=%.1f\nfirst=%.2f\nconnect=%.2f\nbytes=%lld\npeak=%lld\n", cpuMs() - cpu0, ms(start, sink.lastByte),
                ms(sink.accepted, sink.firstByte), ms(start, connected), static_cast<long long>(sink.bytes), peakKiB());
    return 0;
}

int pdf(int labels)
{
    const auto rep = prepared(labels);
    const auto start = Clock::now();
    QFile out(QStringLiteral("/dev/null"));
    if (!out.open(QIODevice::WriteOnly) || !report::writePdf(*rep, out))
        qFatal("no PDF");
    std::printf("ms=%.1f\npeak=%lld\n", ms(start, Clock::now()), peakKiB());
    return 0;
}

// The least a direct run costs: each label drawn by cairo's toy text on the 12 mm band of a
// 128-pin head, thresholded, PackBits-packed and written as it is made.
int plain(int labels)
{
    using namespace printing::ptouch;
    // The labels' lengths as the program lays them out, so that both send as many lines.
    std::vector<int> lengths;
    {
        const auto rep = prepared(labels);
        for (const report::PreparedPage page : rep->pages)
            lengths.push_back(int(std::lround(page.paperWidth.value() * 180 / 25.4)));
    }
    Sink sink;
    const double cpu0 = cpuMs();
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(sink.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        qFatal("no connection");
    auto send = [fd](const QByteArray& b) {
        for (qsizetype at = 0; at < b.size();) {
            const ssize_t n = ::send(fd, b.constData() + at, size_t(b.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                qFatal("send failed");
            at += n;
        }
    };
    send(jobStart());
    const int pins = 70, firstPin = 29, bytesPerLine = 16;
    QByteArray page, dots;
    for (int i = 0; i < labels; ++i) {
        const QByteArray text = textOf(i).toUtf8();
        const int lines = lengths[std::size_t(i)];
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pins, lines);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_translate(cr, pins / 2.0 + 22, lines - 14);   // the text across the band, as large as ours
        cairo_rotate(cr, -M_PI / 2);
        cairo_set_font_size(cr, 64);
        cairo_move_to(cr, 0, 0);
        cairo_show_text(cr, text.constData());
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        page.clear();
        page.append("\x1b\x69\x61\x01\x1b\x69\x7a\x84\x00\x0c\x00", 11);
        page.append("\x00\x00\x00\x00\x00\x00", 6);
        page.append("\x4d\x02", 2);
        for (int row = 0; row < lines; ++row) {
            dots.fill('\0', bytesPerLine);
            const auto* px = reinterpret_cast<const quint32*>(data + qsizetype(row) * stride);
            bool ink = false;
            for (int c = 0; c < pins; ++c)
                if ((px[c] & 0xFF00) < 0x8000) {
                    const int pin = firstPin + c;
                    dots[pin >> 3] = char(dots[pin >> 3] | (0x80 >> (pin & 7)));
                    ink = true;
                }
            if (!ink) {
                page.append('Z');
                continue;
            }
            const QByteArray packed = packBits(dots.constData(), bytesPerLine);
            page.append('G').append(char(packed.size())).append('\0').append(packed);
        }
        page.append(i + 1 == labels ? '\x1a' : '\x0c');
        cairo_surface_destroy(s);
        send(page);
    }
    ::shutdown(fd, SHUT_WR);
    sink.wait();
    ::close(fd);
    std::printf("cpu=%.1f\nms=%.1f\nfirst=%.2f\nbytes=%lld\npeak=%lld\n", cpuMs() - cpu0, ms(start, sink.lastByte), ms(sink.accepted, sink.firstByte),
                static_cast<long long>(sink.bytes), peakKiB());
    return 0;
}

QHash<QString, double> measure(const QString& mode, int labels)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(labels)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("%s %d failed: %s", qPrintable(mode), labels, child.readAllStandardError().constData());
    QHash<QString, double> out;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            out.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toDouble());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2) {
        const int n = args[1].toInt();
        if (args[0] == QStringLiteral("direct"))
            return direct(n);
        if (args[0] == QStringLiteral("pdf"))
            return pdf(n);
        if (args[0] == QStringLiteral("plain"))
            return plain(n);
    }
    QList<int> counts;
    for (const QString& a : args)
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {1000, 10000, 100000};
    std::printf("%7s %10s %10s %6s %10s %10s %6s %9s %9s %6s %9s %16s\n", "labels", "direct ms", "plain ms", "x", "direct cpu",
                "plain cpu", "x", "direct MB", "pdf MB", "x", "1st byte", "MB sent (plain)");
    for (int n : counts) {
        // Paired: direct, plain, then the PDF; the best of three rounds each (by CPU time).
        QHash<QString, double> d, p, f;
        for (int round = 0; round < 3; ++round) {
            const auto d1 = measure(QStringLiteral("direct"), n), p1 = measure(QStringLiteral("plain"), n),
                       f1 = measure(QStringLiteral("pdf"), n);
            if (round == 0 || d1[QStringLiteral("cpu")] < d[QStringLiteral("cpu")])
                d = d1;
            if (round == 0 || p1[QStringLiteral("cpu")] < p[QStringLiteral("cpu")])
                p = p1;
            if (round == 0 || f1[QStringLiteral("peak")] < f[QStringLiteral("peak")])
                f = f1;
        }
        const QString ms = QStringLiteral("ms"), cpu = QStringLiteral("cpu"), peak = QStringLiteral("peak"),
                      bytes = QStringLiteral("bytes");
        std::printf("%7d %10.1f %10.1f %6.2f %10.1f %10.1f %6.2f %9.1f %9.1f %6.2f %7.2fms %7.1f (%6.1f)\n", n, d[ms], p[ms],
                    d[ms] / p[ms], d[cpu], p[cpu], d[cpu] / p[cpu], d[peak] / 1024, f[peak] / 1024, d[peak] / f[peak],
                    d[QStringLiteral("first")], d[bytes] / 1e6, p[bytes] / 1e6);
        std::fflush(stdout);
    }
    return 0;
}
