#pragma once

#include <QString>
#include <QTemporaryDir>

// A RAM disk of a given size, for what a program does when the disk fills up mid-write.
// Mounting needs root and a machine that lets root mount; where either is missing, ready()
// is false and why() says which, for the test's skip.
class SmallDisk {
public:
    explicit SmallDisk(qint64 kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return FMounted; }
    const char* why() const { return FWhy; }
    QString path() const { return FDir.path(); }
    QString filePath(const QString& name) const { return FDir.filePath(name); }
    // Gives the mounted disk a new size, keeping its files.
    bool resize(qint64 kib) const;

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    const char* FWhy = "";
};

// Skips the test, with the reason, where no small disk can be had.
#define TW_REQUIRE_SMALL_DISK(disk)                                                                    \
    do {                                                                                               \
        if (!(disk).ready())                                                                           \
            QSKIP((disk).why());                                                                       \
    } while (false)
