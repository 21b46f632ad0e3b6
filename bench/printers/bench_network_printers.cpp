// The print dialog lists the saved network printers each time it opens. Times that listing
// (and the peak memory of this process) for settings files a user's editor or anything else
// may leave: a size line claiming 2^31-1 entries, and 10^3, 10^5 and 10^6 real entries.
// Reading the file is Qt's; the listing after it must stay within the bound of entries.
#include "NetworkPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakMb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss / 1024;
}

QByteArray settingsText(qint64 claimed, int real)
{
    QByteArray out = "[DirectPrinters]\nsize=" + QByteArray::number(claimed) + "\n";
    out.reserve(qsizetype(real) * 64);
    for (int i = 1; i <= real; ++i)
        out += QByteArray::number(i) + "\\address=tcp:10." + QByteArray::number(i / 62500 % 250) + '.'
               + QByteArray::number(i / 250 % 250) + '.' + QByteArray::number(i % 250 + 1) + '\n'
               + QByteArray::number(i) + "\\model=PT-P750W\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TagwrightBench"));
    struct Case {
        const char* name;
        qint64 claimed;
        int real;
    };
    const Case cases[] = {{"size=2147483647, 3 entries", 2147483647, 3},
                          {"1 000 entries", 1000, 1000},
                          {"100 000 entries", 100000, 100000},
                          {"1 000 000 entries", 1000000, 1000000}};
    std::printf("%-28s %10s %10s %8s %10s\n", "settings file", "file MB", "list ms", "listed", "peak MB");
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own per case: Qt keeps what it read of a file it has seen.
        QCoreApplication::setApplicationName(QStringLiteral("Case%1").arg(++n));
        const QString path = QSettings().fileName();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        const QByteArray text = settingsText(c.claimed, c.real);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        QElapsedTimer clock;
        clock.start();
        QString note;
        const auto list = printing::ptouch::networkPrinters(&note);
        const double ms = clock.nsecsElapsed() / 1e6;
        std::printf("%-28s %10.1f %10.1f %8zu %10ld\n", c.name, text.size() / 1e6, ms, list.size(), peakMb());
    }
    return 0;
}
