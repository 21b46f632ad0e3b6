/*
 * Turns a prepared report into JSON and back, to or from a device, memory or a file on disk.
 * Writing is one walk from report to pages to boxes into a streaming writer, with keys in sorted
 * order. Reading goes over the bytes twice: a checking pass judges the fields and counts boxes and
 * lines, then a building pass reserves by those counts and fills the report. A refused file is
 * instead scanned a second time with its pages skipped, to choose the sentence the user gets. The
 * same ranges serve the check before saving and the reader, so a limit changed for one changes for
 * both. The lines of the box being built sit in a thread-local buffer, which is emptied for each
 * box and released when the building pass ends.
 */
#include "PreparedFile.h"

#include "OutputLimits.h"
#include "BoxStore.h"
#include "PreparedJson.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdint>

namespace report {
namespace {

using namespace limits;

// The ranges a value must lie in, for writing and reading alike.
struct Range {
    double lo = 0;
    double hi = 0;
    bool holds(double d) const { return d >= lo && d <= hi; }   // false for NaN
};
constexpr Range kPosition{-kMaxCoordinate, kMaxCoordinate};
constexpr Range kExtent{0, kMaxCoordinate};
constexpr Range kPaper{kMinPaperMm, kMaxPaperMm};
constexpr Range kFontSize{1, kMaxFontSize};
constexpr Range kFrameSides{0, ftAll};
constexpr Range kFrameWidth{0, kMaxFrameWidth};
// Bounds a line's start and its length one by one; their sum can still pass the end of the text,
// which box() checks once it knows the text's length.
constexpr Range kTextIndex{0, double(kMaxTextLength)};
constexpr Range kTurn{0, 90};   // degrees; 0 or 90
constexpr double kLargestShownFormat = 1e9;   // format numbers from here on are not repeated

// The reader turns these words back by their place in the list given to choice(), cast to the
// enum. A new word here needs a place there that equals its enumerator's number, and the same
// holds for the three alignment functions below.
const char* orientationName(TPrinterOrientation o) { return o == poLandscape ? "landscape" : "portrait"; }
const char* alignName(TBandAlign a) { return a == baCenter ? "center" : "none"; }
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

// ---- Building: the one place that makes the report's structures from what was read.


// The lines of the box being read; the box joins its page's store once it is whole.
thread_local std::vector<LaidLine> tLines;

void newBox(std::size_t lineCount)
{
    // clear() leaves the buffer's capacity in place, so a box with no more lines than an earlier
    // one takes no new memory.
    tLines.clear();
    tLines.reserve(lineCount);
}

void addLine(const LaidLine& line) { tLines.push_back(line); }

void finishBox(PreparedPage& page, MemoView&& properties) { page.addLoadedBox(properties, tLines); }

// The name as the report numbers it when it is one of its own ("Memo" and a number written
// as QString::number writes it), so that it takes no string; otherwise the text.
ObjectName nameOf(const QString& name)
{
    static const char* const memo = "Memo";
    // A name shorter than five characters gives less than 1 here and returns before name[4] is
    // touched. Nine digits at most keep the number small, and a leading zero is turned away
    // because the number would be written back without it: "Memo07" stays text, while "Memo0" and
    // "Memo12" become the numbers 0 and 12.
    const qsizetype digits = name.size() - 4;
    if (digits < 1 || digits > 9 || !name.startsWith(QLatin1String(memo)) || (name[4] == u'0' && digits > 1))
        return name;
    long long n = 0;
    for (qsizetype i = 4; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9')
            return name;
        n = n * 10 + (c - u'0');
    }
    return ObjectName(memo, n);
}

void finishPage(PreparedReport& report, PreparedPage& page, const PaperSpec& paper)
{
    // The paper is set before the page joins the report, so the page in the report has it whether
    // push_back copies or shares.
    page.setPaper(paper);
    report.pages.push_back(page);
}

// ---- Writing

// A code's modules as hexadecimal digits, four modules a digit, row after row.
QString codeHex(const CodeModules& c)
{
    static const char digits[] = "0123456789abcdef";
    const std::size_t modules = std::size_t(c.columns()) * std::size_t(c.rows());
    // Rounds up to whole digits: 10 modules take (10 + 3) / 4 = 3 digits, whose 12 bits leave two
    // of padding at the end. The reader refuses padding that is not 0, so the unused bits of
    // c.bits() must be 0.
    QString hex((qsizetype(modules) + 3) / 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < hex.size(); ++i) {
        // One byte gives two digits, the high half first: digits 0 and 1 come from byte 0, digits
        // 2 and 3 from byte 1. The first module is thus the highest bit of the first digit, which
        // is the order code() reads in, and rows follow one another without being filled up to a
        // whole byte.
        const std::uint8_t byte = c.bits()[std::size_t(i) / 2];
        hex[i] = QLatin1Char(digits[i % 2 ? byte & 0xF : byte >> 4]);
    }
    return hex;
}

void writeCode(json::Writer& w, const CodeModules& c)
{
    w.beginObject();
    w.key("columns"); w.integer(c.columns());
    w.key("modules"); w.string(codeHex(c));
    w.key("rows"); w.integer(c.rows());
    w.endObject();
}

// `codes` is set when a box draws a code and is not cleared by a box without one, so after the
// last page it tells writeReport whether the whole file needs the later version.
void writeBox(json::Writer& w, const PreparedBox& pb, bool& codes)
{
    const MemoView& b = pb.box;
    // Keys in sorted order (as QJsonObject sorts them), so a report always gives the same bytes.
    w.beginObject();
    w.key("align"); w.string(QLatin1String(alignName(b.Align)));
    w.key("bold"); w.boolean(b.Font.bold());
    // The key stands here because "code" sorts between "bold" and "fontSize"; moved elsewhere, it
    // would break the sorted order.
    if (b.Code) {
        w.key("code");
        writeCode(w, *b.Code);
        codes = true;
    }
    w.key("fontSize"); w.integer(b.Font.Size);
    w.key("frame"); w.integer(b.Frame.Typ);
    w.key("frameWidth"); w.number(b.Frame.Width);
    w.key("gapX"); w.number(b.GapX);
    w.key("gapY"); w.number(b.GapY);
    w.key("hAlign"); w.string(QLatin1String(hAlignName(b.HAlign)));
    w.key("height"); w.number(b.Height);
    w.key("left"); w.number(b.Left);
    w.key("lineSpacing"); w.number(b.LineSpacing);
    w.key("lines");
    w.beginArray();
    for (const LaidLine& l : pb.lines) {
        w.element();
        w.beginArray();
        // A line has no keys: its five numbers are known by place alone, as start, length, x,
        // baseline and width. box() reads them in this order and refuses a line with more or
        // fewer.
        w.element(); w.integer(l.start);
        w.element(); w.integer(l.length);
        w.element(); w.number(l.x);
        w.element(); w.number(l.baseline);
        w.element(); w.number(l.width);
        w.endArray();
    }
    w.endArray();
    w.key("name"); w.string(b.Name.toString());
    // Only a turned box carries the key, so files of unturned boxes stay as they were.
    if (b.Rotation != 0) {
        w.key("rotation"); w.integer(b.Rotation);
    }
    w.key("text"); w.string(b.Text);
    w.key("top"); w.number(b.Top);
    w.key("vAlign"); w.string(QLatin1String(vAlignName(b.VAlign)));
    w.key("width"); w.number(b.Width);
    w.key("wordWrap"); w.boolean(b.WordWrap);
    w.endObject();
}

void writePage(json::Writer& w, const PreparedPage& p, bool& codes)
{
    w.beginObject();
    w.key("boxes");
    w.beginArray();
    for (const PreparedBox b : p.boxes) {
        w.element();
        writeBox(w, b, codes);
    }
    w.endArray();
    w.key("margins");
    w.beginArray();
    // The order left, top, right, bottom is part of the format: page() holds the numbers at places
    // 0 and 2 against the paper's width and those at 1 and 3 against its height.
    for (Mm m : {p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin}) {
        w.element();
        w.number(m.value());
    }
    w.endArray();
    w.key("orientation"); w.string(QLatin1String(orientationName(p.orientation)));
    w.key("paperHeight"); w.number(p.paperHeight.value());
    w.key("paperWidth"); w.number(p.paperWidth.value());
    w.endObject();
}

void writeReport(json::Writer& w, const PreparedReport& report)
{
    w.beginObject();
    w.key("format"); w.string(QLatin1String(kPreparedFileFormat));
    w.key("pages");
    w.beginArray();
    // Gathered while the pages are written. The version can depend on it without a look ahead
    // because "version" sorts after "pages" and so is written last.
    bool codes = false;
    for (const PreparedPage p : report.pages) {
        w.element();
        writePage(w, p, codes);
    }
    w.endArray();
    // A report without codes keeps the earlier version number, so a reader that knows only that
    // version is not turned away by the number.
    w.key("version"); w.integer(codes ? kPreparedFileVersion : kPreparedFileVersionWithoutCodes);
    w.endObject();
}

// ---- Reading

enum class Fault { None, Damaged, TooManyPages, TooManyBoxes, TooManyLines, TextTooLong };

// The element counts of every page's boxes and every box's lines, gathered by the checking
// pass so that the building pass reserves each vector once, at its size.
struct Counts {
    // `boxes` has one entry a page, while `lines` has one entry a box and runs on through all
    // pages in reading order. Two pages of 2 and 1 boxes give two entries in `boxes` and three in
    // `lines`.
    std::vector<std::uint32_t> boxes;
    std::vector<std::uint32_t> lines;
    bool codes = false;   // a box draws a code: only a version 2 file has them
};

const char* const kPageKeys[] = {"boxes", "margins", "orientation", "paperHeight", "paperWidth"};
// Each enumerator is the index of its key in kPageKeys and also its bit in the mask of keys seen,
// so both lists must change together. Five keys make the full mask 31, and a page lacking one of
// them is refused.
enum PageKey { kBoxes, kMargins, kOrientation, kPaperHeight, kPaperWidth, kPageKeyCount };
// Every box has the first kBoxKeyCount keys; "rotation" only a turned box, "code" only a
// box that draws one.
const char* const kBoxKeys[] = {"align", "bold", "fontSize", "frame", "frameWidth", "gapX", "gapY",
                                "hAlign", "height", "left", "lineSpacing", "lines", "name", "text",
                                "top", "vAlign", "width", "wordWrap", "rotation", "code"};
// Indexes kBoxKeys, so the order must match. kBoxKeyCount is 18 and takes no name of its own:
// kRotation shares that value and kCode is 19. A new required key goes before kBoxKeyCount and an
// optional one after it, in both lists.
enum BoxKey {
    kAlign, kBold, kFontSizeKey, kFrame, kFrameWidthKey, kGapX, kGapY, kHAlign, kHeight, kLeft,
    kLineSpacing, kLines, kName, kText, kTop, kVAlign, kWidth, kWordWrap, kBoxKeyCount,
    // optional: absent for an unturned box, and for a box that draws no code
    kRotation = kBoxKeyCount, kCode
};
// The lowest 18 bits, one for each required key; the bits of "rotation" and "code" lie above them
// and are left out of the test.
constexpr unsigned kRequiredBoxKeys = (1u << kBoxKeyCount) - 1;
const char* const kCodeKeys[] = {"columns", "modules", "rows"};
// Bounds each side alone. Two sides within it can still multiply to far more modules than allowed,
// so code() and preparedLimitProblem test the product as well.
constexpr Range kCodeSide{1, kMaxCodeModules};
constexpr int kValueDepth = 4;   // nesting of a page's or box's values below the top object

// Reads the pages array. Without `out` it only checks every field and counts; with it, it
// builds the pages, reserving what the checking pass counted. Both passes run the same
// checks, so the building pass meets no surprise but a file changed in between.
class PagesReader {
public:
    PagesReader(json::Scanner& scanner, Counts& counts, PreparedReport* out)
        : S(scanner), C(counts), Out(out) {}

