/*
 * Turns a prepared report into JSON text and back, and saves and opens such files. Saving builds
 * an object per page and per box and hands the bytes to writeFileSafely. Opening checks size, JSON
 * syntax, format, version and pages in that order, and gives a report only when the whole of it
 * was read; otherwise the result carries a kind of problem and a sentence. Reader does the field
 * checks: its flag stays set once a check fails, so several fields can be read before it is
 * tested. Keys and the order of array items must match between the writing and the reading side.
 */
#include "PreparedFile.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <optional>

namespace report {
namespace {

// Limits that no real label run comes near; they keep a hostile file from asking for
// unbounded memory or producing pages nothing can draw.
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
// The count limits hold for one array at a time, as Reader::array checks them, not for the whole
// file.
constexpr qsizetype kMaxPages = 1000000;
constexpr qsizetype kMaxBoxesPerPage = 100000;
constexpr qsizetype kMaxLinesPerBox = 100000;
// Counted in UTF-16 code units, as QString::size() counts; Reader::string applies it to names as
// well as to box text.
constexpr qsizetype kMaxTextLength = 1000000;
constexpr double kMaxPaperMm = 10000;      // 10 m of tape
// Positions, gaps and line spacing may run this far on either side of zero; widths and heights
// start at zero.
constexpr double kMaxCoordinate = 1e6;     // report units
constexpr int kMaxFontSize = 1000;         // points

const char* orientationName(TPrinterOrientation o) { return o == poLandscape ? "landscape" : "portrait"; }
const char* alignName(TBandAlign a) { return a == baCenter ? "center" : "none"; }
// The names written here must be among those Reader::box accepts, or a saved file would not open
// again. A value without a case of its own is written as "left".
const char* hAlignName(THAlign a)
{
    switch (a) {
    case haRight: return "right";
    case haCenter: return "center";
    default: return "left";
    }
}
const char* vAlignName(TVAlign a)
{
    switch (a) {
    case vaBottom: return "bottom";
    case vaCenter: return "center";
    default: return "top";
    }
}

// Of the font style only bold is written, and Reader::box restores only that. The laid lines go
// into the file with the text, so opening keeps the line breaks without laying the text out again.
QJsonObject boxToJson(const PreparedBox& pb)
{
    const MemoView& b = pb.box;
    QJsonArray lines;
    // Five numbers known by position, not by key; Reader::box reads them back in this order and
    // refuses any other count.
    for (const LaidLine& l : pb.lines)
        lines.append(QJsonArray{l.start, l.length, l.x, l.baseline, l.width});
    return QJsonObject{
        {"name", b.Name.toString()},
        {"left", b.Left},
        {"top", b.Top},
        {"width", b.Width},
        {"height", b.Height},
        {"fontSize", b.Font.Size},
        {"bold", b.Font.bold()},
        {"frame", b.Frame.Typ},
        {"frameWidth", b.Frame.Width},
        {"align", alignName(b.Align)},
        {"hAlign", hAlignName(b.HAlign)},
        {"vAlign", vAlignName(b.VAlign)},
        {"gapX", b.GapX},
        {"gapY", b.GapY},
        {"lineSpacing", b.LineSpacing},
        {"wordWrap", b.WordWrap},
        {"text", b.Text},
        {"lines", lines},
    };
}

// The margins go by position too: left, top, right, bottom. Reader::page checks the first and
// third against the paper width, the other two against its height.
QJsonObject pageToJson(const PreparedPage& p)
{
    QJsonArray boxes;
    for (const PreparedBox& b : p.boxes)
        boxes.append(boxToJson(b));
    return QJsonObject{
        {"orientation", orientationName(p.orientation)},
        {"paperWidth", p.paperWidth},
        {"paperHeight", p.paperHeight},
        {"margins", QJsonArray{p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin}},
        {"boxes", boxes},
    };
}

// Reading: every accessor fails on a missing field, a wrong type or a value out of range.
struct Reader {
    // Set by fail() and not cleared by any method, so one Reader serves one parse.
    bool failed = false;

