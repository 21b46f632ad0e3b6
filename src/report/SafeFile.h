#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace report {

// Writes a file through a temporary file beside it that replaces the chosen name only when
// everything was written, so a failure never leaves a partial file under that name. A link
// to a file stays a link: the file it leads to is replaced. A FIFO or a character device at
// the name (or at the end of its links) is written through as a stream, with no temporary
// file; a terminal, disk device or socket is refused; none is ever replaced by a file.
// `write` fills the device and returns false when it could not. Returns an empty string on
// success, otherwise one sentence for the user.
[[nodiscard]] QString writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write);

// Writes several files of one folder that replace their names together: all are written
// into a hidden staging folder beside them first (see StagingFolder), and only when all
// were written do they take their names, one rename each, while stop signals wait. A
// failure leaves every file that was there as it was and nothing of ours behind. Only
// regular files (or links to them, followed) are replaced. `write` fills the device of
// file `index`. Empty on success, otherwise one sentence.
[[nodiscard]] QString writeFilesTogether(const QStringList& paths, const std::function<bool(int index, QIODevice&)>& write);

// Whether two names lead to the same file (same device and inode, links followed); false
// when either does not exist. The descriptor form compares with an open file.
bool sameFile(const QString& a, const QString& b);
bool sameFile(const QString& a, int descriptor);

// The contents of a file the user chose, read only if it is a regular file and at most
// `maxBytes` long. Never blocks on a FIFO or device and never reads more than maxBytes + 1.
struct BoundedRead {
    enum class Status { Read, Unreadable, NotRegular, Folder, TooLarge };
    Status status = Status::Unreadable;
    QByteArray data;
    QString message;   // one sentence naming the file, for the statuses other than Read
};
BoundedRead readFileBounded(const QString& path, qint64 maxBytes);

// The same file read in pieces, as often as needed from its start, without holding it all:
// opened as readFileBounded opens it, and never more than maxBytes + 1 read in one pass.
class BoundedFile {
public:
    using Status = BoundedRead::Status;
    BoundedFile(const QString& path, qint64 maxBytes);
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // Read once opened; after a pass, TooLarge when the file grew past the limit, or
    // Unreadable when reading failed (message() says why).
    Status status() const { return FStatus; }
    QString message() const { return FMessage; }
    // Back to the first byte, for another pass.
    bool rewind();
    // Up to `n` bytes; 0 at the end, past the limit or when reading failed.
    qsizetype read(char* to, qsizetype n);

private:
    void refuse(Status status, const QString& message);

    QString FShown;
    qint64 FMax = 0;
    qint64 FDone = 0;   // bytes read in this pass
    Status FStatus = Status::Unreadable;
    QString FMessage;
#ifdef Q_OS_UNIX
    int FFd = -1;
#else
    QFile* FFile = nullptr;
#endif
};

} // namespace report
