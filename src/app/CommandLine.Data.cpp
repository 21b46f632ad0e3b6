// --data: labels of any type from the rows of a cable schedule (CSV, TSV, XLSX, ODS).
#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"

#include "ColumnMap.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "ScheduleFile.h"
#include "ScheduleImport.h"

#include <QTextStream>

namespace cli {
namespace {

using labelimport::TImportType;

// Reads the keys from importTypes, so the synopsis and the error messages list the same types as
// the importer knows.
QString typeKeys(const QString& between)
{
    QStringList keys;
    for (const auto& t : labelimport::importTypes())
        keys << QString::fromUtf16(t.key);
    return keys.join(between);
}

// Makes a setter for one text option from a pointer to its member, so each option needs no lambda
// of its own. It stores the value unchecked and returns an empty string; judging is left to
// checkData, which sees all the options together.
std::function<QString(const QString&, Options&)> text(QString Options::DataImport::* field)
{
    return [field](const QString& value, Options& o) {
        o.data.*field = value;
        return QString();
    };
}

// The counterpart of text for switches: the value argument is ignored, and being called at all
// sets the member to true.
std::function<QString(const QString&, Options&)> flag(bool Options::DataImport::* field)
{
    return [field](const QString&, Options& o) {
        o.data.*field = true;
        return QString();
    };
}

// Returns the first complaint, or an empty string when the options fit together. A missing type is
// tested before an unknown one, so that leaving out --type does not give a message about an empty
// name.
QString checkData(Options& o)
{
    if (o.data.type.isEmpty())
        return QStringLiteral("Say which labels the rows make: --type %1.").arg(typeKeys(QStringLiteral("|")));
    if (!labelimport::importTypeNamed(o.data.type))
        return QStringLiteral("The label type must be one of %1, not %2.").arg(typeKeys(QStringLiteral(", ")), quoted(o.data.type));
    // Proposing a mapping works by header names, so with no header row there is nothing to propose
    // from.
    if (o.data.noHeader && o.data.map.isEmpty())
        return QStringLiteral("Without a header row, say which columns fill which fields: --map FIELD=COLUMN.");
    return {};
}

// Reads the file, picks the sheet, settles which column fills which field, then imports the rows
// into a report and prepares it. A null result means the run stopped at one of these steps.
std::shared_ptr<const report::PreparedReport> dataPages(const Options& o, const Streams& s, QString* error)
{
    // Dereferenced without a test: this relies on checkData having accepted the type first.
    const TImportType type = *labelimport::importTypeNamed(o.data.type);
    const std::optional<schedule::Schedule> file = schedule::readScheduleFile(o.input, {}, error);
    if (!file)
        return nullptr;
    const schedule::ScheduleSheet* sheet = file->chooseSheet(o.data.sheet, error);
    if (!sheet)
        return nullptr;
    labelimport::TImportRequest request;
    // The request holds the sheet by pointer, so file has to stay alive until importRows has
    // returned.
    request.sheet = sheet;
    request.columns = schedule::columnsOf(*sheet, !o.data.noHeader);
    request.skipRefused = o.data.skipRefused;
    if (o.data.map.isEmpty()) {
        // Proposals are matched against header names, while the import goes by field names, hence
        // the renaming below. The comparison ignores case: for a field spelt Rack, a proposal
        // under RACK becomes Rack. One that matches no field name keeps the name it has.
        request.mapping = schedule::proposeMapping(labelimport::importFieldHeaderNames(type), request.columns);
        const QStringList names = labelimport::importFieldNames(type);
        for (auto& m : request.mapping)   // proposed under a header name: the field's own name
            for (const QString& n : names)
                if (m.field.compare(n, Qt::CaseInsensitive) == 0)
                    m.field = n;
        // An empty proposal is stopped here, with a message that points to --map, instead of being
        // passed to the import.
        if (request.mapping.empty()) {
            *error = QStringLiteral("No column's header names a field of %1; say which columns fill which: --map FIELD=COLUMN.")
                         .arg(QString::fromUtf16(labelimport::importTypeInfo(type).name));
            return nullptr;
        }
    } else {
        // A given --map replaces the proposal entirely; fields it leaves out are not filled in
        // from the headers.
        auto mapping = schedule::parseMapping(o.data.map, labelimport::importFieldNames(type), request.columns, error);
        if (!mapping)
            return nullptr;
        request.mapping = std::move(*mapping);
    }
    report::Report rep;
    const labelimport::TImportOutcome outcome = labelimport::importRows(rep, type, request);
    // Printed before the outcome is tested, so that warnings and skipped rows are seen even when
    // the import as a whole fails.
    if (s.err) {
        for (const QString& w : outcome.warnings)
            *s.err << QStringLiteral("Warning: ") << w << Qt::endl;
        for (const QString& r : outcome.refused)
            *s.err << QStringLiteral("Skipped: ") << r << Qt::endl;
    }
    if (!outcome.ok()) {
        *error = outcome.error;
        return nullptr;
    }
    return rep.Prepare();
}

QString fieldsHelp()
{
    QString help = QStringLiteral("labels from the rows of a cable schedule (CSV, TSV, XLSX, ODS); the\n"
                                  "fields each type takes (without --map, proposed by header):");
    // Adds one indented line per type, its key followed by its field names.
    for (const auto& t : labelimport::importTypes())
        help += QStringLiteral("\n  %1: %2").arg(QString::fromUtf16(t.key), labelimport::importFieldNames(t.type).join(QStringLiteral(", ")));
    return help;
}

} // namespace

// Describes --data to the command line as a table: what to show in the help, which member each
// option sets, and the two functions that do the work.
Task dataTask()
{
    Task t;
    t.flag = QStringLiteral("--data");
    t.value = QStringLiteral("FILE");
    t.synopsis = QStringLiteral("--data FILE [--sheet NAME] --type %1\n[--map FIELD=COLUMN[,FIELD=COLUMN...]] [--no-header] [--skip-refused] [output]")
                     .arg(typeKeys(QStringLiteral("|")));
    t.help = fieldsHelp();
    t.options = {
        {QStringLiteral("--sheet"), QStringLiteral("NAME"), QStringLiteral("the sheet of a workbook (default: the first shown)"),
         std::nullopt, std::nullopt, text(&Options::DataImport::sheet)},
        {QStringLiteral("--type"), QStringLiteral("TYPE"), QStringLiteral("the labels each row makes"), std::nullopt, std::nullopt,
         text(&Options::DataImport::type)},
        {QStringLiteral("--map"), QStringLiteral("MAP"),
         QStringLiteral("FIELD=COLUMN[,...]: a column by header, letters (C) or number;\n"
                        "joined as Rack+\"-\"+U, a blank column skipped with its joint"),
         std::nullopt, std::nullopt, text(&Options::DataImport::map)},
        {QStringLiteral("--no-header"), QString(), QStringLiteral("the first row is a row of labels, not of headers"), std::nullopt,
         std::nullopt, flag(&Options::DataImport::noHeader)},
        {QStringLiteral("--skip-refused"), QString(), QStringLiteral("leave out the rows a check refuses, each named, instead of\nstopping"),
         std::nullopt, std::nullopt, flag(&Options::DataImport::skipRefused)},
    };
    // Must run before dataPages, which takes the label type as already verified.
    t.check = checkData;
    t.pages = dataPages;
    return t;
}

} // namespace cli
