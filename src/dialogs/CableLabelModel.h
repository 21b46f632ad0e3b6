#pragma once

#include "CableFlagPages.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

// The rows of the flag list for a QTreeView: one row per entry, in the order added; each row
// carries its entry (not owned). Cell texts come from a callback, as the dialog gives them.
class TCableLabelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Sets cellText for an entry's column; leaves it unchanged for anything it does not know.
    using GetText = std::function<void(const TCableLabel* entry, int column, QString& cellText)>;

    explicit TCableLabelModel(QObject* parent = nullptr);

    void setGetText(GetText getText) { FGetText = std::move(getText); }

    // Changes between beginUpdate and endUpdate reach the view as one reset.
    void beginUpdate();
    void endUpdate();
    void Clear();
    void addChild(TCableLabel* entry);
    // The entry a row carries; null for a row that does not exist.
    TCableLabel* entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static constexpr int kColumns = 6;
    // Header widths in pixels, column by column.
    static const int kColumnWidths[kColumns];

private:
    std::vector<TCableLabel*> FRows;
    int FUpdating = 0;
    GetText FGetText;
};
