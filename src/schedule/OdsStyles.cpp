/*
 * Collects the cell and data styles of an ODS file and shows numbers under them. token() follows
 * the XML and fills one of two scopes, FCommon or FAutomatic, while startElement(), literal() and
 * endElement() turn each data style into a spreadsheet format code with a mark where the number
 * goes. Later, shown() finds the data style behind a cell style, and format() replaces the mark
 * with digit placeholders and leaves the rest to shownNumber. Styles have to be read before values
 * are shown, since a lookup sees only what is stored.
 */
#include "OdsStyles.h"

#include "NumberFormat.h"
#include "ScheduleLimits.h"
#include "SheetBuilder.h"

#include <cmath>
#include <cstring>

namespace schedule {
namespace {

constexpr QLatin1String kOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1String kStyle("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr QLatin1String kNumber("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
// LibreOffice wrote the optional decimals here before ODF 1.3 took them into its own namespace.
constexpr QLatin1String kLoext("urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0");

// Where the number goes in a data style's code.
constexpr QChar kNumberMark(0xE000);
// Names and literal texts a real file keeps short; a longer one is cut, not kept whole.
constexpr qsizetype kMaxNameChars = 256;
// Tested before a piece is added, so a code can end slightly longer than this.
constexpr qsizetype kMaxCodeChars = 512;
constexpr std::size_t kMaxMaps = 8;
// Styles naming their parents, and maps naming other styles, go no deeper than this: a
// file's loop ends here.
constexpr int kMaxDepth = 16;

// Missing, unreadable and negative values give the fallback. Larger ones are cut to `max`, which
// bounds the placeholder strings that format() builds.
int whole(const QXmlStreamAttributes& a, QLatin1String ns, QLatin1String name, int fallback, int max)
{
    bool ok = false;
    const int n = a.value(ns, name).toInt(&ok);
    return ok && n >= 0 ? std::min(n, max) : fallback;
}

bool isLong(const QXmlStreamAttributes& a) { return a.value(kNumber, QLatin1String("style")) == u"long"; }

// A condition of a style map, as ODF writes them: "value()>=0".
bool parseCondition(QStringView text, char (&op)[3], double& operand)
{
    QString s = text.left(64).toString();
    s.remove(u' ');
    if (!s.startsWith(QLatin1String("value()")))
        return false;
    s.remove(0, 7);
    // The two-character operators come first: if > were tried before >=, the condition value()>=0
    // would leave =0, which is no number.
    for (const char* o : {">=", "<=", "!=", "<>", "=", ">", "<"}) {
        if (s.startsWith(QLatin1String(o))) {
            bool ok = false;
            operand = s.mid(qsizetype(std::strlen(o))).toDouble(&ok);
            if (!ok)
                return false;
            // For a one-character operator o[1] is its closing zero, so `op` is a terminated
            // string either way.
            op[0] = o[0];
            op[1] = o[1];
            op[2] = 0;
            return true;
        }
    }
    return false;
}

bool holds(const char (&op)[3], double operand, double value)
{
    const QLatin1String o(op);
    if (o == QLatin1String(">="))
        return value >= operand;
    if (o == QLatin1String("<="))
        return value <= operand;
    if (o == QLatin1String("!=") || o == QLatin1String("<>"))
        return value != operand;
    if (o == QLatin1String("="))
        return value == operand;
    if (o == QLatin1String(">"))
        return value > operand;
    // Only < is left, given an operator that parseCondition() accepted.
    return value < operand;
}

} // namespace

// FDepth counts the elements open inside the scope: 0 in the scope element itself, 1 in a style, 2
// in a part of a style. While FScope is null nothing is recorded.
void OdsStyles::token(QXmlStreamReader& xml, bool common)
{
    if (xml.isStartElement()) {
        if (!FScope) {
            if (xml.namespaceUri() == kOffice
                && ((common && xml.name() == u"styles") || (!common && xml.name() == u"automatic-styles"))) {
                FScope = common ? &FCommon : &FAutomatic;
                FDepth = 0;
            }
            return;
        }
        ++FDepth;
        startElement(xml);
    } else if (xml.isEndElement()) {
        if (!FScope)
            return;
        // At depth 0 the element that ends is the scope itself.
        if (FDepth == 0) {
            FScope = nullptr;
            return;
        }
        // Called before the depth drops, so that endElement() sees the depth of the element that
        // is closing.
        endElement(xml);
        --FDepth;
    } else if (xml.isCharacters() && FInText) {
        literal(xml.text());
    }
}

void OdsStyles::startElement(QXmlStreamReader& xml)
{
    const auto a = xml.attributes();
    const auto name = xml.name();
    if (FDepth == 1) {
        if (xml.namespaceUri() == kStyle && name == u"style") {
            if (a.value(kStyle, QLatin1String("family")) != u"table-cell")
                return;
            CellStyle cell{a.value(kStyle, QLatin1String("parent-style-name")).left(kMaxNameChars).toString(),
                           a.value(kStyle, QLatin1String("data-style-name")).left(kMaxNameChars).toString()};
            // Cut to 256 characters, as OdsReader cuts the style names of its cells, rows and
            // columns, so that a longer name still finds its style.
            const QString styleName = a.value(kStyle, QLatin1String("name")).left(kMaxNameChars).toString();
            FBudget.charge(kCellCostBytes + 2 * (styleName.size() + cell.parent.size() + cell.data.size()));
            FScope->cells.insert(styleName, std::move(cell));
        } else if (xml.namespaceUri() == kNumber
                   && (name == u"number-style" || name == u"percentage-style" || name == u"currency-style"
                       || name == u"date-style" || name == u"time-style")) {
            // Until this element ends, its parts are gathered in FStyle. Other kinds of data style
            // leave FInStyle false, and their parts are passed over.
            FInStyle = true;
            FName = a.value(kStyle, QLatin1String("name")).left(kMaxNameChars).toString();
            FStyle = DataStyle{};
            FStyle.percentage = name == u"percentage-style";
        }
        return;
    }
    if (!FInStyle || FDepth != 2)
        return;
    if (xml.namespaceUri() == kStyle && name == u"map") {
        Map map;
        // A map whose condition cannot be read is dropped, as are those past the limit.
        if (FStyle.maps.size() < kMaxMaps && parseCondition(a.value(kStyle, QLatin1String("condition")), map.op, map.operand)) {
            map.style = a.value(kStyle, QLatin1String("apply-style-name")).left(kMaxNameChars).toString();
            FStyle.maps.push_back(std::move(map));
        }
        return;
    }
    if (xml.namespaceUri() != kNumber)
        return;
    const auto add = [&](const char* code) {
        if (FStyle.code.size() < kMaxCodeChars)
            FStyle.code += QLatin1String(code);
    };
    if (name == u"number") {
        // A code holds one mark, as format() fills in a single number; a second number element is
        // ignored.
        if (FStyle.code.contains(kNumberMark))
            return;
        FStyle.minInteger = whole(a, kNumber, QLatin1String("min-integer-digits"), 1, 30);
        // Without this attribute the number shows as many decimals as its value needs, which
        // format() works out for each value.
        FStyle.generalDecimals = !a.hasAttribute(kNumber, QLatin1String("decimal-places"));
        FStyle.decimals = whole(a, kNumber, QLatin1String("decimal-places"), 0, 30);
        // Without a least number of decimals, every decimal place shows (as before ODF 1.3).
        const int least = whole(a, kLoext, QLatin1String("min-decimal-places"), FStyle.decimals, 30);
        // The attribute of the standard namespace wins, then LibreOffice's, then all the decimals.
        // The result never exceeds `decimals`, because format() builds a string as long as their
        // difference.
        FStyle.minDecimals = std::min(whole(a, kNumber, QLatin1String("min-decimal-places"), least, 30), FStyle.decimals);
        FStyle.grouping = a.value(kNumber, QLatin1String("grouping")) == u"true";
        bool ok = false;
        const double factor = a.value(kNumber, QLatin1String("display-factor")).left(32).toDouble(&ok);
        // A factor of 1000 shows 12000 as 12. A zero, negative or unreadable one becomes 1, so
        // format() can divide by it.
        FStyle.factor = ok && factor > 0 && std::isfinite(factor) ? factor : 1;
        // Added whatever the length of the code, so that long literals cannot push the number out.
        FStyle.code += kNumberMark;
    } else if (name == u"scientific-number" || name == u"fraction") {
        FStyle.general = true;
    } else if (name == u"text" || name == u"currency-symbol") {
        FInText = true;
    } else if (name == u"day") {
        // Date parts become the letters shownDate reads, with the long form doubling them: d gives
        // 5 and dd gives 05.
        add(isLong(a) ? "dd" : "d");
    } else if (name == u"month") {
        const bool textual = a.value(kNumber, QLatin1String("textual")) == u"true";
        // Months and minutes share the letter m; shownDate tells them apart by an hour before or
        // seconds after.
        add(textual ? (isLong(a) ? "mmmm" : "mmm") : (isLong(a) ? "mm" : "m"));
    } else if (name == u"year") {
        add(isLong(a) ? "yyyy" : "yy");
    } else if (name == u"day-of-week") {
        add(isLong(a) ? "dddd" : "ddd");
    } else if (name == u"hours") {
        add(isLong(a) ? "hh" : "h");
    } else if (name == u"minutes") {
        add(isLong(a) ? "mm" : "m");
    } else if (name == u"seconds") {
        add(isLong(a) ? "ss" : "s");
    } else if (name == u"am-pm") {
        add("AM/PM");
    }
}

void OdsStyles::endElement(QXmlStreamReader&)
{
    // Literal text ends with its element, so whitespace between the parts of a style does not get
    // into the code.
    if (FDepth == 2)
        FInText = false;
    if (FDepth == 1 && FInStyle) {
        FInStyle = false;
        // Maps are charged for the longest name they may hold, not for their actual one.
        FBudget.charge(kCellCostBytes + 2 * (FName.size() + FStyle.code.size())
                       + qsizetype(FStyle.maps.size()) * (kCellCostBytes + 2 * kMaxNameChars));
        FScope->data.insert(FName, std::move(FStyle));
        FStyle = DataStyle{};
    }
}

// A literal of the style, each character escaped so that no letter of it reads as a code.
void OdsStyles::literal(QStringView text)
{
    for (QChar c : text) {
        if (FStyle.code.size() >= kMaxCodeChars)
            return;
        // The unit kg becomes \k\g, which shownNumber copies as it stands.
        FStyle.code += u'\\';
        FStyle.code += c;
    }
}

const OdsStyles::DataStyle* OdsStyles::dataStyle(const QString& cellStyle, const Scope** scope) const
{
    // An automatic style names its data style among the automatic ones or the common ones;
    // the common styles it inherits from name common ones only.
    QString name = cellStyle;
    bool automatic = true;
    // Climbs from the style to its parents until one names a data style. An unknown style, an
    // empty parent name or the depth limit ends the search with null.
    for (int depth = 0; depth < kMaxDepth && !name.isEmpty(); ++depth) {
        const CellStyle* cell = nullptr;
        if (automatic)
            if (const auto it = FAutomatic.cells.find(name); it != FAutomatic.cells.end())
                cell = &*it;
        if (!cell) {
            // Once a name is not found among the automatic styles, the search stays with the
            // common ones.
            automatic = false;
            const auto it = FCommon.cells.find(name);
            if (it == FCommon.cells.end())
                return nullptr;
            cell = &*it;
        }
        // The first style that names a data style decides. If that name is unknown the answer is
        // null, and the parents are not asked.
        if (!cell->data.isEmpty()) {
            if (automatic)
                if (const auto it = FAutomatic.data.find(cell->data); it != FAutomatic.data.end()) {
                    *scope = &FAutomatic;
                    return &*it;
                }
            const auto it = FCommon.data.find(cell->data);
            *scope = &FCommon;
            return it == FCommon.data.end() ? nullptr : &*it;
        }
        name = cell->parent;
        automatic = false;
    }
    return nullptr;
}

// An empty result means that the value is not finite or that no data style was found, and the
// caller then uses its own form.
std::optional<QString> OdsStyles::shown(const QString& cellStyle, double value) const
{
    if (!std::isfinite(value))
        return std::nullopt;
    const Scope* scope = nullptr;
    const DataStyle* style = dataStyle(cellStyle, &scope);
    if (!style)
        return std::nullopt;
    return format(*style, *scope, value, 0);
}

QString OdsStyles::format(const DataStyle& style, const Scope& scope, double value, int depth) const
{
    // A style with maps is one of a format's sections: each shows the number without its
    // sign, the negative one writing its own.
    if (!style.maps.empty()) {
        // The first condition that holds decides. Take a style that writes a minus and maps
        // value()>=0 to another style: 5 goes to the mapped one, while -5 fails the test, becomes
        // 5 and gets its minus from this style's literal.
        for (const Map& m : style.maps) {
            if (!holds(m.op, m.operand, value))
                continue;
            const DataStyle* mapped = nullptr;
            if (const auto it = scope.data.find(m.style); it != scope.data.end())
                mapped = &*it;
            else if (const auto common = FCommon.data.find(m.style); common != FCommon.data.end())
                mapped = &*common;
            // The depth ends a chain of maps that lead back to each other.
            if (mapped && depth < kMaxDepth)
                return format(*mapped, scope, std::abs(value), depth + 1);
            // The condition held but its style is unknown or too deep, so this style is used
            // itself and later maps are not tried.
            break;
        }
        value = std::abs(value);
    }
    if (style.general)
        return generalNumber(value);
    // Scaled here because a percent sign in the code is an escaped literal, for which shownNumber
    // does not scale: 0.25 becomes 25, and \% adds the sign.
    if (style.percentage)
        value *= 100;
    value /= style.factor;
    const qsizetype mark = style.code.indexOf(kNumberMark);
    // Date and time codes normally have no mark and are passed on as they are.
    if (mark < 0)
        return shownNumber(value, style.code);
    int decimals = style.decimals, minDecimals = style.minDecimals;
    if (style.generalDecimals) {
        const QString general = generalNumber(value);
        // An exponent cannot be written with placeholders, so this text is returned without the
        // style's literals.
        if (general.contains(u'e'))
            return general;
        const qsizetype point = general.indexOf(u'.');
        // For 2.75 this gives 4 - 1 - 1 = 2 decimals, all of them required, so no digit is lost
        // and no zero added.
        decimals = minDecimals = point < 0 ? 0 : int(general.size() - point - 1);
    }
    // shownNumber takes the count of zeros as the least number of integer digits; a lone # asks
    // for none.
    QString number = style.minInteger > 0 ? QString(style.minInteger, u'0') : QStringLiteral("#");
    if (style.grouping)
        number.prepend(QLatin1String("#,##"));
    // With grouping, 1 integer digit, 4 decimals and at least 2 of them, the placeholders are
    // #,##0.00##, and 1234.5 shows as 1,234.50.
    if (decimals > 0)
        number += u'.' + QString(minDecimals, u'0') + QString(decimals - minDecimals, u'#');
    QString code = style.code;
    code.replace(mark, 1, number);
    return shownNumber(value, code);
}

} // namespace schedule
