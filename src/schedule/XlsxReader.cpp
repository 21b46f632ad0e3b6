/*
 * Turns the parts of an XLSX archive into sheets of text. The root relationships lead to the
 * workbook, whose own relationships lead to styles, shared strings and sheets. Styles and shared
 * strings must be loaded before the first sheet, because a cell holds just indexes into them and
 * is resolved as soon as its end tag arrives. Every part is parsed as a token stream, with one
 * CellBudget charged across the whole file. Faults leave as SpreadsheetRefusal.
 */
#include "XlsxReader.h"

#include "NumberFormat.h"
#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "ScheduleText.h"
#include "SheetBuilder.h"
#include "XmlMember.h"

#include <QDir>
#include <QHash>

#include <unordered_map>

namespace schedule {
namespace {

// Keeps the trailing slash, so that a name can be appended directly; a part at the root gives an
// empty string.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a part name: "/xl/a.xml" from the root, "a.xml" beside the source.
QString resolved(const QString& sourceFolder, const QString& target)
{
    // From "xl/", the target "../docs/a.xml" becomes "xl/../docs/a.xml" and is cleaned to
    // "docs/a.xml". A target that climbs above the root becomes empty, which run() takes as no
    // part.
    QString path = target.startsWith(u'/') ? target.mid(1) : sourceFolder + target;
    path = QDir::cleanPath(path);
    return path.startsWith(u"../") ? QString() : path;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty part name gives "_rels/.rels",
// the relationships of the archive itself.
QString relsOf(const QString& part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
}

struct Relationship {
    QString type;   // its last word: "worksheet", "styles", "sharedStrings", "officeDocument"
    QString target;
};

// Maps relationship ids to parts. A missing .rels member is no fault and gives an empty map; of
// two entries with the same Id the later one stays, and external targets are left out.
QHash<QString, Relationship> readRelationships(ZipReader& zip, const QString& part)
{
    QHash<QString, Relationship> out;
    const QString rels = relsOf(part);
    if (!zip.has(rels))
        return out;
    const QString folder = folderOf(part);
    readXmlMember(zip, rels, [&](QXmlStreamReader& xml) {
        if (xml.isStartElement() && xml.name() == u"Relationship" && out.size() < 100000) {
            const auto a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                return;
            const QString type = a.value(QLatin1String("Type")).toString();
            out.insert(a.value(QLatin1String("Id")).toString(),
                       {type.mid(type.lastIndexOf(u'/') + 1), resolved(folder, a.value(QLatin1String("Target")).toString())});
        }
    });
    return out;
}

// The attribute is matched by its namespace, not its prefix, so the part must be read with
// namespace processing on. An empty result finds no relationship, and the sheet then has no part.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    for (const auto& a : attributes)
        if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
            return a.value().toString();
    return QString();
}

struct SheetEntry {
    QString name;
    QString part;
    bool hidden = false;
};

// The cell reference "BC12" as a row and column (0-based); nothing when it is not one.
bool parseReference(QStringView ref, std::int64_t& row, std::int64_t& column)
{
    // The letters are digits in base 26 that run from 1 to 26: in "BC12", B gives 2 and C gives 2
    // * 26 + 3 = 55, so column 54 and row 11. A fifth letter is left for the digit loop, which
    // rejects it.
    qsizetype i = 0;
    std::int64_t c = 0;
    while (i < ref.size() && ref[i].isLetter() && i < 4) {
        const char16_t u = ref[i].toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return false;
        c = c * 26 + (u - u'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    std::int64_t r = 0;
    for (; i < ref.size(); ++i) {
        // Testing r before it is multiplied keeps it at 100000009 or less, however many digits
        // follow. The sheet's own bounds are left to SheetBuilder::set.
        if (!ref[i].isDigit() || r > 10000000)
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
    }
    if (r < 1)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// The t attribute of a cell, without a new string for the common kinds.
QString cellType(QStringView t)
{
    // Built once, so that the cells of a large sheet share these strings instead of allocating
    // their own. An unknown kind is cut to 16 characters and ends up in the last branch of
    // place().
    static const QString kinds[] = {QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("str"), QStringLiteral("inlineStr"),
                                    QStringLiteral("b"), QStringLiteral("e"), QStringLiteral("d")};
    if (t.isEmpty())
        return QString();
    for (const QString& k : kinds)
        if (t == k)
            return k;
    return t.left(16).toString();
}

// A number in a cell's <v> that General shows as it is written: at most 15 significant digits,
// no exponent, no trailing zeros after a point, no leading zeros.
bool isPlainGeneral(QStringView v)
{
    // "12.5" passes, while "12.50", "007" and "1E3" must go through shownNumber. So must
    // "0.30000000000000004": its 18 digits exceed the 15 that a double surely keeps, and the tail
    // is binary noise.
    qsizetype i = v.startsWith(u'-') ? 1 : 0;
    if (i >= v.size() || (v[i] == u'0' && i + 1 < v.size() && v[i + 1] != u'.'))
        return false;
    int digits = 0;
    bool point = false;
    for (; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    if (point && (v.endsWith(u'0') || v.endsWith(u'.')))
        return false;
    return digits > 0 && digits <= 15 && v != u"-0";
}

// Serves one file: the shared strings, formats and budget pile up in its fields and are never
// reset, so each file needs a new Reader.
class Reader {
public:
    Reader(ZipReader& zip, std::int64_t fileBytes) : FZip(zip), FBudget(fileBytes) {}

    Schedule run()
    {
        QString workbook = QStringLiteral("xl/workbook.xml");
        // Without a usable officeDocument relationship the usual workbook name stands.
        for (const Relationship& r : readRelationships(FZip, QString()))
            if (r.type == u"officeDocument" && !r.target.isEmpty())
                workbook = r.target;
        if (!FZip.has(workbook))
            throw SpreadsheetRefusal(QStringLiteral("The file is an archive without a workbook, not an XLSX spreadsheet."));
        const auto rels = readRelationships(FZip, workbook);
        std::vector<SheetEntry> sheets;
        readXmlMember(FZip, workbook, [&](QXmlStreamReader& xml) {
            if (!xml.isStartElement())
                return;
            const auto a = xml.attributes();
            if (xml.name() == u"sheet") {
                if (sheets.size() >= std::size_t(kMaxSheets))
                    throw SpreadsheetRefusal(QStringLiteral("The file has more than %1 sheets.").arg(groupedNumber(kMaxSheets)));
                const QString state = a.value(QLatin1String("state")).toString();
                // Any state but "visible" hides the sheet, so "veryHidden" counts as well. An id
                // without a relationship leaves the part empty.
                sheets.push_back({a.value(QLatin1String("name")).toString(), rels.value(relationshipId(a)).target,
                                  !state.isEmpty() && state != u"visible"});
            } else if (xml.name() == u"workbookPr") {
                // Workbooks in the 1904 date system count days from another zero; with the wrong
                // one every date would be about four years off.
                const auto d = a.value(QLatin1String("date1904"));
                if (d == u"1" || d == u"true")
                    FDateZero = QDate(1904, 1, 1);
            }
        });
        // The hash gives no fixed order, which does no harm here: styles and shared strings fill
        // separate fields, and both are complete before a sheet is read.
        for (const Relationship& r : rels) {
            if (r.type == u"styles" && FZip.has(r.target))
                readStyles(r.target);
            else if (r.type == u"sharedStrings" && FZip.has(r.target))
                readSharedStrings(r.target);
        }
        Schedule schedule;
        for (const SheetEntry& entry : sheets) {
            SheetBuilder builder(entry.name, FBudget);
            // A sheet whose part is missing is still added, empty, so that the workbook's list of
            // sheets keeps its length and order.
            if (!entry.part.isEmpty() && FZip.has(entry.part))
                readSheet(entry.part, builder);
            schedule.sheets.push_back(builder.finish(entry.hidden));
        }
        if (schedule.sheets.empty())
            throw SpreadsheetRefusal(QStringLiteral("The file holds no sheet."));
        return schedule;
    }

private:
    ZipReader& FZip;
    CellBudget FBudget;
    QDate FDateZero = kSerialDateZero;
    // The shared strings, one after the other in one text.
    QString FSharedText;
    // Where each string starts in FSharedText; it ends where the next one starts. "Room" and
    // "Hall" give the starts 0 and 4, and the last string runs to the end of the text.
    std::vector<std::uint32_t> FSharedStart;
    // Format codes the file defines itself, by numFmtId.
    std::unordered_map<int, QString> FFormatCodes;
    // The numFmtId of each cell style; the position is what a cell's s attribute names.
    std::vector<int> FXfFormats;

    // Goes from the cell's style to a format id, then to its code, where a code from the file wins
    // over the built-in one. A missing style (-1) or one out of range gives an empty code.
    QString formatOf(qsizetype xf) const
    {
        if (xf < 0 || std::size_t(xf) >= FXfFormats.size())
            return QString();
        const int id = FXfFormats[std::size_t(xf)];
        if (const auto it = FFormatCodes.find(id); it != FFormatCodes.end())
            return it->second;
        return builtinFormatCode(id);
    }

    void readStyles(const QString& part)
    {
        // Other lists in the styles part hold xf elements too. Cells index the cellXfs list alone,
        // so counting the others would shift every style.
        bool inCellXfs = false;
        readXmlMember(FZip, part, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement()) {
                const auto a = xml.attributes();
                if (xml.name() == u"numFmt") {
                    FBudget.charge(kCellCostBytes);
                    FFormatCodes[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).left(256).toString();
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == u"xf") {
                    FBudget.charge(sizeof(int));
                    FXfFormats.push_back(a.value(QLatin1String("numFmtId")).toInt());
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        });
    }

    void readSharedStrings(const QString& part)
    {
        BoundedText text;
        // A count of open rPh elements, whose phonetic readings must not mix with the string. The
        // other <t> runs of one <si> are joined, as the text is cleared just at the next <si>.
        int phonetic = 0;
        bool inText = false;
        readXmlMember(FZip, part, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement()) {
                if (localName(xml) == u"si")
                    text.clear();
                else if (localName(xml) == u"rPh")
                    ++phonetic;
                else if (localName(xml) == u"t")
                    inText = phonetic == 0;
            } else if (xml.isEndElement()) {
                if (localName(xml) == u"si") {
                    // Four bytes for the start and two for each UTF-16 unit, charged before the
                    // text grows.
                    FBudget.charge(4 + 2 * text.text().size());
                    // An empty string records its start as well; skipping it would shift the index
                    // of every string after it.
                    FSharedStart.push_back(std::uint32_t(FSharedText.size()));
                    FSharedText.append(text.text());
                } else if (localName(xml) == u"rPh") {
                    --phonetic;
                } else if (localName(xml) == u"t") {
                    inText = false;
                }
            } else if (xml.isCharacters() && inText) {
                text.add(xml.text());
            }
        }, false);
    }

    void readSheet(const QString& part, SheetBuilder& sheet)
    {
        // Starting at -1 makes the first row or cell without a reference land on 0.
        std::int64_t row = -1, column = -1;
        QString type;   // the cell's t attribute; mostly one letter, shared from a few literals
        qsizetype xf = -1;
        BoundedText value;   // <v>, or the text of an inline string
        bool inValue = false;
        int phonetic = 0;
        readXmlMember(FZip, part, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement()) {
                const auto name = localName(xml);
                const auto a = xml.attributes();
                if (name == u"row") {
                    bool ok = false;
                    const std::int64_t r = a.value(QLatin1String("r")).toLongLong(&ok);
                    // A row without a usable number follows the one before it: after r="5" (row 4)
                    // comes row 5.
                    row = ok && r >= 1 ? r - 1 : row + 1;
                    column = -1;
                } else if (name == u"c") {
                    // Without a reference the cell stands right of the previous one. With one, its
                    // own row and column win over those counted so far.
                    std::int64_t r = row, c = column + 1;
                    if (a.hasAttribute(QLatin1String("r")) && !parseReference(a.value(QLatin1String("r")), r, c))
                        throw SpreadsheetRefusal(QStringLiteral("The file names a cell %1 that does not exist.").arg(report::quotedText(a.value(QLatin1String("r")).toString())));
                    // A cell with neither a reference nor a row before it would still have row -1.
                    row = std::max<std::int64_t>(r, 0);
                    column = c;
                    type = cellType(a.value(QLatin1String("t")));
                    bool ok = false;
                    xf = a.value(QLatin1String("s")).toLongLong(&ok);
                    if (!ok)
                        xf = -1;
                    // Otherwise a cell without a value would take over the text of the one before.
                    value.clear();
                } else if (name == u"v" || (name == u"t" && phonetic == 0)) {
                    inValue = true;
                } else if (name == u"rPh") {
                    ++phonetic;
                } else if (name == u"mergeCell") {
                    // "A1:C2" merges rows 0 to 1 and columns 0 to 2. A reference without a colon,
                    // or with an end that does not parse, is passed over.
                    const auto ref = a.value(QLatin1String("ref"));
                    const qsizetype colon = ref.indexOf(u':');
                    std::int64_t r1, c1, r2, c2;
                    if (colon > 0 && parseReference(ref.left(colon), r1, c1) && parseReference(ref.mid(colon + 1), r2, c2))
                        sheet.merge(r1, c1, r2, c2);
                }
            } else if (xml.isEndElement()) {
                const auto name = localName(xml);
                if (name == u"v" || name == u"t") {
                    inValue = false;
                } else if (name == u"rPh") {
                    --phonetic;
                } else if (name == u"c") {
                    // Placed at the end tag, when the value is complete even if it came in several
                    // runs or tokens.
                    place(sheet, row, column, type, xf, value);
                }
            } else if (xml.isCharacters() && inValue) {
                // The text of a formula's <f> falls outside inValue, so a formula counts by its
                // cached <v>.
                value.add(xml.text());
            }
        }, false);
    }

    void place(SheetBuilder& sheet, std::int64_t row, std::int64_t column, const QString& type, qsizetype xf,
               const BoundedText& value)
    {
        // Cells that carry just a style end here, before any index or number is parsed.
        if (value.text().isEmpty())
            return;
        QString text;
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.text().toLongLong(&ok);
            // The column has not met the sheet's bounds yet, so it is capped before it is narrowed
            // to int for the message.
            if (!ok || index < 0 || std::size_t(index) >= FSharedStart.size())
                throw SpreadsheetRefusal(QStringLiteral("Row %1, column %2 of the sheet %3 names a text the file does not hold.")
                                             .arg(row + 1).arg(columnLetters(int(std::min<std::int64_t>(column, kMaxColumns))), report::quotedText(sheet.name())));
            const std::size_t i = std::size_t(index);
            const qsizetype end = i + 1 < FSharedStart.size() ? FSharedStart[i + 1] : FSharedText.size();
            text = FSharedText.mid(FSharedStart[i], end - FSharedStart[i]);
        } else if (type == u"b") {
            text = value.text() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == u"n") {
            const QString code = formatOf(xf);
            // This shortcut spares most plain numbers the trip through double and back, and keeps
            // their digits exactly as written.
            if ((code.isEmpty() || code == u"General") && isPlainGeneral(value.text())) {
                text = value.text();   // already as General shows it
            } else {
                bool ok = false;
                const double number = value.text().trimmed().toDouble(&ok);
                // A value that does not parse as a number is shown as it stands rather than
                // refused.
                text = ok ? shownNumber(number, code, FDateZero) : value.text();
            }
        } else {
            text = value.text();   // str (a formula's text), inlineStr, e (an error such as #N/A), d (ISO date)
        }
        // Checked on the finished text, so formatted numbers count too. BoundedText keeps one
        // character past the bound, which is how an overlong text is noticed here; an overlong
        // shared string is refused just when a cell uses it.
        if (text.size() > kMaxCellChars)
            sheet.refuseLong(row, column);
        sheet.set(row, column, text);
    }
};

} // namespace

Schedule readXlsx(ZipReader& zip, std::int64_t fileBytes)
{
    return Reader(zip, fileBytes).run();
}

} // namespace schedule