    // Reads up to the closing bracket and leaves the scanner there, so readTopLevel goes on with
    // the next key. A scanner that failed without a named fault, whether over syntax or through
    // damaged(), comes out as Damaged.
    Fault read()
    {
        S.beginArray();
        while (S.more(']') && !S.failed())
            page();
        if (S.failed() && F == Fault::None)
            F = Fault::Damaged;
        return F;
    }

private:
    // Records no fault of its own. Failing the scanner ends the loops that test S.failed(), and
    // read() supplies Damaged at the end, unless stop() had named something more exact.
    void damaged() { S.fail(); }
    void stop(Fault f)
    {
        // The first named fault is kept, since what is met after it may only follow from it.
        if (F == Fault::None)
            F = f;
        S.fail();
    }
    double number(const Range& r)
    {
        // The value is returned even when the scanner has failed, so callers must not trust it
        // before they have tested S.failed(); page() and box() do so before they keep anything.
        const double d = S.number();
        if (!S.failed() && !r.holds(d))
            damaged();
        return d + 0.0;   // -0 would not be written back the same
    }
    int whole(const Range& r)
    {
        const double d = number(r);
        if (d != std::floor(d))
            damaged();
        // The conversion to int happens only after the range check has passed, because converting
        // a double that int cannot hold is undefined. A range given to this function must
        // therefore lie within int.
        return S.failed() ? 0 : int(d);
    }
    bool boolean() { return S.boolean(); }
    // Index of the string among the names.
    int choice(std::initializer_list<const char*> names)
    {
        QString s;
        S.string(&s, 16);
        int i = 0;
        for (const char* n : names) {
            if (s == QLatin1String(n))
                return i;
            ++i;
        }
        damaged();
        return 0;
    }
    qsizetype text(QString* out)
    {
        // The length comes back with a null `out` too. The checking pass relies on this to compare
        // line ends with the text's length without building the string.
        const qsizetype n = S.string(out, kMaxTextLength);
        if (n > kMaxTextLength)
            stop(Fault::TextTooLong);
        return n;
    }
    // Marks a key as seen; a key given twice is a fault.
    bool seen(unsigned& bits, int key)
    {
        if (bits & (1u << key)) {
            damaged();
            return false;
        }
        bits |= 1u << key;
        return true;
    }

