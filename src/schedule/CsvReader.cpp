/*
 * Reads CSV bytes into a ScheduleSheet, as UTF-8 or, with a byte order mark, as UTF-16. readCsv
 * settles the delimiter, asking findDelimiter for a guess when none is given, and wraps the bytes
 * in Units, which hides the width of the encoding. Parser walks those units once, gathers each
 * field undecoded, and checks and decodes it when it ends. The first error ends the read with one
 * sentence, and no partial sheet is returned.
 */
#include "CsvReader.h"

#include "ScheduleLimits.h"
#include "ScheduleText.h"

#include <algorithm>
#include <array>
#include <string>

namespace schedule {
namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be };

struct Source {
    Encoding encoding = Encoding::Utf8;
    qsizetype start = 0;   // after the byte order mark
};

// The mark alone decides the encoding; bytes without one are taken as UTF-8. start steps over the
// mark so that it does not become part of the first cell.
Source sourceOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Encoding::Utf16Be, 2};
    return {};
}

// Code units of the text after its mark: bytes for UTF-8, 16-bit units for UTF-16 (an odd
// last byte is reported as a unit that is not text).
class Units {
public:
    // Keeps a pointer into bytes and no copy, so the array must stay alive and unchanged as long
    // as this object is used.
    Units(const QByteArray& bytes, Source source)
        : FData(reinterpret_cast<const unsigned char*>(bytes.constData()) + source.start),
          FSize(bytes.size() - source.start), FEncoding(source.encoding) {}
    bool wide() const { return FEncoding != Encoding::Utf8; }
    // Rounds up so that a lone last byte still gets a unit: 5 bytes make 3 units, and at(2) gives
    // -1.
    qsizetype size() const { return wide() ? (FSize + 1) / 2 : FSize; }
    // The unit at i; for UTF-16, -1 for a lone last byte.
    int at(qsizetype i) const
    {
        if (!wide())
            return FData[i];
        if (2 * i + 1 >= FSize)
            return -1;
        const int a = FData[2 * i], b = FData[2 * i + 1];
        return FEncoding == Encoding::Utf16Le ? a | (b << 8) : (a << 8) | b;
    }

private:
    const unsigned char* FData;
    qsizetype FSize;
    Encoding FEncoding;
};

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const std::string& s)
{
    // Read as unsigned: where char is signed, bytes from 0x80 up would become values outside the
    // ranges tested below.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        unsigned min = 0;
        if (c >= 0xC2 && c <= 0xDF) { n = 1; min = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; min = 0x10000; }
        else return false;
        // The lead byte and n more must remain, else p[k] would read past the end.
        if (end - p <= n)
            return false;
        // The mask leaves the lead byte's own bits, and each further byte adds six. E2 82 AC has n
        // = 2 and goes 0x2, 0x82, 0x20AC.
        unsigned code = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Here fall the sequences whose bytes look right but whose value does not: E0 80 80 gives
        // 0, below its minimum of 0x800, and ED A0 80 gives the surrogate 0xD800.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

bool isUtf16(const std::u16string& s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            // Steps over the low half of the pair, which would otherwise be refused as standing
            // alone.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Holds the state of one read: the sheet so far, the field being gathered, and the row and field
// counts that the error sentences use.
class Parser {
public:
    Parser(const Units& units, char16_t delimiter, QString* error)
        : FUnits(units), FDelimiter(delimiter), FError(error) {}

    // Three nested loops: rows, fields of a row, units of a field. It can run only once per
    // Parser, because it moves the sheet out at the end.
    std::optional<ScheduleSheet> run()
    {
        const qsizetype n = FUnits.size();
        qsizetype i = 0;
        // A line break at the very end leaves i == n and adds no row, while an empty line between
        // others becomes a row without cells.
        while (i < n) {
            if (FSheet.rowCount() >= kMaxRows)
                return fail(tooManyRows());
            FRow = FSheet.rowCount() + 1;
            FSheet.beginRow();
            FCell = 0;
            // Resetting the count drops the blank fields that ended the row before.
            FPendingBlanks = 0;
            bool rowDone = false;
            while (!rowDone) {
                // One field.
                clearField();
                bool quoted = false;
                // A quote opens quoting only as the first unit of a field. Further on it is plain
                // text, so 5" stays as it is.
                if (i < n && FUnits.at(i) == '"') {
                    quoted = true;
                    ++i;
                }
                bool fieldDone = false;
                while (!fieldDone) {
                    // The last row may end without a line break. The break leaves only the
                    // innermost loop, so endField still stores the last field.
                    if (i >= n) {
                        if (quoted)
                            return fail(QStringLiteral("Row %1 has a quote that is never closed.").arg(FRow));
                        rowDone = true;
                        break;
                    }
                    const int c = FUnits.at(i);
                    if (c < 0)
                        return fail(notText());
                    if (quoted) {
                        if (c == '"') {
                            // Two quotes inside a quoted field give one: "a""b" is read as a"b.
                            if (i + 1 < n && FUnits.at(i + 1) == '"') {
                                if (!put(u'"'))
                                    return std::nullopt;
                                i += 2;
                            } else {
                                quoted = false;   // what follows the closing quote joins the field
                                ++i;
                            }
                            continue;
                        }
                        // Delimiters and line breaks are ordinary text here, so one row can span
                        // several lines. FRow counts rows, not lines.
                        if (!put(c))
                            return std::nullopt;
                        ++i;
                        continue;
                    }
                    if (c == FDelimiter) {
                        ++i;
                        fieldDone = true;
                    } else if (c == '\n' || c == '\r') {
                        ++i;
                        // CR LF is one break; taken as two, it would put an empty row after each
                        // line.
                        if (c == '\r' && i < n && FUnits.at(i) == '\n')
                            ++i;
                        rowDone = true;
                        fieldDone = true;
                    } else {
                        if (!put(c))
                            return std::nullopt;
                        ++i;
                    }
                }
                if (!endField())
                    return std::nullopt;
            }
        }
        return std::move(FSheet);
    }

private:
    const Units& FUnits;
    char16_t FDelimiter;
    QString* FError;
    ScheduleSheet FSheet;
    int FRow = 0;
    int FCell = 0;            // fields of the row so far
    int FPendingBlanks = 0;   // blank fields not yet stored (trailing ones never are)
    std::string FBytes;       // the field, UTF-8
    std::u16string FWide;     // the field, UTF-16
    qsizetype FUnitsInField = 0;

    QString notText() const
    {
        return QStringLiteral("Row %1 is not %2 text.").arg(FRow).arg(FUnits.wide() ? u"UTF-16" : u"UTF-8");
    }
    static QString tooManyRows() { return QStringLiteral("The schedule has more than %1 rows.").arg(groupedNumber(kMaxRows)); }

    std::optional<ScheduleSheet> fail(const QString& sentence)
    {
        if (FError)
            *FError = sentence;
        return std::nullopt;
    }
    // Does the same as fail for put and endField, which return bool. Their callers then return
    // nullopt and leave the sentence as it is.
    bool refuse(const QString& sentence)
    {
        if (FError)
            *FError = sentence;
        return false;
    }

    void clearField()
    {
        FBytes.clear();
        FWide.clear();
        FUnitsInField = 0;
    }

    // Adds one unit to the field. The limit here is a coarse one that stops a field from growing
    // without bound, as after a quote that is never closed; endField makes the exact count once
    // the text is decoded.
    bool put(int c)
    {
        // Zero would pass both encoding checks, so it is refused here. Latin text in UTF-16
        // without a mark is read as bytes and ends here too.
        if (c == 0)
            return refuse(notText());
        // A UTF-8 character is at most 4 bytes and one UTF-16 unit or two.
        if (++FUnitsInField > qsizetype(kMaxCellChars) * (FUnits.wide() ? 2 : 4))
            return refuse(tooLong());
        if (FUnits.wide())
            FWide.push_back(char16_t(c));
        else
            FBytes.push_back(char(c));
        return true;
    }

    QString tooLong() const
    {
        // FCell counts finished fields, so the one being read is FCell + 1.
        return QStringLiteral("Row %1, column %2 holds more than %3 characters.")
            .arg(FRow).arg(FCell + 1).arg(groupedNumber(kMaxCellChars));
    }

    // Checks the gathered field and stores it. The encoding must be checked before decoding,
    // because QString's decoders replace invalid input instead of reporting it.
    bool endField()
    {
        // Blank fields count as well, even trailing ones that are never stored.
        if (FCell + 1 > kMaxColumns)
            return refuse(QStringLiteral("Row %1 has more than %2 columns.").arg(FRow).arg(groupedNumber(kMaxColumns)));
        if (FUnits.wide() ? !isUtf16(FWide) : !isUtf8(FBytes))
            return refuse(notText());
        // Most fields are ASCII: they go into the sheet without a string of their own.
        const bool ascii = !FUnits.wide()
                           && std::all_of(FBytes.cbegin(), FBytes.cend(), [](char c) { return (c & 0x80) == 0; });
        QString text;
        if (FUnits.wide())
            text = QString::fromUtf16(FWide.data(), qsizetype(FWide.size()));
        else if (!ascii)
            text = QString::fromUtf8(FBytes.data(), qsizetype(FBytes.size()));
        // A zero-width no-break space before a field is no text of a label: dropped whatever
        // the encoding (QString's UTF-8 decoder drops it anyway, as a byte order mark).
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // text stays empty on the ASCII path, where one byte is one character, so the length comes
        // from FBytes.
        const qsizetype length = ascii ? qsizetype(FBytes.size()) : text.size();
        if (length > kMaxCellChars)
            return refuse(tooLong());
        ++FCell;
        // A blank is only counted, and stored once a field with text follows. The row a,,b,,
        // stores a, a blank and b; its last two blanks are dropped.
        if (length == 0) {
            ++FPendingBlanks;
            return true;
        }
        for (; FPendingBlanks > 0; --FPendingBlanks)
            FSheet.addCell(QStringView());
        if (ascii)
            FSheet.addCell(QLatin1StringView(FBytes.data(), length));
        else
            FSheet.addCell(text);
        return true;
    }
};

} // namespace

// Counts each candidate outside quotes in up to kSampleRows rows. A candidate found equally often
// in every row wins, the more frequent one first: for the rows a;b,c and d;e the semicolon has 1
// and 1, the comma 1 and 0. Failing that, the largest total decides, and without any candidate the
// comma.
QChar findDelimiter(const QByteArray& bytes)
{
    const Source source = sourceOf(bytes);
    const Units units(bytes, source);
    constexpr int kCandidates = int(std::size(kCsvDelimiters));
    constexpr int kSampleRows = 20;
    constexpr qsizetype kSampleUnits = 64 * 1024;
    std::array<std::array<int, kSampleRows>, kCandidates> counts{};
    std::array<long, kCandidates> totals{};
    int rows = 0;
    bool quoted = false;
    bool rowHasText = false;
    const qsizetype n = std::min(units.size(), kSampleUnits);
    for (qsizetype i = 0; i < n && rows < kSampleRows; ++i) {
        const int c = units.at(i);
        // A doubled quote flips the state twice and leaves it as it was, so no look ahead is
        // needed.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            // Empty lines and the LF of a CR LF have no text before them and are not counted as
            // rows.
            if (rowHasText)
                ++rows;
            rowHasText = false;
        } else if (!quoted) {
            rowHasText = true;
            for (int k = 0; k < kCandidates; ++k)
                if (c == kCsvDelimiters[k]) {
                    ++counts[std::size_t(k)][std::size_t(rows)];
                    ++totals[std::size_t(k)];
                }
        }
    }
    // A last row cut by the sample counts only when the text ends there.
    if (rowHasText && rows < kSampleRows && n == units.size())
        ++rows;
    int best = -1;
    for (int k = 0; k < kCandidates && rows > 0; ++k) {
        const int first = counts[std::size_t(k)][0];
        bool same = first > 0;
        for (int r = 1; r < rows && same; ++r)
            same = counts[std::size_t(k)][std::size_t(r)] == first;
        // The strict comparison lets the earlier entry of kCsvDelimiters win a tie.
        if (same && (best < 0 || first > counts[std::size_t(best)][0]))
            best = k;
    }
    // A title line above the table is enough to get here: its count of 0 rules out every candidate
    // that it lacks, but the rows below still add to the totals.
    if (best < 0)
        for (int k = 0; k < kCandidates; ++k)
            if (totals[std::size_t(k)] > 0 && (best < 0 || totals[std::size_t(k)] > totals[std::size_t(best)]))
                best = k;
    return QChar(best < 0 ? u',' : kCsvDelimiters[best]);
}

std::optional<ScheduleSheet> readCsv(const QByteArray& bytes, QChar delimiter, QString* error)
{
    if (delimiter.isNull())
        delimiter = findDelimiter(bytes);
    // The parser gives these characters a meaning of its own. It tests for the delimiter before
    // line breaks, so a line break used as one would no longer end a row.
    if (delimiter == u'"' || delimiter == u'\n' || delimiter == u'\r') {
        if (error)
            *error = QStringLiteral("A quote or a line break cannot separate the columns.");
        return std::nullopt;
    }
    // Parser keeps a reference to units, so it has to be a named object that outlives run().
    const Units units(bytes, sourceOf(bytes));
    return Parser(units, delimiter.unicode(), error).run();
}

} // namespace schedule
