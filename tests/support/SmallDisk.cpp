/*
 * Mounts a tmpfs of a chosen size over a temporary folder and unmounts it on destruction. One flag
 * keeps the outcome of the mount, and resizing and unmounting depend on it.
 */
#include "SmallDisk.h"

#include <QProcess>

#include <unistd.h>

SmallDisk::SmallDisk(qint64 kib)
{
    if (geteuid() != 0) {
        FWhy = "mounting a small file system needs root, which this run does not have";
        return;
    }
    const QStringList args{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=%1k").arg(kib), QStringLiteral("tagwright-test"), FDir.path()};
    FMounted = FDir.isValid() && QProcess::execute(QStringLiteral("mount"), args) == 0;
    if (!FMounted)
        FWhy = "this machine does not let root mount a file system (a container without the right to)";
}

SmallDisk::~SmallDisk()
{
    // This runs before FDir is destroyed; QTemporaryDir could not remove a folder that is still a
    // mount point.
    if (FMounted)
        QProcess::execute(QStringLiteral("umount"), {FDir.path()});
}

bool SmallDisk::resize(qint64 kib) const
{
    return FMounted
           && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,size=%1k").arg(kib),
                                                          FDir.path()}) == 0;
}