    void page()
    {
        // In the building pass a page beyond those counted means that the bytes changed since the
        // checking pass. Stopping here keeps the report within what was checked; box() does the
        // same with its count.
        if (Out && FPage >= C.boxes.size())
            return damaged();
        // FPage counts finished pages, so exactly kMaxPages of them pass and the start of the next
        // one stops the reading.
        if (FPage >= std::size_t(kMaxPages))
            return stop(Fault::TooManyPages);
        // The pages of one file keep their boxes in one store.
        PreparedPage built;
        PreparedPage* page = nullptr;
        if (Out) {
            // Made at the first page for the whole file: the number of entries in C.lines is the
            // number of boxes on all pages, and their sum is the number of lines. Later pages join
            // the same store.
            if (!FStore) {
                FStore = std::make_shared<BoxStore>();
                std::size_t lines = 0;
                for (std::uint32_t n : C.lines)
                    lines += n;
                FStore->reserveLoaded(C.lines.size(), lines);
            }
            built.appendTo(FStore);
            page = &built;
        }
        PaperSpec f;
        unsigned bits = 0;
        qsizetype boxes = 0;
        S.beginObject();
        while (S.more('}') && !S.failed()) {
            const int k = S.key(kPageKeys, kPageKeyCount);
            // An unknown key is passed over, its value nested no deeper than kValueDepth, so extra
            // fields in a page do not make the file unreadable. Inside a code the rule is the
            // opposite.
            if (k < 0) {
                S.skipValue(kValueDepth);
                continue;
            }
            if (!seen(bits, k))
                return;
            switch (k) {
            case kBoxes:
                S.beginArray();
                while (S.more(']') && !S.failed()) {
                    // Counted before the box is read, so the limit also bounds the work spent on
                    // an overfull page.
                    if (++boxes > kMaxBoxesPerPage)
                        return stop(Fault::TooManyBoxes);
                    box(page);
                }
                break;
            case kMargins: {
                S.beginArray();
                int n = 0;
                while (S.more(']') && !S.failed()) {
                    // Tested before the store into margins[n], which has four places; a fifth
                    // number is refused, not written past the end.
                    if (n == 4)
                        return damaged();
                    f.margins[n++] = Mm(number(kExtent));
                }
                if (n != 4)
                    damaged();
                break;
            }
            case kOrientation: f.orientation = TPrinterOrientation(choice({"portrait", "landscape"})); break;
            case kPaperHeight: f.height = Mm(number(kPaper)); break;
            case kPaperWidth: f.width = Mm(number(kPaper)); break;
            }
        }
        if (S.failed())
            return;
        // Margins can be compared with the paper only here, since JSON keys come in any order and
        // our own files put "margins" before the paper's size. Each margin is held against its
        // side by itself: on paper 100 wide, left and right margins of 60 each pass.
        if (bits != (1u << kPageKeyCount) - 1 || f.margins[0] > f.width || f.margins[2] > f.width
            || f.margins[1] > f.height || f.margins[3] > f.height)
            return damaged();
        if (page)
            finishPage(*Out, *page, f);
        else
            C.boxes.push_back(std::uint32_t(boxes));
        // Reached only by a page that passed its checks, and the same goes for FBox in box(). The
        // counters therefore stay in step with the entries that the checking pass pushed.
        ++FPage;
    }

