// Opens one prepared-output file in a process of its own under limits, for the tests that
// bound what opening a file may cost:
//   tgp_open_probe <file> <times the file's size> <extra MiB>
// The address space may grow by <times> x the file's size plus <extra> MiB over what the
// process holds before it opens the file; an alarm ends a process that blocks. Prints
// "ok <pages>" or "refused <problem> <message>"; exits 0 either way, 3 when memory ran out.
#include "PreparedFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The process's address space now, in bytes (VmSize).
long long addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tgp_open_probe <file> <times size> <extra MiB>\n");
        return 2;
    }
    alarm(120);   // a file that blocks the reader ends the probe with SIGALRM
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double times = std::atof(argv[2]);
    const long long extra = std::atoll(argv[3]) * 1024 * 1024;
    // Warm up what the first open allocates once (codecs, message strings) before measuring.
    (void)report::parsePrepared(QByteArray("{}"), QStringLiteral("warm-up"));
    const long long base = addressSpace();
    if (base < 0)
        return 2;
    const long long size = QFileInfo(path).isFile() ? QFileInfo(path).size() : 0;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(base + (long long)(times * double(size)) + extra);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    try {
        const report::PreparedFileResult r = report::openPreparedFile(path);
        if (r.ok())
            std::printf("ok %zu\n", r.report->pages.size());
        else
            std::printf("refused %d %s\n", int(r.problem), qPrintable(r.message));
    } catch (const std::bad_alloc&) {
        std::printf("out of memory\n");
        return 3;
    }
    return 0;
}
