/*
 * Checks cable entries and presents them to a view as a flat table. The model holds bare pointers,
 * so the owner must keep an entry alive until Clear has removed its row. Cell texts come from the
 * callback given to setGetText; without one the cells stay empty. A change is announced to the
 * view at once, unless it falls between BeginUpdate and EndUpdate, which announce a single reset.
 */
#include "uCable_Flags.Entries.h"

QStringList CableFlagEnds()
{
    return {QStringLiteral("Both"), QStringLiteral("Point A"), QStringLiteral("Point B")};
}

std::optional<TCableCheckFailure> CheckCableLabel(const TCableLabel& entry)
{
    // Only an empty text fails: blanks count as a value.
    if (entry.PointA.isEmpty())
        return TCableCheckFailure{TCableField::PointA, QStringLiteral("Point A needs a value")};
    if (entry.PointB.isEmpty())
        return TCableCheckFailure{TCableField::PointB, QStringLiteral("Point B needs a value")};
    // The margin test below relies on a positive diameter. For 6 mm the cable takes 3.15 * 6 =
    // 18.9 of the wrap, so a margin of -9 leaves 0.9 and passes, while -10 gives -1.1 and fails.
    if (entry.Diameter <= 0)
        return TCableCheckFailure{TCableField::Diameter, QStringLiteral("Cable diameter must be more than 0")};
    // A negative margin may shorten the wrap, but a wrap of no length would lay the two
    // segments over each other.
    if (2.0 * entry.Margin + 3.15 * entry.Diameter <= 0)
        return TCableCheckFailure{TCableField::Margin,
                                  QStringLiteral("Text margin is too small for the cable diameter")};
    return std::nullopt;
}

const int TCableLabelModel::kColumnWidths[kColumns] = {100, 100, 65, 65, 65, 65};

TCableLabelModel::TCableLabelModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TCableLabelModel::BeginUpdate()
{
    // Calls may nest: only the outermost pair begins and ends the reset.
    if (FUpdating++ == 0)
        beginResetModel();
}

void TCableLabelModel::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count never drops below 0.
    if (FUpdating > 0 && --FUpdating == 0)
        endResetModel();
}

void TCableLabelModel::Clear()
{
    // A reset is already open here, so a second one must not be started.
    if (FUpdating > 0) {
        FRows.clear();
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TCableLabelModel::AddChild(TCableLabel* entry)
{
    if (FUpdating > 0) {
        FRows.push_back(entry);
        return;
    }
    // The count before the push is the new row's number, which the view must be told before the
    // row exists.
    const int row = int(FRows.size());
    beginInsertRows({}, row, row);
    FRows.push_back(entry);
    endInsertRows();
}

TCableLabel* TCableLabelModel::entry(int row) const
{
    return row >= 0 && row < int(FRows.size()) ? FRows[std::size_t(row)] : nullptr;
}

int TCableLabelModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TCableLabelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant TCableLabelModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !FGetText)
        return {};
    QString text;
    // entry() gives null for a row past the end, so the callback must accept null.
    FGetText(entry(index.row()), index.column(), text);
    return text;
}

QVariant TCableLabelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    static const char* const headers[kColumns] = {"Point A", "Point B", "Print Ends",
                                                  "Cable Diameter", "Text Margin", "Both Sides"};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(headers[section]);
    if (role == Qt::TextAlignmentRole)
        return int(section >= 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags TCableLabelModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
