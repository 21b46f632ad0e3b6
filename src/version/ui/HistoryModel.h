#pragma once

#include "RevisionHistory.h"

#include <QAbstractTableModel>

// The revision history as a read-only table: Hash, Rev, Author, DateTime, Notes, in stored
// order. The edit role gives a note as stored, with its line breaks.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colHash, colRev, colAuthor, colDateTime, colNotes, colCount };

    explicit HistoryModel(QObject* parent = nullptr);

    void setRows(QList<version::HistoryRow> rows);
    const QList<version::HistoryRow>& rows() const { return FRows; }

    // The date and time in the user's short formats.
    static QString dateTimeText(const QDateTime& dateTime);
    // A note on one line of the grid: its lines joined by a return sign, blank lines left out.
    static QString notesLine(const QString& notes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<version::HistoryRow> FRows;
};
