#pragma once

#include "JobDocument.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTreeWidget;

// The job beside the label types: one row a run (type, name, labels), the name editable in
// place, and buttons to open a run again, duplicate, remove and move it, and preview the
// chosen runs (all when none is chosen).
class TJobPane : public QWidget {
    Q_OBJECT
public:
    TJobPane(jobs::TJobDocument& document, QWidget* parent = nullptr);

    // Shows the document again after a change made outside the pane.
    void refresh();
    // The chosen runs, in the job's order; all of them when none is chosen.
    std::vector<int> chosenRuns() const;
    int currentRun() const;
    void setCurrentRun(int index);

signals:
    void editRequested(int index);
    void previewRequested(const std::vector<int>& runs);
    void printRequested(const std::vector<int>& runs);
    void changed();   // the document changed here

private:
    void btn_DuplicateClick();
    void btn_RemoveClick();
    void moveBy(int step);
    void updateButtons();

    jobs::TJobDocument& FDocument;
    QTreeWidget* FList = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDuplicate = nullptr;
    QPushButton* FRemove = nullptr;
    QPushButton* FUp = nullptr;
    QPushButton* FDown = nullptr;
    QPushButton* FPreview = nullptr;
    QPushButton* FPrint = nullptr;
    bool FFilling = false;
};
