#pragma once

#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

// The number styles of an ODS file, for the cells whose shown text the file does not keep
// (some writers store only office:value): what the cell shows under its cell style's data
// style, as the spreadsheet would show it. Common styles come from styles.xml, automatic ones
// from content.xml, which names either.
namespace schedule {

class CellBudget;

class OdsStyles {
public:
    explicit OdsStyles(CellBudget& budget) : FBudget(budget) {}

    // Every token of styles.xml (`common`) and of content.xml before its body, in order.
    void token(QXmlStreamReader& xml, bool common);

    // What a number shows under the cell style of that name; nothing when the style (or what
    // it inherits) names no data style that is known. Dates and times come as serial days.
    std::optional<QString> shown(const QString& cellStyle, double value) const;

private:
    // A data style as a format code of NumberFormat, its number part left as a mark to fill
    // in (its digits for a General part depend on the value).
    struct Map {
        char op[3] = {};
        double operand = 0;
        QString style;
    };
    struct DataStyle {
        QString code;
        bool percentage = false;
        bool general = false;   // a part shown as General (scientific, fractions)
        bool generalDecimals = false;   // a number without decimal places: as many as General shows
        int minInteger = 1;
        int decimals = 0;
        int minDecimals = 0;
        bool grouping = false;
        double factor = 1;
        std::vector<Map> maps;
    };
    struct CellStyle {
        QString parent;
        QString data;
    };
    struct Scope {
        QHash<QString, CellStyle> cells;
        QHash<QString, DataStyle> data;
    };

    CellBudget& FBudget;
    Scope FCommon, FAutomatic;
    // Where the token stream is.
    Scope* FScope = nullptr;   // inside office:styles or content's office:automatic-styles
    int FDepth = 0;            // elements open inside that
    QString FName;             // the data style being read
    DataStyle FStyle;
    bool FInStyle = false;
    bool FInText = false;      // inside number:text or number:currency-symbol

    void startElement(QXmlStreamReader& xml);
    void endElement(QXmlStreamReader& xml);
    void literal(QStringView text);
    const DataStyle* dataStyle(const QString& cellStyle, const Scope** scope) const;
    QString format(const DataStyle& style, const Scope& scope, double value, int depth) const;
};

} // namespace schedule