    void fail() { failed = true; }

    // A missing key sets the flag and gives a null value, which the typed accessors refuse in
    // turn.
    QJsonValue field(const QJsonObject& o, const char* key)
    {
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd()) {
            fail();
            return {};
        }
        return it.value();
    }
    double number(const QJsonValue& v, double lo, double hi)
    {
        if (!v.isDouble()) {
            fail();
            return 0;
        }
        const double d = v.toDouble();
        // Both range comparisons are false for NaN, so it would pass them; finiteness needs its
        // own test.
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail();
            return 0;
        }
        return d + 0.0;   // -0 would not be written back the same
    }
    double number(const QJsonObject& o, const char* key, double lo, double hi)
    {
        return number(field(o, key), lo, hi);
    }
    int whole(const QJsonValue& v, int lo, int hi)
    {
        // number() has already put d between lo and hi, so the cast below cannot overflow. 12
        // passes and 12.5 is refused; after a failure in number() d is 0 and passes this test, but
        // the flag is already set.
        const double d = number(v, lo, hi);
        if (d != std::floor(d)) {
            fail();
            return 0;
        }
        return int(d);
    }
    int whole(const QJsonObject& o, const char* key, int lo, int hi) { return whole(field(o, key), lo, hi); }
    bool boolean(const QJsonObject& o, const char* key)
    {
        const QJsonValue v = field(o, key);
        if (!v.isBool())
            fail();
        return v.toBool();
    }
    QString string(const QJsonObject& o, const char* key)
    {
        const QJsonValue v = field(o, key);
        if (!v.isString())
            fail();
        const QString s = v.toString();
        // An unpaired surrogate is refused because it has no UTF-8 form and could not be written
        // back as it was.
        if (s.size() > kMaxTextLength || !s.isValidUtf16())
            fail();
        return s;
    }
    // Index of the value among the names; fails when it is none of them.
    int choice(const QJsonObject& o, const char* key, std::initializer_list<const char*> names)
    {
        const QString s = string(o, key);
        int i = 0;
        for (const char* n : names) {
            if (s == QLatin1String(n))
                return i;
            ++i;
        }
        // 0 is also the index of the first name, so only the flag tells a failure from a match.
        fail();
        return 0;
    }
    QJsonArray array(const QJsonValue& v, qsizetype maxSize)
    {
        if (!v.isArray()) {
            fail();
            return {};
        }
        QJsonArray a = v.toArray();
        // An array over the limit is still returned, so callers must test the flag before they
        // reserve space or loop over it.
        if (a.size() > maxSize)
            fail();
        return a;
    }
    QJsonObject object(const QJsonValue& v)
    {
        if (!v.isObject())
            fail();
        return v.toObject();
    }

