/*
 * Shows the runs of a job document as a flat list, row i being run i, and turns button clicks and
 * in-place renames into changes of that document. After a duplicate, remove or move the list is
 * rebuilt from the document by refresh(), which keeps the current row where it can. Opening,
 * previewing and printing are not done here but asked for by signals that carry run indexes, and
 * changed() follows each edit made in the pane.
 */
#include "JobPane.h"

#include "JobRuns.h"
#include "Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor.
enum Column { ColType, ColName, ColLabels };

} // namespace

// The document is held by reference, so it must outlive the pane. The closing refresh() fills the
// rows and sets the buttons for the first time.
TJobPane::TJobPane(jobs::TJobDocument& document, QWidget* parent) : QWidget(parent), FDocument(document)
{
    setObjectName(QStringLiteral("JobPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* title = new QLabel(tr("Job"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lb_Runs"));
    FList->setAccessibleName(tr("Runs of the job"));
    FList->setHeaderLabels({tr("Type"), tr("Name"), tr("Labels")});
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    FList->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    layout->addWidget(FList, 1);

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    FEdit = button("btn_Edit", tr("&Open run"));
    FDuplicate = button("btn_Duplicate", tr("D&uplicate"));
    FRemove = button("btn_Remove", tr("&Remove"));
    FUp = button("btn_Up", tr("Move &up"));
    FDown = button("btn_Down", tr("Move &down"));
    FPreview = button("btn_PreviewJob", tr("&Preview job"));
    FPrint = button("btn_PrintJob", tr("Pr&int job"));
    auto* row1 = new QHBoxLayout;
    row1->addWidget(FEdit);
    row1->addWidget(FDuplicate);
    row1->addWidget(FRemove);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(FUp);
    row2->addWidget(FDown);
    row2->addWidget(FPreview);
    row2->addWidget(FPrint);
    layout->addLayout(row1);
    layout->addLayout(row2);

    connect(FEdit, &QPushButton::clicked, this, [this] {
        if (currentRun() >= 0)
            emit editRequested(currentRun());
    });
    // The name column is left out because a double click there starts the in-place editor;
    // elsewhere in the row, activating opens the run.
    connect(FList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int column) {
        if (column != ColName)
            emit editRequested(FList->indexOfTopLevelItem(item));
    });
    connect(FDuplicate, &QPushButton::clicked, this, &TJobPane::btn_DuplicateClick);
    connect(FRemove, &QPushButton::clicked, this, &TJobPane::btn_RemoveClick);
    connect(FUp, &QPushButton::clicked, this, [this] { moveBy(-1); });
    connect(FDown, &QPushButton::clicked, this, [this] { moveBy(1); });
    connect(FPreview, &QPushButton::clicked, this, [this] {
        if (!FDocument.job().runs.empty())
            emit previewRequested(chosenRuns());
    });
    connect(FPrint, &QPushButton::clicked, this, [this] {
        if (!FDocument.job().runs.empty())
            emit printRequested(chosenRuns());
    });
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TJobPane::updateButtons);
    // Comes for text typed by the user and for setText from code alike. FFilling marks the latter,
    // so filling the list or writing the kept name back does not rename the run again.
    connect(FList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (FFilling || column != ColName)
            return;
        const int index = FList->indexOfTopLevelItem(item);
        FDocument.rename(index, item->text(ColName));
        // What the document kept (bounded) is what the row shows.
        FFilling = true;
        item->setText(ColName, FDocument.job().runs[std::size_t(index)].name);
        FFilling = false;
        emit changed();
    });
    refresh();
}

void TJobPane::refresh()
{
    // clear() loses the current row, so its index is read first.
    const int current = currentRun();
    // The items are created inside the list, so each setText below emits itemChanged.
    FFilling = true;
    FList->clear();
    for (const jobs::TJobRun& run : FDocument.job().runs) {
        const jobs::TRunSummary summary = jobs::summarizeRun(run);
        auto* item = new QTreeWidgetItem(FList);
        item->setText(ColType, jobs::jobKindTitle(run.kind()));
        item->setText(ColName, run.name);
        item->setText(ColLabels, QString::number(summary.labels));
        item->setToolTip(ColLabels, summary.medium.text());
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    FFilling = false;
    // The old index may now be past the end: with three runs and the last removed, min(2, 1) makes
    // row 1 current. With no run left, or none current before, the result is -1 and setCurrentRun
    // ignores it.
    setCurrentRun(std::min(current, int(FDocument.job().runs.size()) - 1));
    // Called outright, since a list that was empty and stays so brings no selection change.
    updateButtons();
}

// Walks the rows from the top, so the indexes ascend whatever order they were clicked in. Of three
// rows, selecting 2 and then 0 gives {0, 2}, and selecting none gives {0, 1, 2}.
std::vector<int> TJobPane::chosenRuns() const
{
    std::vector<int> runs;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->isSelected())
            runs.push_back(i);
    if (runs.empty())
        for (int i = 0; i < FList->topLevelItemCount(); ++i)
            runs.push_back(i);
    return runs;
}

int TJobPane::currentRun() const
{
    QTreeWidgetItem* item = FList->currentItem();
    return item ? FList->indexOfTopLevelItem(item) : -1;
}

// An index outside the list, -1 included, leaves the current row as it is, so callers need not
// check first.
void TJobPane::setCurrentRun(int index)
{
    if (index >= 0 && index < FList->topLevelItemCount())
        FList->setCurrentItem(FList->topLevelItem(index));
}

void TJobPane::btn_DuplicateClick()
{
    const int index = currentRun();
    if (index < 0)
        return;
    // A non-empty answer is the reason for a refusal; the list is then left alone and changed() is
    // not emitted.
    if (const QString why = FDocument.duplicate(index); !why.isEmpty()) {
        Messages::ShowMessage(why, this);
        return;
    }
    refresh();
    // Must follow refresh(), which puts the current row back on the source.
    setCurrentRun(index + 1);
    emit changed();
}

void TJobPane::btn_RemoveClick()
{
    const int index = currentRun();
    if (index < 0)
        return;
    FDocument.remove(index);
    refresh();
    emit changed();
}

void TJobPane::moveBy(int step)
{
    const int index = currentRun();
    const int to = index + step;
    // The test of index is needed on its own: with no current row, a step of 1 would give 0, which
    // looks like a valid target.
    if (index < 0 || to < 0 || to >= int(FDocument.job().runs.size()))
        return;
    FDocument.move(index, to);
    refresh();
    setCurrentRun(to);
    emit changed();
}

// With three runs, row 0 can only go down and row 2 only up. Without a current row the index is
// -1, which would pass the comparison with n - 1, hence the extra test for moving down.
void TJobPane::updateButtons()
{
    const int index = currentRun();
    const int n = int(FDocument.job().runs.size());
    FEdit->setEnabled(index >= 0);
    FDuplicate->setEnabled(index >= 0);
    FRemove->setEnabled(index >= 0);
    FUp->setEnabled(index > 0);
    FDown->setEnabled(index >= 0 && index < n - 1);
    FPreview->setEnabled(n > 0);
    FPrint->setEnabled(n > 0);
}
