#pragma once

#include "PreparedReport.h"

#include <QAbstractListModel>

#include <memory>

// The page list beside the pages: one row per page with its number, size and first text.
// Rows are made on request, so a report of 10 000 pages costs nothing until scrolled.
class PageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setReport(std::shared_ptr<const report::PreparedReport> report);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const report::PreparedReport> FReport;
};
