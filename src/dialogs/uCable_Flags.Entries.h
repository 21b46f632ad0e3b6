#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One entry of the cable flags list: the designations of a cable's two ends, which ends get
// a flag ("Both", "Point A" or "Point B"), the cable diameter and text margin in whole mm,
// and whether the texts go on both halves of the flag.
class TCableLabel {
public:
    QString PointA;
    QString PointB;
    QString Ends = QStringLiteral("Both");
    int Diameter = 6;
    int Margin = 1;
    bool Sides = false;

    friend bool operator==(const TCableLabel&, const TCableLabel&) = default;
};

// The values of the "Print Ends" list, in its order.
QStringList CableFlagEnds();

// Which value of an entry a failed check is about (the dialog moves the focus there).
enum class TCableField { PointA, PointB, Ends, Diameter, Margin, Sides };

struct TCableCheckFailure {
    TCableField field = TCableField::PointA;
    QString message;
};

// The checks an entry must pass before it joins the list, in their order; the first failure
// or none.
std::optional<TCableCheckFailure> CheckCableLabel(const TCableLabel& entry);

// The rows of the flag list for a QTreeView: one row per entry, in the order added; each row
// carries its entry (not owned). Cell texts come from a callback, as the dialog gives them.
class TCableLabelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Sets cellText for an entry's column; leaves it unchanged for anything it does not know.
    using GetText = std::function<void(const TCableLabel* entry, int column, QString& cellText)>;

    explicit TCableLabelModel(QObject* parent = nullptr);

    void setGetText(GetText getText) { FGetText = std::move(getText); }

    // Changes between BeginUpdate and EndUpdate reach the view as one reset.
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    void AddChild(TCableLabel* entry);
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
