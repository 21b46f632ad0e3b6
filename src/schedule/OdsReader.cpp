/*
 * Reads an ODS archive into a Schedule while its XML streams by. run() feeds styles.xml to FStyles
 * and then each token of content.xml to token(), which follows sheets, rows and columns and passes
 * what is inside a cell to cellToken(). endCell() stores the text that shown() chooses in
 * FRowCells, and endRow() writes that row to the SheetBuilder as often as it is repeated.
 * Positions come only from counting, so FRow and FColumn must move on for empty rows and cells
 * too. Styles and sheets share one CellBudget.
 */
#include "OdsReader.h"

#include "NumberFormat.h"
#include "OdsStyles.h"
#include "ScheduleLimits.h"
#include "ScheduleText.h"
#include "SheetBuilder.h"
#include "XmlMember.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace schedule {
namespace {

// Elements are matched by namespace and not by prefix, which a file may choose freely.
constexpr QLatin1String kTable("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr QLatin1String kOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1String kText("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
constexpr QLatin1String kStyle("urn:oasis:names:tc:opendocument:xmlns:style:1.0");

// A missing, unreadable or non-positive count is 1. The cap of 2^40 lets a count be added to a row
// or column, themselves capped at 2^40, without overflowing 64 bits.
std::int64_t count(const QXmlStreamAttributes& a, QLatin1String name)
{
    bool ok = false;
    const std::int64_t n = a.value(kTable, name).toLongLong(&ok);
    return ok && n > 0 ? std::min<std::int64_t>(n, 1LL << 40) : 1;
}

// A number written with more digits than a spreadsheet shows is binary noise of its value.
bool isNoisyNumber(const QString& shown)
{
    // A character other than a digit, point or minus, such as a percent sign, means the text was
    // formatted, and it is kept. 0.30000000000000004 has 18 digits and counts as noise.
    int digits = 0;
    for (QChar c : shown) {
        if (c.isDigit())
            ++digits;
        else if (c != u'.' && c != u'-')
            return false;
    }
    return digits > 15;
}

// A date value ("2024-03-01", "2024-03-02T14:30:00") as a spreadsheet's serial days.
std::optional<double> serialDate(const QString& value)
{
    // 2024-03-01 is day 45352 counted from 1899-12-30; noon on that day adds 0.5.
    const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    double days = double(kSerialDateZero.daysTo(date));
    if (value.size() > 10) {
        if (value.at(10) != u'T')
            return std::nullopt;
        // Twelve characters hold hh:mm:ss.zzz, so digits past the milliseconds are cut off before
        // parsing.
        const QTime time = QTime::fromString(value.mid(11, 12), Qt::ISODateWithMs);
        if (!time.isValid())
            return std::nullopt;
        days += time.msecsSinceStartOfDay() / 86400000.0;
    }
    return days;
}

// A time value ("PT14H30M00S", a duration) as days.
std::optional<double> serialTime(const QString& value)
{
    // Built once and reused for later cells. The digit counts are limited, which keeps the sum
    // finite. Years and months have no fixed length in days and do not match.
    static const QRegularExpression duration(QStringLiteral(R"(^(-)?P(?:(\d{1,6})D)?(?:T(?:(\d{1,9})H)?(?:(\d{1,9})M)?(?:(\d{1,9}(?:\.\d{1,9})?)S)?)?$)"));
    const auto m = duration.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const double seconds = m.captured(2).toDouble() * 86400 + m.captured(3).toDouble() * 3600 + m.captured(4).toDouble() * 60
                           + m.captured(5).toDouble();
    return (m.captured(1).isEmpty() ? 1 : -1) * seconds / 86400;
}

// Holds the state of one file being read. The sheet, row and cell members are reset when their
// element starts and mean something only until it ends. An object serves a single run(), which
// moves the schedule out of it.
class Reader {
public:
    Reader(ZipReader& zip, std::int64_t fileBytes) : FZip(zip), FBudget(fileBytes), FStyles(FBudget) {}

    Schedule run()
    {
        if (!FZip.has(QStringLiteral("content.xml")))
            throw SpreadsheetRefusal(QStringLiteral("The file is an archive without content, not an ODS spreadsheet."));
        // The common styles first: content's automatic styles name them.
        if (FZip.has(QStringLiteral("styles.xml")))
            readXmlMember(FZip, QStringLiteral("styles.xml"), [&](QXmlStreamReader& xml) { FStyles.token(xml, true); });
        readXmlMember(FZip, QStringLiteral("content.xml"), [&](QXmlStreamReader& xml) { token(xml); });
        if (FSchedule.sheets.empty())
            throw SpreadsheetRefusal(QStringLiteral("The file holds no sheet."));
        return std::move(FSchedule);
    }

private:
    ZipReader& FZip;
    // Must stay declared before FStyles, which is built from it, because members are initialised
    // in the order of their declaration.
    CellBudget FBudget;
    Schedule FSchedule;
    // Names of the styles whose table properties turn display off; a table that names one becomes
    // a hidden sheet.
    QSet<QString> FHiddenStyles;
    OdsStyles FStyles;
    bool FInBody = false;
    // The default cell styles of the sheet's columns: each up to the column before `end`.
    struct ColumnStyle {
        std::int64_t end;
        QString style;
    };
    // The ends rise strictly, as each entry covers at least one column; the binary search in
    // cellStyle() relies on it.
    std::vector<ColumnStyle> FColumnStyles;
    QString FRowStyle;
    // The name of the style element met last, which owns the table properties that follow inside
    // it.
    QString FStyle;
    std::unique_ptr<SheetBuilder> FSheet;
    bool FSheetHidden = false;
    std::int64_t FRow = 0;    // the next row of the sheet
    std::int64_t FRowCopies = 1;
    // The row's texts indexed by column, reaching no further than its last cell with text.
    QStringList FRowCells;
    // Each entry is row, column, rows spanned and columns spanned.
    std::vector<std::array<std::int64_t, 4>> FRowMerges;
    std::int64_t FColumn = 0; // the next column of the row
    // The cell being read.
    bool FInCell = false;
    int FCellDepth = 0;       // elements open inside the cell
    int FSkipDepth = 0;       // inside an annotation, whose text is no part of the cell
    int FParagraphs = 0;
    std::int64_t FCellCopies = 1, FRowsSpanned = 1, FColumnsSpanned = 1;
    QString FValueType, FValue, FDateValue, FTimeValue, FBooleanValue, FStringValue, FCellStyle;
    BoundedText FText;

    void token(QXmlStreamReader& xml)
    {
        // Comes first, so that elements inside a cell, a nested table among them, cannot start a
        // sheet, row or cell of their own.
        if (FInCell) {
            cellToken(xml);
            return;
        }
        // Automatic styles stand before the body, so FStyles needs no tokens once it has begun.
        // The same tokens also go on to the code below, which picks out the hidden table styles.
        if (!FInBody)
            FStyles.token(xml, false);
        if (xml.isStartElement()) {
            const auto ns = xml.namespaceUri();
            const auto name = xml.name();
            const auto a = xml.attributes();
            if (ns == kOffice && name == u"body") {
                FInBody = true;
            } else if (ns == kStyle && name == u"style") {
                FStyle = a.value(kStyle, QLatin1String("name")).toString();
            } else if (ns == kStyle && name == u"table-properties") {
                if (a.value(kTable, QLatin1String("display")) == u"false") {
                    FBudget.charge(kCellCostBytes + 2 * FStyle.size());
                    FHiddenStyles.insert(FStyle);
                }
            } else if (ns == kTable && name == u"table") {
                if (FSchedule.sheets.size() >= std::size_t(kMaxSheets))
                    throw SpreadsheetRefusal(QStringLiteral("The file has more than %1 sheets.").arg(groupedNumber(kMaxSheets)));
                FSheet = std::make_unique<SheetBuilder>(a.value(kTable, QLatin1String("name")).toString(), FBudget);
                FSheetHidden = FHiddenStyles.contains(a.value(kTable, QLatin1String("style-name")).toString());
                FRow = 0;
                FColumnStyles.clear();
            } else if (FSheet && ns == kTable && name == u"table-column") {
                // Columns past the bound hold no cells that are kept.
                const std::int64_t start = FColumnStyles.empty() ? 0 : FColumnStyles.back().end;
                // Ends are capped at kMaxColumns + 1; once one reaches that, later columns are
                // skipped and the list stops growing. A column repeated 3 times and then one
                // repeated twice give the ends 3 and 5.
                if (start <= kMaxColumns) {
                    const QString style = a.value(kTable, QLatin1String("default-cell-style-name")).left(256).toString();
                    FBudget.charge(kCellCostBytes + 2 * style.size());
                    FColumnStyles.push_back({std::min<std::int64_t>(start + count(a, QLatin1String("number-columns-repeated")), kMaxColumns + 1), style});
                }
            } else if (FSheet && ns == kTable && name == u"table-row") {
                FRowCopies = count(a, QLatin1String("number-rows-repeated"));
                FRowStyle = a.value(kTable, QLatin1String("default-cell-style-name")).left(256).toString();
                FRowCells.clear();
                FRowMerges.clear();
                FColumn = 0;
            } else if (FSheet && ns == kTable && (name == u"table-cell" || name == u"covered-table-cell")) {
                // Covered cells are read like the others, so that they move FColumn on and the
                // cells after a merged one keep their place.
                beginCell(a);
            }
        } else if (xml.isEndElement()) {
            const auto ns = xml.namespaceUri();
            const auto name = xml.name();
            if (FSheet && ns == kTable && name == u"table-row") {
                endRow();
            } else if (FSheet && ns == kTable && name == u"table") {
                FSchedule.sheets.push_back(FSheet->finish(FSheetHidden));
                // With no sheet open, rows and cells outside a table are passed over.
                FSheet.reset();
            }
        }
    }

    void beginCell(const QXmlStreamAttributes& a)
    {
        FInCell = true;
        FCellDepth = 0;
        FSkipDepth = 0;
        FParagraphs = 0;
        FCellCopies = count(a, QLatin1String("number-columns-repeated"));
        FRowsSpanned = count(a, QLatin1String("number-rows-spanned"));
        FColumnsSpanned = count(a, QLatin1String("number-columns-spanned"));
        FValueType = a.value(kOffice, QLatin1String("value-type")).toString();
        FValue = a.value(kOffice, QLatin1String("value")).left(64).toString();
        FDateValue = a.value(kOffice, QLatin1String("date-value")).left(64).toString();
        FTimeValue = a.value(kOffice, QLatin1String("time-value")).left(64).toString();
        FBooleanValue = a.value(kOffice, QLatin1String("boolean-value")).left(8).toString();
        // One character past the bound is kept, so that a text that is too long still measures as
        // too long instead of being cut to fit.
        FStringValue = a.value(kOffice, QLatin1String("string-value")).left(kMaxCellChars + 1).toString();
        // Only values that may be formatted need a style; text and untyped cells leave the name
        // empty.
        FCellStyle = FValueType.isEmpty() || FValueType == u"string" ? QString()
                     : a.value(kTable, QLatin1String("style-name")).left(256).toString();
        FText.clear();
    }

    void cellToken(QXmlStreamReader& xml)
    {
        if (xml.isStartElement()) {
            ++FCellDepth;
            // The annotation and each element inside it raise the count and their ends lower it,
            // so it is back at 0 just when the annotation closes.
            if (FSkipDepth > 0 || (xml.namespaceUri() == kOffice && xml.name() == u"annotation")) {
                ++FSkipDepth;
                return;
            }
            if (xml.namespaceUri() != kText)
                return;
            const auto name = xml.name();
            if (name == u"p" || name == u"h") {
                // A line break goes between paragraphs, not before the first.
                if (FParagraphs++ > 0)
                    FText.add(u"\n");
            } else if (name == u"s") {
                // A missing count reads as 0 and means one space. The cap stops one element from
                // asking for a huge string, yet still lets it go past the bound on a cell's text.
                const auto c = std::min<std::int64_t>(xml.attributes().value(kText, QLatin1String("c")).toLongLong(), kMaxCellChars + 1);
                FText.add(QString(std::max<std::int64_t>(c, 1), u' '));
            } else if (name == u"tab") {
                FText.add(u"\t");
            } else if (name == u"line-break") {
                FText.add(u"\n");
            }
        } else if (xml.isEndElement()) {
            // At depth 0 the elements inside the cell have all closed, so this end is the cell's
            // own.
            if (FCellDepth == 0) {
                endCell();
                return;
            }
            --FCellDepth;
            if (FSkipDepth > 0)
                --FSkipDepth;
        } else if (xml.isCharacters() && FSkipDepth == 0 && FParagraphs > 0) {
            // Text inside spans and links arrives here as well. Characters before the first
            // paragraph, such as indentation, are left out by the test on FParagraphs.
            FText.add(xml.text());
        }
    }

    // The cell's style: its own, else its row's default, else its column's, else the default.
    QString cellStyle() const
    {
        // Needs FColumn to be this cell's column still, which holds because endCell() calls
        // shown() before moving on.
        if (!FCellStyle.isEmpty())
            return FCellStyle;
        if (!FRowStyle.isEmpty())
            return FRowStyle;
        // The ranges follow each other: the first that ends past the column holds it.
        const auto c = std::upper_bound(FColumnStyles.begin(), FColumnStyles.end(), FColumn,
                                        [](std::int64_t column, const ColumnStyle& s) { return column < s.end; });
        // With the ends 3 and 5, column 3 finds the second entry, since 3 is not below the first
        // end. Columns past the last entry get the default.
        return c == FColumnStyles.end() || c->style.isEmpty() ? QStringLiteral("Default") : c->style;
    }

    // The value under the cell's data style, when the file keeps no text of it.
    std::optional<QString> styled(std::optional<double> value) const
    {
        // Empty both for a value that did not parse and for a style that gives no format, so
        // callers need only one fallback.
        return value ? FStyles.shown(cellStyle(), *value) : std::nullopt;
    }

    // The text stored in the file wins, as it is what the spreadsheet showed. Only when there is
    // none, or a number's text is noise, is one made from the typed value: first under the cell's
    // style, then in a plain form.
    QString shown() const
    {
        const QString& text = FText.text();
        if (FValueType == u"float" || FValueType == u"percentage" || FValueType == u"currency") {
            bool ok = false;
            const double value = FValue.toDouble(&ok);
            if (ok && (text.isEmpty() || isNoisyNumber(text))) {
                if (const auto s = styled(value))
                    return *s;
                // Without a usable style a percentage that has no text gets its sign here: 0.25
                // becomes 25%.
                return FValueType == u"percentage" && text.isEmpty() ? generalNumber(value * 100) + u'%' : generalNumber(value);
            }
            return text;
        }
        if (!text.isEmpty())
            return text;
        // A date that cannot be styled shows its raw value with a space for the T, as in
        // 2024-03-02 14:30:00.
        if (FValueType == u"date")
            return styled(serialDate(FDateValue)).value_or(QString(FDateValue).replace(u'T', u' '));
        if (FValueType == u"time")
            return styled(serialTime(FTimeValue)).value_or(FTimeValue);
        if (FValueType == u"boolean")
            return FBooleanValue == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return FStringValue;
    }

    void endCell()
    {
        FInCell = false;
        if (FText.tooLong())
            FSheet->refuseLong(FRow, FColumn);
        const QString text = shown();
        // An empty cell only moves the column on, so a long run of repeated blanks at the end of a
        // row takes no memory and meets no bound.
        if (!text.isEmpty()) {
            // Has to come before the loops below, as a repeat count can be as high as 2^40.
            if (FColumn + FCellCopies > kMaxColumns)
                FSheet->set(FRow, FColumn, text, FCellCopies);   // refuses, naming the row
            // The row's own cells are at most a row's bound; the sheet charges what it keeps.
            while (FRowCells.size() < FColumn)
                FRowCells.append(QString());
            // The padding above has made the list FColumn long, so each text lands at the index of
            // its column: after two empty cells the next text has index 2.
            for (std::int64_t i = 0; i < FCellCopies; ++i)
                FRowCells.append(text);
            if (FRowsSpanned > 1 || FColumnsSpanned > 1)
                FRowMerges.push_back({FRow, FColumn, FRowsSpanned, FColumnsSpanned});
        }
        // Moves on by the copies and not by the columns spanned, because the covered cells follow
        // as elements of their own.
        FColumn = std::min<std::int64_t>(FColumn + FCellCopies, 1LL << 40);
    }

    void endRow()
    {
        // A row without text is only counted, so a long empty stretch of a sheet is passed in one
        // step.
        if (!FRowCells.isEmpty()) {
            for (std::int64_t r = 0; r < FRowCopies; ++r)
                for (qsizetype c = 0; c < FRowCells.size(); ++c)
                    FSheet->set(FRow + r, c, FRowCells.at(c));
            // Both corners are inclusive: a cell at row 4, column 1 spanning 2 rows and 3 columns
            // is passed as 4, 1, 5, 3.
            for (const auto& m : FRowMerges)
                FSheet->merge(m[0], m[1], m[0] + m[2] - 1, m[1] + m[3] - 1);
        }
        FRow = std::min<std::int64_t>(FRow + FRowCopies, 1LL << 40);
    }
};

} // namespace

Schedule readOds(ZipReader& zip, std::int64_t fileBytes)
{
    return Reader(zip, fileBytes).run();
}

} // namespace schedule