    // The plain fields are read without a test after each one. A failed field holds a default, and
    // the flag is tested once, before the text length and the line array are relied on.
    PreparedBox box(const QJsonObject& o)
    {
        PreparedBox pb;
        MemoView& b = pb.box;
        b.Name = string(o, "name");
        b.Left = number(o, "left", -kMaxCoordinate, kMaxCoordinate);
        b.Top = number(o, "top", -kMaxCoordinate, kMaxCoordinate);
        b.Width = number(o, "width", 0, kMaxCoordinate);
        b.Height = number(o, "height", 0, kMaxCoordinate);
        b.Font.Size = whole(o, "fontSize", 1, kMaxFontSize);
        b.Font.Style = boolean(o, "bold") ? fsBold : 0;
        b.Frame.Typ = whole(o, "frame", 0, ftAll);
        b.Frame.Width = number(o, "frameWidth", 0, 1000);
        // The index from choice() is cast straight to the enum, so the names must stand in the
        // order of the enum's values: "right" in hAlign gives 1, "center" gives 2. This order
        // differs from the one a reader might expect from left to right.
        b.Align = TBandAlign(choice(o, "align", {"none", "center"}));
        b.HAlign = THAlign(choice(o, "hAlign", {"left", "right", "center"}));
        b.VAlign = TVAlign(choice(o, "vAlign", {"top", "bottom", "center"}));
        b.GapX = number(o, "gapX", -kMaxCoordinate, kMaxCoordinate);
        b.GapY = number(o, "gapY", -kMaxCoordinate, kMaxCoordinate);
        b.LineSpacing = number(o, "lineSpacing", -kMaxCoordinate, kMaxCoordinate);
        b.WordWrap = boolean(o, "wordWrap");
        b.Text = string(o, "text");
        const QJsonArray lines = array(field(o, "lines"), kMaxLinesPerBox);
        if (failed)
            return pb;
        const int textLength = int(b.Text.size());
        pb.lines.reserve(std::size_t(lines.size()));
        for (const QJsonValue& v : lines) {
            const QJsonArray a = array(v, 5);
            // array() bounds the count only from above, so a shorter one must be caught here,
            // before a is indexed.
            if (failed || a.size() != 5) {
                fail();
                return pb;
            }
            LaidLine l;
            l.start = whole(a[0], 0, textLength);
            // A line must lie within the text: with 10 code units and a start of 7, a length of up
            // to 3 passes. A start equal to the text length leaves room only for an empty line.
            l.length = whole(a[1], 0, textLength - l.start);
            l.x = number(a[2], -kMaxCoordinate, kMaxCoordinate);
            l.baseline = number(a[3], -kMaxCoordinate, kMaxCoordinate);
            l.width = number(a[4], 0, kMaxCoordinate);
            if (failed)
                return pb;
            pb.lines.push_back(l);
        }
        return pb;
    }

    PreparedPage page(const QJsonObject& o)
    {
        PreparedPage p;
        p.orientation = TPrinterOrientation(choice(o, "orientation", {"portrait", "landscape"}));
        // The paper sides are read before the margins because they bound them: on paper 50 mm wide
        // a left margin of 60 fails.
        p.paperWidth = number(o, "paperWidth", 1, kMaxPaperMm);
        p.paperHeight = number(o, "paperHeight", 1, kMaxPaperMm);
        const QJsonArray m = array(field(o, "margins"), 4);
        if (failed || m.size() != 4) {
            fail();
            return p;
        }
        p.leftMargin = number(m[0], 0, p.paperWidth);
        p.topMargin = number(m[1], 0, p.paperHeight);
        p.rightMargin = number(m[2], 0, p.paperWidth);
        p.bottomMargin = number(m[3], 0, p.paperHeight);
        const QJsonArray boxes = array(field(o, "boxes"), kMaxBoxesPerPage);
        if (failed)
            return p;
        p.boxes.reserve(std::size_t(boxes.size()));
        for (const QJsonValue& v : boxes) {
            const QJsonObject bo = object(v);
            if (failed)
                return p;
            p.boxes.push_back(box(bo));
            if (failed)
                return p;
        }
        return p;
    }
};

QString shown(const QString& name) { return QDir::toNativeSeparators(name); }

PreparedFileResult problem(PreparedFileResult::Problem kind, const QString& message)
{
    PreparedFileResult r;
    r.problem = kind;
    r.message = message;
    return r;
}

// Our files begin with the format field (the keys are written in sorted order), so a file
// that starts like ours but does not parse is one of ours that was damaged or cut short.
bool looksLikeOurs(const QByteArray& data)
{
    // The first 256 bytes are enough because "format" sorts before "pages" and "version". The
    // space after the colon is part of the match.
    const QByteArray head = data.left(256);
    return head.contains(QByteArray("\"format\": \"") + kPreparedFileFormat + '"');
}

} // namespace

