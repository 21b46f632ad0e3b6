#pragma once

#include <QString>
#include <QStringList>

// Turns clipboard text into label lines. A line ends at CR, LF or CR LF (one break); a break
// at the very end adds no line; empty lines between breaks stay. Lines are not trimmed.
// A line copied from several spreadsheet columns holds its cells separated by tabs: the
// non-empty cells are joined by one blank, so that a row becomes one readable label.
QStringList PastedLines(const QString& text);