    void box(PreparedPage* page)
    {
        if (page && FBox >= C.lines.size())
            return damaged();
        // The same code runs in both passes. Without a page it stores no text, name, lines or code
        // modules, and at its end adds one line count for the building pass to reserve by.
        const bool build = page != nullptr;
        if (build)
            newBox(C.lines[FBox]);
        MemoView m;
        QString* const textOut = build ? &m.Text : nullptr;
        unsigned bits = 0;
        qsizetype lines = 0;
        // Kept until the closing brace because "lines" is written before "text", so the text's
        // length is not yet known when a line is read.
        double textEnd = 0;   // where the furthest line ends in the text
        qsizetype textLength = 0;
        S.beginObject();
        while (S.more('}') && !S.failed()) {
            const int k = S.key(kBoxKeys, kCode + 1);
            if (k < 0) {
                S.skipValue(kValueDepth);
                continue;
            }
            if (!seen(bits, k))
                return;
            switch (k) {
            case kAlign: m.Align = TBandAlign(choice({"none", "center"})); break;
            case kBold: m.Font.Style = boolean() ? fsBold : 0; break;
            case kFontSizeKey: m.Font.Size = whole(kFontSize); break;
            case kFrame: m.Frame.Typ = whole(kFrameSides); break;
            case kFrameWidthKey: m.Frame.Width = number(kFrameWidth); break;
            case kGapX: m.GapX = number(kPosition); break;
            case kGapY: m.GapY = number(kPosition); break;
            case kHAlign: m.HAlign = THAlign(choice({"left", "right", "center"})); break;
            case kHeight: m.Height = number(kExtent); break;
            case kLeft: m.Left = number(kPosition); break;
            case kLineSpacing: m.LineSpacing = number(kPosition); break;
            case kLines:
                S.beginArray();
                while (S.more(']') && !S.failed()) {
                    if (++lines > kMaxLinesPerBox)
                        return stop(Fault::TooManyLines);
                    LaidLine l;
                    S.beginArray();
                    // Places 0 and 1 are null because start and length must be whole and are read
                    // by the branches below. The test for n == 5 comes before the array is indexed
                    // and so guards its end.
                    double* const values[] = {nullptr, nullptr, &l.x, &l.baseline, &l.width};
                    int n = 0;
                    while (S.more(']') && !S.failed()) {
                        if (n == 5)
                            return damaged();
                        if (n == 0)
                            l.start = whole(kTextIndex);
                        else if (n == 1)
                            l.length = whole(kTextIndex);
                        else
                            *values[n] = number(n == 4 ? kExtent : kPosition);
                        ++n;
                    }
                    if (n != 5)
                        return damaged();
                    // A line starting at 10 with length 5 needs a text of at least 15 characters;
                    // with 14, the test at the end of the box refuses the file.
                    textEnd = std::max(textEnd, double(l.start) + l.length);
                    if (build)
                        addLine(l);
                }
                break;
            case kName: {
                QString name;
                text(build ? &name : nullptr);
                if (build)
                    m.Name = nameOf(name);
                break;
            }
            case kText: textLength = text(textOut); break;
            case kTop: m.Top = number(kPosition); break;
            case kVAlign: m.VAlign = TVAlign(choice({"top", "bottom", "center"})); break;
            case kWidth: m.Width = number(kExtent); break;
            case kWordWrap: m.WordWrap = boolean(); break;
            case kRotation: {
                // The range lets through the numbers between 0 and 90, so the two permitted turns
                // are tested by name. A "rotation" of 0 is accepted, although the writer leaves it
                // out.
                const int turn = whole(kTurn);
                if (turn != 0 && turn != 90)
                    damaged();
                m.Rotation = turn;
                break;
            }
            case kCode:
                // Noted for parseInput, which cannot judge it here: the file's version usually
                // comes after its pages.
                C.codes = true;
                code(build ? &m.Code : nullptr);
                break;
            }
        }
        if (S.failed())
            return;
        // A box without "text" fails on the required keys, so textLength is that of a real text
        // whenever the comparison decides.
        if ((bits & kRequiredBoxKeys) != kRequiredBoxKeys || textEnd > double(textLength))
            return damaged();
        if (build)
            finishBox(*page, std::move(m));
        else
            C.lines.push_back(std::uint32_t(lines));
        ++FBox;
    }

