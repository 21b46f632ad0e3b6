// For the largest run each dialog lets through, and for files made to be costly to read:
// the saved file's size, the time to save and to open it, and the peak memory of opening
// it in a fresh process (its peak resident size less what the process held before).
//   bench_open_files [folder [filter]] the runs whose names hold filter (all), files
//                                      written to folder (default: temp)
//   bench_open_files --open <file>     opens one file; prints seconds, baseline and peak KiB
#include "BlockFill.h"
#include "LabelLayout.h"
#include "Labels.Blocks.h"
#include "OutputLimits.h"
#include "PreparedFile.h"
#include "ReportModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <functional>

namespace {

// The process's resident peak (VmHWM) or present size (VmRSS), KiB. Not getrusage: its
// maxrss survives exec and would tell the parent's peak.
long statusKiB(const char* field)
{
    // The kernel makes this file up as it is read, so every call gives the figures of that moment.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmHWM:    225280 kB". The field passed in must hold the colon, since only
    // its own length is cut off; the rest is trimmed and split at the first space, which leaves
    // 225280.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toLong();
    // Without the file or the field both readings are -1, so the difference the parent works out
    // is 0 and not a stray figure.
    return -1;
}

// The child's half of a measurement. It prints one line of seconds, baseline, peak and outcome,
// parted by single spaces; measure and measureFile pick the parts by position, so their order and
// the separator must change in all three places together.
int openOne(const QString& path)
{
    // Must be read before the file is opened: it is what the process holds anyway, which the
    // parent takes off the peak.
    const long before = statusKiB("VmRSS:");
    QElapsedTimer t;
    t.start();
    const report::PreparedFileResult r = report::openPreparedFile(path);
    // The clock is read before the status file is, so that reading memory figures does not count
    // as opening time.
    const double s = double(t.nsecsElapsed()) / 1e9;
    std::printf("%.3f %ld %ld %s\n", s, before, statusKiB("VmHWM:"), r.ok() ? "ok" : qPrintable(r.message));

    return 0;
}

QString gFilter;   // runs whose name holds it; all when empty

// Builds and saves the run here, then starts this same program with --open on the saved file. The
// memory used for building stays in this process and cannot enter the child's peak.
void measure(const QString& self, const char* what, const std::function<void(report::Report&)>& build, const QString& path)
{
    // Tested before build is called, so a run left out costs neither time nor memory. The match is
    // case-sensitive.
    if (!QString::fromLatin1(what).contains(gFilter))
        return;
    report::Report r;
    build(r);
    const auto prepared = r.Prepare();
    std::size_t boxes = 0;
    for (const auto& p : prepared->pages)
        boxes += p.boxes.size();
    // Started after Prepare and the box count, so the save time covers writing the file alone.
    QElapsedTimer t;
    t.start();
    const QString error = report::savePreparedFile(*prepared, path);
    const double saveS = double(t.nsecsElapsed()) / 1e9;
    if (!error.isEmpty()) {
        std::printf("%-44s %7zu pages %8zu boxes  not saved: %s\n", what, prepared->pages.size(), boxes, qPrintable(error));
        return;
    }
    const double mib = double(QFileInfo(path).size()) / (1024 * 1024);
    QProcess p;
    p.start(self, {QStringLiteral("--open"), path});
    // -1 lifts the default limit of 30 seconds, which a costly file could pass.
    p.waitForFinished(-1);
    // For example "0.812 20480 225280 ok" gives 0.812 s and (225280 - 20480) / 1024 = 200 MiB.
    // value() gives an empty part where one is missing, so a child that died without printing
    // shows zeros and does not stop the bench.
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    const double openS = out.value(0).toDouble();
    const double peakMiB = double(out.value(2).toLong() - out.value(1).toLong()) / 1024;
    // The lower bound on the size keeps the ratio from dividing by zero.
    std::printf("%-44s %7zu pages %8zu boxes %9.1f MiB  save %6.2f s  open %6.2f s  %8.1f MiB (%.1f x)  %s\n", what,
                prepared->pages.size(), boxes, mib, saveS, openS, peakMiB, peakMiB / std::max(mib, 1e-9),
                out.value(3).constData());
    // The next run may take long; flushing shows this line at once even when the output goes to a
    // pipe or file.
    std::fflush(stdout);
    QFile::remove(path);
}

// A file written directly, for shapes no run makes: `boxes` boxes of `lines` laid lines each.
void measureFile(const QString& self, const char* what, int pages, int boxes, int lines, const QString& path)
{
    QFile f(path);
    // The filter comes first, so a shape left out never creates or empties the file.
    if (!QString::fromLatin1(what).contains(gFilter) || !f.open(QIODevice::WriteOnly))
        return;
    // One box is built in memory and written again for each place, so even a file of hundreds of
    // MiB needs only a single box here.
    QByteArray box = "{\"align\":\"none\",\"bold\":false,\"fontSize\":16,\"frame\":0,\"frameWidth\":1,\"gapX\":1,"
                     "\"gapY\":1,\"hAlign\":\"left\",\"height\":26,\"left\":0,\"lineSpacing\":2,\"lines\":[";
    // Each entry after the first takes 12 bytes with its comma, so 100000 lines make a box of
    // about 1.2 MB.
    for (int i = 0; i < lines; ++i)
        box += i ? ",[0,0,0,0,0]" : "[0,0,0,0,0]";
    box += "],\"name\":\"Memo1\",\"text\":\"\",\"top\":0,\"vAlign\":\"top\",\"width\":100,\"wordWrap\":true}";
    f.write("{\"format\":\"Tagwright prepared output\",\"pages\":[");
    for (int p = 0; p < pages; ++p) {
        f.write(p ? ",{\"boxes\":[" : "{\"boxes\":[");
        for (int b = 0; b < boxes; ++b) {
            if (b)
                f.write(",");
            f.write(box);
        }
        f.write("],\"margins\":[1,1,1,1],\"orientation\":\"landscape\",\"paperHeight\":9,\"paperWidth\":50}");
    }
    f.write("],\"version\":1}");
    // Closing writes out what is still buffered; the size and the child's reading both depend on
    // the whole file being on disk.
    f.close();
    const double mib = double(QFileInfo(path).size()) / (1024 * 1024);
    QProcess p;
    p.start(self, {QStringLiteral("--open"), path});
    p.waitForFinished(-1);
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    const double peakMiB = double(out.value(2).toLong() - out.value(1).toLong()) / 1024;
    // An error message may hold spaces and was split with the rest, so everything from the fourth
    // part on is joined again.
    std::printf("%-44s %7d pages %8d boxes %9.1f MiB  open %6.2f s  %8.1f MiB (%.1f x)  %s\n", what, pages, pages * boxes,
                mib, out.value(0).toDouble(), peakMiB, peakMiB / mib, out.mid(3).join(' ').constData());
    std::fflush(stdout);
    QFile::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Settled before anything else is set up, so the child's baseline holds no texts or runs of
    // the bench.
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return openOne(QString::fromLocal8Bit(argv[2]));
    const QString self = QCoreApplication::applicationFilePath();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    gFilter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // All runs share this one path, which works because they go one after another and each waits
    // for its child before removing the file.
    const QString path = QDir(folder).filePath(QStringLiteral("tagwright-bench.tgp"));
    using namespace report::limits;
    constexpr int kEditLength = 32767;   // what a line edit takes
    const QString longEdit(kEditLength, u'W');

    // The counts in the names are plain text while the loops follow the limits, so a changed limit
    // needs the names changed too. Here i % 100 gives a hundred different texts, each coming back
    // every hundred labels.
    measure(self, "simple: 10000 labels of 15 letters", [](report::Report& r) {
        for (int i = 0; i < kMaxRunPages; ++i)
            LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF %1 SKN+001").arg(i % 100), 16);
    }, path);
    measure(self, "simple: 10000 labels of 7900 'i' (~10 m)", [](report::Report& r) {
        const QString text(7900, u'i');
        for (int i = 0; i < kMaxRunPages; ++i)
            LabelLayout::AddTape9mmPage(r, text, 16);
    }, path);
    // U+0301 is a combining accent, here with no base letter before it.
    measure(self, "simple: 10000 labels of 10000 U+0301", [](report::Report& r) {
        const QString text(kMaxLabelTextLength, QChar(0x301));
        for (int i = 0; i < kMaxRunPages; ++i)
            LabelLayout::AddTape9mmPage(r, text, 16);
    }, path);
    // The thickest cable the flags dialog takes for these points: its flag just within 10 m.
    const QString pointA = QStringLiteral("2A4S1C201P3");
    const QString pointB = QStringLiteral("3B1S2V4");
    // Steps down a millimetre at a time until the flag fits. 4000 is thus also the most that can
    // come out, and is kept if it fits at once.
    int diameter = 4000;
    while (LabelLayout::cableFlagLengthMm(pointA, pointB, diameter, 1, true) > kMaxPaperMm)
        --diameter;
    // Kept in a variable because measure takes a bare pointer, which is good only while these
    // bytes live.
    const QByteArray flags = QStringLiteral("flags: 1000 x both ends, %1 mm, both sides").arg(diameter).toLatin1();
    // Capturing by reference is sound because measure calls build before it returns and keeps no
    // copy.
    measure(self, flags.constData(), [&](report::Report& r) {
        for (int i = 0; i < 2000; ++i)
            LabelLayout::AddCableFlagPage(r, pointA, pointB, diameter, 1, true);
    }, path);
    measure(self, "flags: 1 x both, 32767-letter points", [&](report::Report& r) {
        for (int i = 0; i < 2; ++i)
            LabelLayout::AddCableFlagPage(r, longEdit, longEdit, 3151, 1, true);
    }, path);
    // The strips live only inside the lambda, so they are freed before measure prepares the
    // report.
    measure(self, "E1 Krone: 100000 ports", [](report::Report& r) {
        TRec_E1sGeneral rec;
        rec.SysName = QStringLiteral("HZL+001 (HIT 7025)");
        rec.SysPos = QStringLiteral("2A4S6");
        rec.TotalPorts = kMaxBlockPositions;
        TBlockList blocks;
        FillE1Blocks(blocks, rec);
        LayoutBlockSheets(r, blocks);
    }, path);
    measure(self, "Tie cable: 100000 ties", [](report::Report& r) {
        TRec_TieCable rec;
        rec.RackA = QStringLiteral("2A4S6V1");
        rec.RackB = QStringLiteral("3B1S2V4");
        rec.CableName = QStringLiteral("TC-01");
        rec.NumTies = kMaxBlockPositions;
        TBlockList blocks;
        FillTieCableBlocks(blocks, rec, 1);
        LayoutBlockSheets(r, blocks);
    }, path);
    measure(self, "Martis subs: 100000 ties", [](report::Report& r) {
        TRec_MartisSubs rec;
        rec.Node = QStringLiteral("HZL+001 (HIT 7025)");
        rec.MdfPos = QStringLiteral("2A4S6");
        rec.NumTies = kMaxBlockPositions;
        TBlockList blocks;
        FillMartisSubsBlocks(blocks, rec);
        LayoutBlockSheets(r, blocks);
    }, path);
    measure(self, "3M drawer: 4 labels of 32767-letter codes", [&](report::Report& r) {
        for (int i = 0; i < 4; ++i)
            LabelLayout::AddTape9mmPage(r, longEdit, 16);
    }, path);
    // Four tape labels and two IFC labels make the six; only the IFC ones carry the long texts.
    measure(self, "IFC: 6 labels, 32767-letter racks", [&](report::Report& r) {
        for (int i = 0; i < 4; ++i)
            LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 1"), 16);
        LabelLayout::AddIfcPage(r, QStringLiteral("TF 0001"), longEdit, longEdit);
        LabelLayout::AddIfcPage(r, QStringLiteral("TF 0001"), longEdit, longEdit);
    }, path);

    // 88 boxes of about 1.2 MB come to some 101 MiB; the next file has five such pages, about 504
    // MiB. The last one turns the shape round: very many pages with next to nothing on each.
    measureFile(self, "file: 88 boxes of 100000 lines", 1, 88, 100000, path);
    measureFile(self, "file: 440 boxes of 100000 lines", 5, 88, 100000, path);
    measureFile(self, "file: 1000000 pages of one box", 1000000, 1, 1, path);
    return 0;
}