QByteArray serializePrepared(const PreparedReport& report)
{
    QJsonArray pages;
    for (const PreparedPage& p : report.pages)
        pages.append(pageToJson(p));
    const QJsonObject root{
        {"format", kPreparedFileFormat},
        {"version", kPreparedFileVersion},
        {"pages", pages},
    };
    // looksLikeOurs searches for the spacing of the indented form; with compact output a cut-off
    // file would be taken for a foreign one.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

PreparedFileResult parsePrepared(const QByteArray& data, const QString& name)
{
    using P = PreparedFileResult::Problem;
    const QString damaged =
        QStringLiteral("The file \"%1\" is damaged or incomplete and was not opened.").arg(shown(name));
    const QString foreign =
        QStringLiteral("The file \"%1\" is not a Tagwright prepared output file.").arg(shown(name));
    // openPreparedFile tests the size before it reads; this test covers bytes handed in directly
    // and a file that grew in between.
    if (data.size() > kMaxFileBytes)
        return problem(P::TooLarge, QStringLiteral("The file \"%1\" is too large to be a Tagwright prepared output file.").arg(shown(name)));

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // A file cut short does not parse, so its format field cannot be looked up and the raw first
    // bytes decide between damaged and foreign. Valid JSON that is not an object takes the same
    // way.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return problem(looksLikeOurs(data) ? P::Damaged : P::Foreign, looksLikeOurs(data) ? damaged : foreign);
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kPreparedFileFormat))
        return problem(P::Foreign, foreign);

    // The version is judged before the pages: a newer format may lay them out differently and
    // would otherwise be reported as damaged. Whole numbers from 1 to kPreparedFileVersion go on.
    const QJsonValue version = root.value(QLatin1String("version"));
    const double v = version.toDouble(-1);
    if (!version.isDouble() || v != std::floor(v) || v < 1)
        return problem(P::Damaged, damaged);
    if (v > kPreparedFileVersion)
        return problem(P::FutureVersion,
                       QStringLiteral("The file \"%1\" was written by a newer version of Tagwright (format %2) "
                                      "and cannot be opened by this one.")
                           .arg(shown(name))
                           .arg(v, 0, 'f', 0));

    Reader reader;
    // A root without "pages" gives an undefined value, which array() refuses like any other value
    // that is no array.
    const QJsonArray pages = reader.array(root.value(QLatin1String("pages")), kMaxPages);
    if (reader.failed)
        return problem(P::Damaged, damaged);
    if (pages.isEmpty())
        return problem(P::Damaged, QStringLiteral("The file \"%1\" holds no pages.").arg(shown(name)));
    auto out = std::make_shared<PreparedReport>();
    out->pages.reserve(std::size_t(pages.size()));
    for (const QJsonValue& pv : pages) {
        const QJsonObject po = reader.object(pv);
        if (!reader.failed)
            out->pages.push_back(reader.page(po));
        // Tested after each page, so reading stops at the first bad one and the pages read so far
        // are dropped together with out.
        if (reader.failed)
            return problem(P::Damaged, damaged);
    }
    PreparedFileResult r;
    r.report = std::move(out);
    return r;
}

QString savePreparedFile(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        return QStringLiteral("There are no pages to save.");
    const QByteArray bytes = serializePrepared(report);
    // A short write counts as a failure too, so the callback returns true only when the device
    // took every byte.
    return writeFileSafely(path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}

PreparedFileResult openPreparedFile(const QString& path)
{
    using P = PreparedFileResult::Problem;
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return problem(P::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).")
                                          .arg(shown(path), file.errorString()));
    // Tested before readAll, so that an oversized file is not brought into memory.
    if (file.size() > kMaxFileBytes)
        return problem(P::TooLarge, QStringLiteral("The file \"%1\" is too large to be a Tagwright prepared output file.").arg(name));
    const QByteArray data = file.readAll();
    // readAll cannot report an error itself: a failed read merely gives fewer bytes, which would
    // go on to be called damaged.
    if (file.error() != QFileDevice::NoError)
        return problem(P::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).")
                                          .arg(shown(path), file.errorString()));
    return parsePrepared(data, name);
}

} // namespace report
