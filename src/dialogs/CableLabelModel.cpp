/*
 * Keeps a flat list of entry pointers and shows it as a table whose cell texts come from the
 * dialog's callback. Changes made on their own notify the view at once, while those between
 * beginUpdate and endUpdate are covered by a single model reset.
 */
#include "CableLabelModel.h"

const int TCableLabelModel::kColumnWidths[kColumns] = {100, 100, 65, 65, 65, 65};

TCableLabelModel::TCableLabelModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TCableLabelModel::beginUpdate()
{
    // Calls may nest: only the outermost one, going from 0 to 1, opens the reset.
    if (FUpdating++ == 0)
        beginResetModel();
}

void TCableLabelModel::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored, so the counter never goes below
    // zero.
    if (FUpdating > 0 && --FUpdating == 0)
        endResetModel();
}

void TCableLabelModel::Clear()
{
    // The reset is already open here, and the outermost endUpdate will close it.
    if (FUpdating > 0) {
        FRows.clear();
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TCableLabelModel::addChild(TCableLabel* entry)
{
    if (FUpdating > 0) {
        FRows.push_back(entry);
        return;
    }
    // The row number is the size before the push: with 3 entries the new one is row 3.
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
    // Rows have no children, so a valid parent has none to report.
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
    // text stays empty when the callback does not know the column.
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
    // Point A and Point B are left-aligned; the headers from column 2 on are centred.
    if (role == Qt::TextAlignmentRole)
        return int(section >= 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags TCableLabelModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
