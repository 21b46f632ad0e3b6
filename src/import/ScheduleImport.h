#pragma once

#include "CableLabel.h"
#include "ColumnMap.h"
#include "JobFile.h"
#include "ReportModel.h"
#include "ScheduleSheet.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// Rows of a cable schedule made into labels of any type, without a window. A row fills the
// type's record through its field table, exactly as the dialog's controls would, and is
// refused by the dialog's own check with the dialog's sentence, named by its row and column.
// List types (Simple Labels, Cable Wrap, Patch Panel) take one line a row, Cable Flags one
// cable a row (its flags in pairs), every other type one run of its record a row.
namespace labelimport {

enum class TImportType { Simple, Flags, Wrap, Panel, Tails, Drawer, Ifc, Atn, Ng, Sasd, E1, Tie, Martis };

struct TImportTypeInfo {
    TImportType type;
    const char16_t* key;    // as --type takes it ("flags")
    const char16_t* name;   // as the window names it ("Cable Flags")
};
std::span<const TImportTypeInfo> importTypes();
const TImportTypeInfo& importTypeInfo(TImportType type);
// By its key, case aside.
std::optional<TImportType> importTypeNamed(const QString& key);

// The fields a column may fill, as --map and the import dialog name them: the dialog's names,
// the list's line as "Text", two fields of one name told apart ("Remote fibers"), and
// "Copies" where a row may give several labels.
QStringList importFieldNames(TImportType type);
// For each of those fields, the names a header may give it (its own name first).
std::vector<QStringList> importFieldHeaderNames(TImportType type);

// The most copies one row may ask for.
inline constexpr int kMaxCopies = 1000;

struct TImportRequest {
    const schedule::ScheduleSheet* sheet = nullptr;
    schedule::Columns columns;
    std::vector<schedule::FieldMapping> mapping;   // field names from importFieldNames
    bool skipRefused = false;   // refused rows are reported and left out, else the import stops
    // Cable Flags: what a row leaves unmapped (the dialog's controls); else the defaults.
    std::optional<TCableLabel> cableDefaults;
};

struct TImportOutcome {
    QString error;                // why nothing was made; empty when the pages were added
    std::vector<QString> refused; // the rows left out, a sentence each (with skipRefused)
    std::vector<QString> warnings;   // the schedule checks' findings
    int rowsUsed = 0;
    bool ok() const { return error.isEmpty(); }
};

// Adds every accepted row's pages to `report`, in the rows' order; nothing when the outcome
// has an error.
TImportOutcome importRows(report::Report& report, TImportType type, const TImportRequest& request);

// The runs of a job the same rows make, as the dialogs would have made them: the list types'
// rows (and Cable Flags' cables) one run, rows that differ in more than their line each
// their own; every other type one run a row. Their pages are the ones importRows adds.
TImportOutcome importRuns(TImportType type, const TImportRequest& request, std::vector<jobs::TJobRecord>* runs);

// The cables of a Cable Flags schedule as entries of the dialog's list, in the rows' order
// (copies repeated); none when the outcome has an error.
TImportOutcome importCableLabels(const TImportRequest& request, std::vector<TCableLabel>* entries);

// What each of the first rows will give, for a preview: its texts, or the sentence refusing it.
struct TRowPreview {
    int row = 0;          // the sheet's row, 0-based
    QStringList values;   // one a field of importFieldNames, as the row fills it
    QString refusal;      // empty when the row is taken
};
std::vector<TRowPreview> previewRows(TImportType type, const TImportRequest& request, int maxRows);

} // namespace labelimport