    // {"columns": n, "modules": "hex digits", "rows": n}: exactly the digits the modules take.
    void code(CodeRef* out)
    {
        unsigned bits = 0;
        int columns = 0, rows = 0;
        QString hex;
        // No string has this length, so it cannot pass for a count of digits.
        qsizetype digits = -1;
        S.beginObject();
        while (S.more('}') && !S.failed()) {
            // A code is drawn from exactly these keys: another one is a code this reader
            // would draw wrongly.
            const int k = S.key(kCodeKeys, 3);
            if (k < 0)
                return damaged();
            if (!seen(bits, k))
                return;
            // The indexes follow kCodeKeys: 0 is "columns", 2 is "rows", and what is left is the
            // digits. Their limit of kMaxCodeModules / 4 + 1 is never below the count the largest
            // permitted code needs.
            if (k == 0)
                columns = whole(kCodeSide);
            else if (k == 2)
                rows = whole(kCodeSide);
            else
                digits = S.string(out ? &hex : nullptr, kMaxCodeModules / 4 + 1);
        }
        if (S.failed())
            return;
        // Multiplied as 64-bit numbers, because two sides that each pass kCodeSide may overflow an
        // int.
        const qint64 modules = qint64(columns) * rows;
        // 7 is the bits of all three keys. A code of 3 by 3 has 9 modules and must bring exactly
        // (9 + 3) / 4 = 3 digits.
        if (bits != 7 || modules > kMaxCodeModules || digits != (modules + 3) / 4)
            return damaged();
        // The checking pass ends here, having judged the number of digits but not the digits
        // themselves. A character other than 0-9 or a-f, or padding that is set, comes to light in
        // the building pass, and parseInput reports that as damaged too.
        if (!out)
            return;
        CodeModules c(columns, rows);
        for (qsizetype i = 0; i < hex.size(); ++i) {
            const char16_t d = hex[i].unicode();
            int v = 0;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else
                return damaged();
            for (int bit = 0; bit < 4; ++bit) {
                // The module's place in the row-after-row count. In a code of 3 columns, digit 1
                // with the value 2 has bit 2 set, so `at` is 1 * 4 + 2 = 6, which is column 0 of
                // row 2.
                const qint64 at = qint64(i) * 4 + bit;
                if ((v >> (3 - bit)) & 1) {
                    if (at >= modules)
                        return damaged();   // padding is written as 0
                    c.setDark(int(at % columns), int(at / columns));
                }
            }
        }
        *out = CodeRef(std::move(c));
    }

