/*
 * Holds the revision history rows and turns them into cell texts for a table view. setRows
 * replaces the whole list; the view then asks for the sizes, headers and cells, which are
 * formatted anew on each request. Nothing can be changed through the model, since flags offers no
 * editing.
 */
#include "HistoryModel.h"

#include <QLocale>
#include <QRegularExpression>

HistoryModel::HistoryModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void HistoryModel::setRows(QList<version::HistoryRow> rows)
{
    // The swap must stand between the two reset calls, so that views drop their old indexes and
    // read the new row count.
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

QString HistoryModel::dateTimeText(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    // Date and time apart: the value carries no zone, so none may be shown.
    const QLocale locale;
    return locale.toString(dateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(dateTime.time(), QLocale::ShortFormat);
}

QString HistoryModel::notesLine(const QString& notes)
{
    QStringList lines = notes.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")), Qt::SkipEmptyParts);
    return lines.join(QStringLiteral(" \u21B5 "));
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a setRows with fewer rows may point past the end.
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const version::HistoryRow& r = FRows[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colHash: return r.Hash;
        case colRev: return r.Rev;
        case colAuthor: return r.Author;
        case colDateTime: return dateTimeText(r.DateTime);
        case colNotes: return notesLine(r.Notes);
        default: return {};
        }
    }
    // The note as stored, line breaks included.
    if (role == Qt::EditRole && index.column() == colNotes)
        return r.Notes;
    if (role == Qt::ToolTipRole && index.column() == colNotes && !r.Notes.isEmpty())
        return r.Notes;
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles must stay in the order of the Column enum, which indexes them.
    static const char* const kTitles[] = {"Hash", "Rev", "Author", "DateTime", "Notes"};
    if (section < 0 || section >= colCount)
        return {};
    return QString::fromLatin1(kTitles[section]);
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
