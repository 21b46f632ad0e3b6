#pragma once

#include "CableFlagPages.h"

#include <QString>
#include <QStringList>

#include <vector>

// Rows copied from a spreadsheet: cells separated by tabs, rows by line breaks; a cell in
// double quotes may hold tabs, line breaks and doubled quotes.
std::vector<QStringList> splitSheetRows(const QString& text);

// The entries of pasted rows: Point A and Point B, then optionally Print Ends, Cable
// Diameter, Text Margin and Both Sides (Y/N). Missing or empty cells after the first two
// take their values from `defaults` (never the two ends); blank rows and a leading header row are skipped. A row
// that cannot be read or fails an entry check gives an error naming the row (counted as
// pasted, from 1) and no entries.
struct TCablePaste {
    std::vector<TCableLabel> entries;
    QString error;   // empty when every row was taken
    int errorRow = 0;
};
TCablePaste parseCableRows(const QString& text, const TCableLabel& defaults);