    json::Scanner& S;
    Counts& C;
    PreparedReport* Out = nullptr;
    Fault F = Fault::None;
    // FPage and FBox count through the whole file; FBox does not start again at a new page, as
    // C.lines holds the boxes of all pages in one row.
    std::size_t FPage = 0;
    std::size_t FBox = 0;
    std::shared_ptr<BoxStore> FStore;   // the boxes of every page read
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
bool looksLikeOurs(const QByteArray& head)
{
    const qsizetype key = head.indexOf("\"format\"");
    if (key < 0)
        return false;
    // Steps over the 8 characters of the key with its quotes, then over the colon and blanks. The
    // closing quote in the comparison below means that a longer format name beginning like ours
    // does not match.
    qsizetype i = key + 8;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\n' || head[i] == '\r' || head[i] == '\t' || head[i] == ':'))
        ++i;
    return head.mid(i).startsWith(QByteArray("\"") + kPreparedFileFormat + '"');
}

QString tooLargeMessage(const QString& name)
{
    return QStringLiteral("The file \"%1\" is too large to be a Tagwright prepared output file.").arg(shown(name));
}

constexpr qsizetype kHeadBytes = 256;

// The bytes of a file, or of memory, for one pass after another, each from the start.
class Input {
public:
    virtual ~Input() = default;
    // A scanner over the bytes from their start; null when they cannot be read again.
    virtual std::unique_ptr<json::Scanner> scan() = 0;
    // For a file this moves the same read position that a scanner from scan() uses, so such a
    // scanner must not be read on afterwards.
    virtual QByteArray head() = 0;
};

class MemoryInput : public Input {
public:
    // Keeps a reference and no copy, and its scanners point into the same bytes, so the array must
    // outlive both and stay unchanged.
    explicit MemoryInput(const QByteArray& data) : FData(data) {}
    std::unique_ptr<json::Scanner> scan() override
    {
        return std::make_unique<json::Scanner>(FData.constData(), FData.constData() + FData.size());
    }
    QByteArray head() override { return FData.left(kHeadBytes); }

private:
    const QByteArray& FData;
};

// Its scanners pull their bytes through this object from the one BoundedFile. The file must
// outlive this object and this object its scanners, and only the scanner made last may be read,
// since scan() rewinds the file.
class FileInput : public Input, private json::Source {
public:
    explicit FileInput(BoundedFile& file) : FFile(file) {}
    std::unique_ptr<json::Scanner> scan() override
    {
        if (!FFile.rewind())
            return nullptr;
        return std::make_unique<json::Scanner>(static_cast<json::Source*>(this));
    }
    QByteArray head() override
    {
        QByteArray head(kHeadBytes, Qt::Uninitialized);
        qsizetype n = 0;
        if (FFile.rewind())
            for (qsizetype got = 1; got > 0 && n < head.size(); n += got)
                got = FFile.read(head.data() + n, head.size() - n);
        head.truncate(n);
        return head;
    }

private:
    qsizetype read(char* to, qsizetype n) override { return FFile.read(to, n); }
    BoundedFile& FFile;
};

// The top-level object: the fields that say what the file is, and the pages, which are
// handed to `pages` at the scanner's position.
struct TopLevel {
    bool pagesSeen = false;
    QString format;
    // Stays -1 when the version is absent or is not a number; versionIsNumber tells that apart
    // from a -1 written in the file.
    double version = -1;
    bool versionIsNumber = false;
};

template <class Pages>
TopLevel readTopLevel(json::Scanner& s, Pages&& pages)
{
    const char* const topKeys[] = {"format", "pages", "version"};
    TopLevel t;
    unsigned seen = 0;
    s.beginObject();
    while (s.more('}') && !s.failed()) {
        const int k = s.key(topKeys, 3);
        // A top-level key given twice fails the scan, as it does within pages and boxes; otherwise
        // a second "pages" would add to the counts of the first.
        if (k >= 0 && (seen & (1u << k)))
            s.fail();
        if (k >= 0)
            seen |= 1u << k;
        // The value's first character is looked at before it is read. A format or version of the
        // wrong type is skipped like an unknown key, so the syntax still counts as good and the
        // caller refuses the file for what is missing.
        if (k == 0 && s.peek() == '"') {
            s.string(&t.format, 64);
        } else if (k == 1) {
            t.pagesSeen = true;
            // `pages` must consume the whole value or return false. After false the rest is not
            // read, so a version that follows the pages is still unset in the result.
            if (!pages(s))
                return t;
        } else if (k == 2 && (s.peek() == '-' || (s.peek() >= '0' && s.peek() <= '9'))) {
            t.version = s.number();
            t.versionIsNumber = true;
        } else {
            s.skipValue(1);
        }
    }
    // Whatever follows the closing brace, other than what atEnd() passes over, makes the file
    // fail, even when the object itself was whole.
    if (!s.failed() && !s.atEnd())
        s.fail();
    return t;
}

PreparedFileResult parseInput(Input& input, const QString& name)
{
    using P = PreparedFileResult::Problem;
    const QString damaged =
        QStringLiteral("The file \"%1\" is damaged or incomplete and was not opened.").arg(shown(name));
    const QString foreign =
        QStringLiteral("The file \"%1\" is not a Tagwright prepared output file.").arg(shown(name));
    const auto faultProblem = [&](Fault f) {
        switch (f) {
        case Fault::None:
        case Fault::Damaged: break;
        case Fault::TooManyPages:
            return problem(P::TooLarge, QStringLiteral("The file \"%1\" holds more than %2 pages, more than Tagwright opens.")
                                            .arg(shown(name)).arg(kMaxPages));
        case Fault::TooManyBoxes:
            return problem(P::TooLarge, QStringLiteral("The file \"%1\" holds a page of more than %2 boxes, more than Tagwright opens.")
                                            .arg(shown(name)).arg(kMaxBoxesPerPage));
        case Fault::TooManyLines:
            return problem(P::TooLarge, QStringLiteral("The file \"%1\" holds a box of more than %2 lines, more than Tagwright opens.")
                                            .arg(shown(name)).arg(kMaxLinesPerBox));
        case Fault::TextTooLong:
            return problem(P::TooLarge, QStringLiteral("The file \"%1\" holds a text of more than %2 characters, more than Tagwright opens.")
                                            .arg(shown(name)).arg(kMaxTextLength));
        }
        return problem(P::Damaged, damaged);
    };

    // First every field of every page, building nothing, counting what is to be built.
    Counts counts;
    Fault fault = Fault::None;
    std::unique_ptr<json::Scanner> s = input.scan();
    if (!s)
        return problem(P::Unreadable, {});
    const TopLevel top = readTopLevel(*s, [&](json::Scanner& pages) {
        fault = PagesReader(pages, counts, nullptr).read();
        return fault == Fault::None;
    });
    // The version is judged only after the pages because it stands behind them in our files. It
    // must be whole, at least 1 and no later than this reader knows, and a file with codes must
    // also carry the version that has them.
    const bool sound = fault == Fault::None && !s->failed() && top.pagesSeen
                       && top.format == QLatin1String(kPreparedFileFormat) && top.versionIsNumber
                       && top.version == std::floor(top.version) && top.version >= 1
                       && top.version <= kPreparedFileVersion
                       && (!counts.codes || top.version >= kPreparedFileVersion);
    if (!sound) {
        // Which fault to tell: the file's syntax and what it says it is come first, so that a
        // foreign file or a later version is named as such whatever its pages hold. Those are
        // read again, skipping the pages, only for a file that is refused anyway.
        s = input.scan();
        if (!s)
            return problem(P::Unreadable, {});
        qsizetype pageCount = 0;
        const TopLevel syntax = readTopLevel(*s, [&](json::Scanner& pages) {
            if (pages.peek() != '[') {
                pages.skipValue(1);
                return true;
            }
            pages.beginArray();
            while (pages.more(']') && !pages.failed()) {
                ++pageCount;
                pages.skipValue(1);
            }
            return true;
        });
        if (s->failed())
            return looksLikeOurs(input.head()) ? problem(P::Damaged, damaged) : problem(P::Foreign, foreign);
        // From here the order of the tests decides the message: the format, then the version, then
        // missing pages, then their number, and last the fault from the checking pass.
        if (syntax.format != QLatin1String(kPreparedFileFormat))
            return problem(P::Foreign, foreign);
        if (!syntax.versionIsNumber || syntax.version != std::floor(syntax.version) || syntax.version < 1)
            return problem(P::Damaged, damaged);
        if (syntax.version > kPreparedFileVersion) {
            // A format number beyond any real one (1e308 has 309 digits) is not worth repeating.
            const QString format = syntax.version < kLargestShownFormat
                                       ? QStringLiteral(" (format %1)").arg(syntax.version, 0, 'f', 0)
                                       : QString();
            return problem(P::FutureVersion,
                           QStringLiteral("The file \"%1\" was written by a newer version of Tagwright%2 "
                                          "and cannot be opened by this one.")
                               .arg(shown(name), format));
        }
        if (!syntax.pagesSeen)
            return problem(P::Damaged, damaged);
        // Counts entries without looking into them, so too many pages are reported as such even
        // when the checking pass had stopped earlier at another fault.
        if (pageCount > kMaxPages)
            return faultProblem(Fault::TooManyPages);
        // A file refused only for having codes under an earlier version arrives with no fault,
        // which faultProblem reports as damaged. TooManyPages at this point contradicts the count
        // just made, so it is not repeated to the user.
        return faultProblem(fault == Fault::TooManyPages ? Fault::Damaged : fault);
    }
    // An empty pages array passes all the checks above and gets its own sentence here;
    // preparedLimitProblem likewise refuses to save a report without pages.
    if (counts.boxes.empty())
        return problem(P::Damaged, QStringLiteral("The file \"%1\" holds no pages.").arg(shown(name)));

    // Only now the pages, each vector reserved at its size.
    auto out = std::make_shared<PreparedReport>();
    out->pages.reserve(counts.boxes.size());
    s = input.scan();
    if (!s)
        return problem(P::Unreadable, {});
    Fault built = Fault::None;
    // The returned top-level fields are not needed again, since the checking pass has judged them.
    readTopLevel(*s, [&](json::Scanner& pages) {
        built = PagesReader(pages, counts, out.get()).read();
        return built == Fault::None;
    });
    // Swapping with an empty vector gives the memory back, which clear() would not do; otherwise
    // the thread would hold the largest box's lines until it ended. It stands before the fault
    // test so that a failed build releases them too.
    std::vector<LaidLine>().swap(tLines);
    // Returning here drops the half-built report, so no caller sees a part of a file.
    if (built != Fault::None || s->failed())
        return problem(P::Damaged, damaged);
    PreparedFileResult r;
    r.report = std::move(out);
    return r;
}

} // namespace

bool writePrepared(const PreparedReport& report, QIODevice& out)
{
    // Tests no limits: a caller who wants a file that opens again asks preparedLimitProblem first,
    // as savePreparedFile does.
    json::Writer w(&out);
    writeReport(w, report);
    return w.finish();
}

QByteArray serializePrepared(const PreparedReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePrepared(report, buffer);
    return bytes;
}

qint64 preparedFileSize(const PreparedReport& report)
{
    // With no device the writer only counts. The size comes from the same writeReport as the real
    // file, so it needs no separate reckoning that could drift from it.
    json::Writer w(nullptr);
    writeReport(w, report);
    return w.bytes();
}

QString preparedLimitProblem(const PreparedReport& report)
{
    const QString notSaved = QStringLiteral(", so the labels cannot be saved.");
    if (report.pages.empty())
        return QStringLiteral("There are no pages to save.");
    if (qsizetype(report.pages.size()) > kMaxPages)
        return QStringLiteral("There are more than %1 pages").arg(kMaxPages) + notSaved;
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage p = report.pages[i];
        const QString page = QStringLiteral("Page %1").arg(i + 1);
        const double width = p.paperWidth.value(), height = p.paperHeight.value();
        // The upper limit is tested first, so that what still fails kPaper below can be called too
        // small; a NaN also ends up there.
        if (width > kMaxPaperMm || height > kMaxPaperMm)
            return page + QStringLiteral(" is longer than %1 m").arg(kMaxPaperMm / 1000) + notSaved;
        if (!kPaper.holds(width) || !kPaper.holds(height))
            return page + QStringLiteral(" is smaller than %1 mm").arg(kMinPaperMm) + notSaved;
        // Stricter than the reader's range for a single number, and equal to the comparison page()
        // makes once it knows the paper: each margin within its side, with no regard to the sum of
        // two.
        if (!Range{0, width}.holds(p.leftMargin.value()) || !Range{0, width}.holds(p.rightMargin.value())
            || !Range{0, height}.holds(p.topMargin.value()) || !Range{0, height}.holds(p.bottomMargin.value()))
            return page + QStringLiteral(" has a margin outside its paper") + notSaved;
        if (qsizetype(p.boxes.size()) > kMaxBoxesPerPage)
            return page + QStringLiteral(" holds more than %1 boxes").arg(kMaxBoxesPerPage) + notSaved;
        for (const PreparedBox pb : p.boxes) {
            const MemoView& b = pb.box;
            const QString name = b.Name.toString();
            for (const QString* s : {&name, &b.Text}) {
                if (s->size() > kMaxTextLength)
                    return page + QStringLiteral(" holds a text of more than %1 characters").arg(kMaxTextLength) + notSaved;
                if (!s->isValidUtf16())
                    return page + QStringLiteral(" holds a text that is not valid Unicode") + notSaved;
            }
            if (qsizetype(pb.lines.size()) > kMaxLinesPerBox)
                return page + QStringLiteral(" holds a text of more than %1 lines").arg(kMaxLinesPerBox) + notSaved;
            bool sound = kPosition.holds(b.Left) && kPosition.holds(b.Top) && kExtent.holds(b.Width)
                         && kExtent.holds(b.Height) && kFontSize.holds(b.Font.Size) && kFrameSides.holds(b.Frame.Typ)
                         && kFrameWidth.holds(b.Frame.Width) && kPosition.holds(b.GapX) && kPosition.holds(b.GapY)
                         && kPosition.holds(b.LineSpacing) && (b.Rotation == 0 || b.Rotation == 90);
            // Mirrors box(): each line must end within its own text, and its numbers must lie in
            // the ranges used for reading. One false value leaves `sound` false for the rest of
            // the box.
            for (const LaidLine& l : pb.lines)
                sound = sound && l.start >= 0 && l.length >= 0 && qsizetype(l.start) + l.length <= b.Text.size()
                        && kPosition.holds(l.x) && kPosition.holds(l.baseline) && kExtent.holds(l.width);
            if (b.Code && (!kCodeSide.holds(b.Code->columns()) || !kCodeSide.holds(b.Code->rows())
                           || qint64(b.Code->columns()) * b.Code->rows() > kMaxCodeModules))
                sound = false;
            if (!sound)
                return page + QStringLiteral(" holds a box whose size or place is out of range") + notSaved;
        }
    }
    // Comes last because it walks the whole report again to count its bytes, while the tests
    // before it can refuse a report sooner.
    if (preparedFileSize(report) > kMaxFileBytes)
        return QStringLiteral("The file would be larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024)) + notSaved;
    return {};
}

PreparedFileResult parsePrepared(const QByteArray& data, const QString& name)
{
    // The same limit that openPreparedFile gives to BoundedFile, so bytes in memory and a file on
    // disk are refused at the same size.
    if (data.size() > kMaxFileBytes)
        return problem(PreparedFileResult::Problem::TooLarge, tooLargeMessage(name));
    MemoryInput input(data);
    return parseInput(input, name);
}

QString savePreparedFile(const PreparedReport& report, const QString& path)
{
    // Asked before the path is used, so a report that cannot be saved leaves a file already there
    // as it was.
    if (const QString why = preparedLimitProblem(report); !why.isEmpty())
        return why;
    return writeFileSafely(path, [&](QIODevice& out) { return writePrepared(report, out); });
}

PreparedFileResult openPreparedFile(const QString& path)
{
    using P = PreparedFileResult::Problem;
    const QString name = QFileInfo(path).fileName();
    // Read in passes over a window of the file, never all of it at once: opening costs the
    // report it makes, not the file's size again.
    BoundedFile file(path, kMaxFileBytes);
    FileInput input(file);
    PreparedFileResult r;
    // The status is tested again after parsing, because the reading goes on during the passes and
    // may fail only then. In that case the file's own message replaces whatever parseInput made of
    // the bytes it got.
    if (file.status() == BoundedFile::Status::Read)
        r = parseInput(input, name);
    switch (file.status()) {
    case BoundedFile::Status::Read: return r;
    case BoundedFile::Status::TooLarge: return problem(P::TooLarge, tooLargeMessage(name));
    default: return problem(P::Unreadable, file.message());
    }
}

} // namespace report
