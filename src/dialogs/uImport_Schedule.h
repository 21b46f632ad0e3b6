#pragma once

#include "ScheduleImport.h"
#include "ScheduleSheet.h"

#include <QDialog>
#include <QStringList>

#include <functional>

#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TReport;

// Labels from a schedule's rows: which sheet, whether its first row is a header, which
// columns fill which fields (proposed by header names, else what was used last for the same
// headers and label type), and the first rows as they will come out, refused ones marked
// with their sentence. OK makes every row's labels in the preview.
class TImport_Schedule : public QDialog {
    Q_OBJECT
public:
    // Where the rows go instead of the preview (a dialog's own list): true when taken; false
    // when refused, the user told, the import dialog staying open.
    using Take = std::function<bool(const labelimport::TImportRequest& request, QWidget* parent)>;

    // Told of the rows an import made into the preview, while their sheet is still open.
    using Made = std::function<void(labelimport::TImportType type, const labelimport::TImportRequest& request)>;

    TImport_Schedule(TReport& host, schedule::Schedule file, labelimport::TImportType type, QWidget* parent = nullptr,
                     Take take = {});
    void onMade(Made made) { FMade = std::move(made); }
    // Where the imports made over `host` go when their caller names no Made (an "Import..." of a
    // dialog): the window that keeps a job adds their runs to it, as a dialog's OK does. An
    // empty `made` forgets it; the window does so before its host goes.
    static void setMadeFor(const TReport& host, Made made);

    // Asks the file (and, with no type given, the label type), then runs the dialog.
    static void Execute(TReport& host, QWidget* parent, const Made& made = {});
    static void Execute(TReport& host, labelimport::TImportType type, QWidget* parent, const Take& take = {});
    // The same for a file already chosen; false when it could not be read (the user is told).
    static bool executeFile(TReport& host, const QString& path, labelimport::TImportType type, QWidget* parent,
                            const Take& take = {}, const Made& made = {});
    // The skipped rows and the schedule's warnings put to the user; true to go on.
    static bool confirmOutcome(const labelimport::TImportOutcome& outcome, QWidget* parent);

    // An "Import..." button beside `anchor` (in its layout: after it, next in the tab order, or
    // before it) that runs the import for that label type over `dialog`.
    enum class TPlace { After, Before };
    static QPushButton* addImportButton(QWidget* dialog, QPushButton* anchor, TReport& host, labelimport::TImportType type,
                                        TPlace place = TPlace::After, Take take = {});

    // How many rows the preview shows.
    static constexpr int kPreviewRows = 20;

    // The mapping as typed, one source a field (empty: not filled); for tests.
    QStringList sources() const;

    // Makes the labels, or says why not and stays open.
    void accept() override;

private:
    void sheetChanged();
    void refresh();
    // The mapping typed, or the sentence for its first mistake.
    std::optional<std::vector<schedule::FieldMapping>> mapping(QString* error) const;
    QString settingsKey() const;
    void remember() const;
    void propose();

    TReport& FHost;
    schedule::Schedule FFile;
    labelimport::TImportType FType;
    QStringList FFields;
    const schedule::ScheduleSheet* FSheet = nullptr;
    QComboBox* FSheets = nullptr;
    QCheckBox* FHeader = nullptr;
    QCheckBox* FSkip = nullptr;
    std::vector<QLineEdit*> FSources;
    QTableWidget* FPreview = nullptr;
    QDialogButtonBox* FButtons = nullptr;
    Take FTake;
    Made FMade;
};
