/*
 * Fills the About dialog with a two-column list of version data and a grid of the revision
 * history. The constructor prepares the form and column widths but loads no data; that happens on
 * showing, from showEvent through FormShow to the two loaders. Hiding and showing the dialog again
 * therefore reads both sources anew. The history reaches the grid through HistoryModel, and its
 * error text, if there is one, goes to a label of its own.
 */
#include "uVersionInfo.h"

#include "ui_uVersionInfo.h"

#include "AboutRows.h"
#include "HistoryModel.h"
#include "RevisionHistory.h"
#include "ScreenFit.h"
#include "VersionInfo.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

constexpr int kKeyColumnWidth = 150;
constexpr int kValueColumnWidth = 688;
constexpr int kHashColumnWidth = 150;
constexpr int kAuthorColumnWidth = 250;

} // namespace

TfrmVersionInfo::TfrmVersionInfo(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmVersionInfo>())
{
    ui->setupUi(this);

    QHeaderView* keys = ui->vle->horizontalHeader();
    keys->setSectionResizeMode(0, QHeaderView::Fixed);
    keys->resizeSection(0, kKeyColumnWidth);
    keys->resizeSection(1, kValueColumnWidth);
    // The last column takes whatever width is left, so its 688 is just a starting value.
    keys->setStretchLastSection(true);

    FHistory = new HistoryModel(this);
    ui->DBGrid1->setModel(FHistory);
    QHeaderView* cols = ui->DBGrid1->horizontalHeader();
    cols->resizeSection(HistoryModel::colHash, kHashColumnWidth);
    cols->resizeSection(HistoryModel::colAuthor, kAuthorColumnWidth);

    connect(ui->btn_Ok, &QPushButton::clicked, this, &TfrmVersionInfo::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TfrmVersionInfo::~TfrmVersionInfo() = default;

int TfrmVersionInfo::Execute()
{
    auto dialog = std::make_unique<TfrmVersionInfo>();
    return dialog->exec();
}

void TfrmVersionInfo::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; they must not reload the data and move the selection.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmVersionInfo::FormShow()
{
    fillVersionList();
    loadHistory();
}

void TfrmVersionInfo::fillVersionList()
{
    // Filled anew on every showing, so the list always holds one set of rows.
    const QList<version::KeyValue> rows =
        version::versionInfoRows(version::readVersionResource(), version::buildVersionData());
    ui->vle->clearContents();
    ui->vle->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        for (int col = 0; col < 2; ++col) {
            auto* item = new QTableWidgetItem(col == 0 ? rows[i].first : rows[i].second);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The table takes ownership of the item.
            ui->vle->setItem(i, col, item);
        }
    }
}

void TfrmVersionInfo::loadHistory()
{
    version::RevisionHistory history = version::loadRevisionHistory();
    ui->lbl_HistoryError->setText(history.error);
    ui->lbl_HistoryError->setVisible(!history.error.isEmpty());
    FHistory->setRows(std::move(history.rows));
    // The date-time column keeps the default width unless its texts need more.
    QHeaderView* cols = ui->DBGrid1->horizontalHeader();
    ui->DBGrid1->resizeColumnToContents(HistoryModel::colDateTime);
    // With a default of 100, texts needing 130 give 130, and texts needing 80 still give 100. The
    // rows must already be in the model when this is measured.
    cols->resizeSection(HistoryModel::colDateTime,
                        std::max(cols->defaultSectionSize(), cols->sectionSize(HistoryModel::colDateTime)));
    if (FHistory->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(FHistory->index(0, 0));
}

void TfrmVersionInfo::btn_OkClick()
{
    accept();
}
