/*
 * Turns the rows of a schedule sheet into label pages, job records, cable entries or a preview.
 * importRows, importRuns, importCableLabels and previewRows all go through runRows, instantiated
 * for the list type's field enum, which binds the mapping once and then reads and checks the rows
 * one by one. Checking and output are separate passes: rows are first tried without a report, and
 * pages or records are made only after the last point at which the run can fail. So a run that
 * ends in an error adds nothing to the caller's report.
 */
#include "ScheduleImport.h"

#include "BlockPages.h"
#include "CableFlagPages.h"
#include "CableWrapPages.h"
#include "FiberDrawerPages.h"
#include "FiberIfcPages.h"
#include "FiberTailsPages.h"
#include "FiberTexts.h"
#include "FixedPoint4.h"
#include "LabelFields.h"
#include "LabelLayout.h"
#include "OutputLimits.h"
#include "PatchPanelPages.h"
#include "QuotedText.h"
#include "ScheduleChecks.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"

#include <QLocale>

#include <map>
#include <memory>

namespace labelimport {
namespace {

using schedule::Columns;

// The first entry is also what importTypeInfo falls back to. A type added here needs its own case
// in withFamily, which otherwise treats it as Simple.
constexpr TImportTypeInfo kTypes[] = {
    {TImportType::Simple, u"simple", u"Simple Labels"},
    {TImportType::Flags, u"flags", u"Cable Flags"},
    {TImportType::Wrap, u"wrap", u"Cable Wrap"},
    {TImportType::Panel, u"panel", u"Patch Panel"},
    {TImportType::Tails, u"tails", u"Patch Tails"},
    {TImportType::Drawer, u"drawer", u"3M Drawer"},
    {TImportType::Ifc, u"ifc", u"IFC Cable"},
    {TImportType::Atn, u"atn", u"ATN Shelf"},
    {TImportType::Ng, u"ng", u"NG Shelf"},
    {TImportType::Sasd, u"sasd", u"SAS-D Shelf"},
    {TImportType::E1, u"e1", u"E1 Blocks"},
    {TImportType::Tie, u"tie", u"Tie Cable"},
    {TImportType::Martis, u"martis", u"Martis Subscribers"},
};

// Shares its number range with the table rows, which start at 0, so it must stay negative.
constexpr int kCopiesField = -1;

// A field as the mapping names it: its row in the family's table, or the copies.
struct TNamedField {
    QString name;
    // Stays the row in the full table even when leftOut drops fields before it, so it can differ
    // from the entry's place in the list.
    int index = kCopiesField;
    QStringList headers;   // other names a header may give it
};

// Carries a field enum as a value, so that a generic lambda can get it back as F and choose its
// templates at compile time.
template <class Field>
struct TTag {
    using F = Field;
};

// Calls the same generic lambda with another tag for each type. The return type is deduced, so fn
// must return one type for all of them.
template <class Fn>
auto withFamily(TImportType type, Fn&& fn)
{
    switch (type) {
    case TImportType::Simple: return fn(TTag<TSimpleLabelsField>{});
    case TImportType::Flags: return fn(TTag<TCableField>{});
    case TImportType::Wrap: return fn(TTag<TWrapField>{});
    case TImportType::Panel: return fn(TTag<TPanelField>{});
    case TImportType::Tails: return fn(TTag<TTailsField>{});
    case TImportType::Drawer: return fn(TTag<TFiberDrawerField>{});
    case TImportType::Ifc: return fn(TTag<TIfcField>{});
    case TImportType::Atn: return fn(TTag<TAtnField>{});
    case TImportType::Ng: return fn(TTag<TNgField>{});
    case TImportType::Sasd: return fn(TTag<TSasdField>{});
    case TImportType::E1: return fn(TTag<TE1Field>{});
    case TImportType::Tie: return fn(TTag<TTieCableField>{});
    case TImportType::Martis: return fn(TTag<TMartisSubsField>{});
    }
    return fn(TTag<TSimpleLabelsField>{});
}

// The field of a list type that takes the row's line, as an index of its table; -2 for none.
int lineField(TImportType type)
{
    switch (type) {
    case TImportType::Simple: return int(TSimpleLabelsField::Lines);
    case TImportType::Wrap: return int(TWrapField::Texts);
    case TImportType::Panel: return int(TPanelField::Ports);
    // -2 equals neither a table row nor kCopiesField, so comparing it with a bound field's index
    // fails for these types.
    default: return -2;
    }
}

// Decides whether namedFields offers Copies. Where it does not, the field cannot be mapped and a
// row keeps its default of one copy.
bool takesCopies(TImportType type)
{
    return type == TImportType::Simple || type == TImportType::Wrap || type == TImportType::Flags;
}

// The patch panel's series fields make no sense for ports read from rows: each row is a port.
bool leftOut(TImportType type, int index)
{
    if (type != TImportType::Panel)
        return false;
    const auto f = TPanelField(index);
    return f == TPanelField::First || f == TPanelField::Count || f == TPanelField::Step || f == TPanelField::Numbered;
}

// Lists the mappable fields in table order, with Copies last where the type takes it. A field's
// place in this list is its position in a row's values, while its index points into the full
// table; fields left out of the panel shift the first but not the second.
std::vector<TNamedField> namedFields(TImportType type)
{
    return withFamily(type, [type](auto tag) {
        using Field = typename decltype(tag)::F;
        const auto rows = TFieldTable<Field>::rows();
        std::vector<TNamedField> named;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (leftOut(type, int(i)))
                continue;
            TNamedField f{rows[i].spec.label(), int(i), {}};
            // The line field is offered as Text whatever the table calls it; its own label stays
            // among the header names.
            if (int(i) == lineField(type)) {
                f.headers = {f.name, QStringLiteral("Label"), QStringLiteral("Cable"), QStringLiteral("Port")};
                f.name = QStringLiteral("Text");
            }
            // bind takes the first name that matches, so two fields with one name would leave the
            // later one out of reach. Renaming here changes what a mapping has to say, not the
            // table's label.
            if constexpr (std::is_same_v<Field, TFiberDrawerField>)
                if (Field(i) == TFiberDrawerField::RemFibers)
                    f.name = QStringLiteral("Remote fibers");
            if constexpr (std::is_same_v<Field, TTailsField>)
                if (Field(i) == TTailsField::Rem3M)
                    f.name = QStringLiteral("3M remote side");
            if constexpr (std::is_same_v<Field, TCableField>) {
                if (Field(i) == TCableField::PointA)
                    f.headers = {QStringLiteral("End A"), QStringLiteral("From"), QStringLiteral("A")};
                if (Field(i) == TCableField::PointB)
                    f.headers = {QStringLiteral("End B"), QStringLiteral("To"), QStringLiteral("B")};
            }
            if (f.name == QStringLiteral("Cable diameter"))
                f.headers << QStringLiteral("Diameter");
            // Has to follow the renaming above, so that the list starts with the name a mapping
            // uses.
            f.headers.prepend(f.name);
            named.push_back(std::move(f));
        }
        if (takesCopies(type))
            named.push_back({QStringLiteral("Copies"), kCopiesField, {QStringLiteral("Copies"), QStringLiteral("Qty")}});
        return named;
    });
}

// "Row 17, column "Diameter": <sentence>." or, where no column gave the value, "Row 17: ...".
QString rowSentence(int row, const Columns& columns, int column, const QString& sentence)
{
    // Rows count from 0 in the code and from 1 in the sentences: index 16 reads "Row 17".
    if (column < 0)
        return QStringLiteral("Row %1: %2.").arg(row + 1).arg(sentence);
    // The column and the sentence go in with one arg call, so a %3 inside the column's text is not
    // replaced by the sentence.
    return QStringLiteral("Row %1, column %2: %3.").arg(row + 1).arg(columns.shown(column), sentence);
}

// One mapped field, resolved once so that the rows need no lookup by name. source points into
// request.mapping, so the request must outlive it.
struct TBound {
    int index = kCopiesField;   // the field's table row, or the copies
    int position = 0;           // among importFieldNames
    const schedule::FieldSource* source = nullptr;
    int column = -1;            // the first column it reads, for the sentences
};

struct TMapped {
    std::vector<TBound> bounds;
    QString error;
    std::optional<TCableLabel> cableDefaults;
};

// Resolves the mapping by field name, ignoring case, and stops at the first unknown name. A field
// mapped twice is bound twice; readRow follows the order of the bounds, so the later text is the
// one left in values and texts.
TMapped bind(TImportType type, const TImportRequest& request)
{
    TMapped m;
    m.cableDefaults = request.cableDefaults;
    const std::vector<TNamedField> named = namedFields(type);
    for (const schedule::FieldMapping& fm : request.mapping) {
        const auto it = std::find_if(named.begin(), named.end(),
                                     [&](const TNamedField& f) { return f.name.compare(fm.field, Qt::CaseInsensitive) == 0; });
        if (it == named.end()) {
            m.error = QStringLiteral("%1 is no field of %2.").arg(report::quotedText(fm.field), QString::fromUtf16(importTypeInfo(type).name));
            return m;
        }
        TBound b{it->index, int(it - named.begin()), &fm.source, -1};
        // Only parts with a column of 0 or more read a cell. Parts with columns -1, 4 and 2 give 4
        // here; with no such part it stays -1 and a refusal names the row alone.
        for (const auto& part : fm.source.parts)
            if (part.column >= 0) {
                b.column = part.column;
                break;
            }
        m.bounds.push_back(b);
    }
    // A list type without its line would make no label of any row.
    const int line = lineField(type);
    if (line >= 0 && std::none_of(m.bounds.begin(), m.bounds.end(), [&](const TBound& b) { return b.index == line; }))
        m.error = QStringLiteral("Say which column gives each label's text: Text=COLUMN.");
    return m;
}

// One row read into its record: the values as the row gives them, the copies, and the texts
// of fields no record keeps (the drawer's distance, the first tie).
template <class Field>
struct TRowRecord {
    typename TFieldTable<Field>::Record rec{};
    // By position in namedFields, with line breaks as the source gave them; fields not mapped stay
    // empty.
    QStringList values;
    std::map<int, QString> texts;   // every mapped field's text, by table row
    int copies = 1;
};

// A row with no cells counts as blank too. runRows passes over blank rows without counting or
// refusing them.
bool blankRow(const QStringList& cells)
{
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

// Fields whose text the family's check judges as typed, not through the table.
template <class Field>
bool judgedAsTyped(int index)
{
    // These counts stay as text, so that TRunner::take can give the family's check what was typed
    // and not a number already converted.
    if constexpr (std::is_same_v<Field, TIfcField>)
        return Field(index) == TIfcField::Fibers;
    if constexpr (std::is_same_v<Field, TFiberDrawerField>)
        return Field(index) == TFiberDrawerField::Fibers;
    return false;
}

// Fills the record field by field and stops at the first bad one, leaving its sentence in refusal.
// Fields that are not mapped keep the record's starting values.
template <class Field>
std::optional<TRowRecord<Field>> readRow(TImportType type, const TMapped& m, std::size_t fieldCount, const QStringList& cells,
                                         int row, const Columns& columns, QString* refusal)
{
    TRowRecord<Field> r;
    // Cable rows start from the caller's defaults, if there are any, and the mapped columns then
    // override their own fields.
    if constexpr (std::is_same_v<Field, TCableField>)
        if (m.cableDefaults)
            r.rec = *m.cableDefaults;
    r.values = QStringList(qsizetype(fieldCount));
    for (const TBound& b : m.bounds) {
        QString text = b.source->valueIn(cells);
        r.values[b.position] = text;
        if (b.index == kCopiesField) {
            // A blank cell leaves the copies as they are, normally 1, and is no reason to refuse
            // the row.
            if (text.trimmed().isEmpty())
                continue;
            bool ok = false;
            const int copies = QLocale::c().toInt(text.trimmed(), &ok);
            // Blanks around the number are ignored; 0, -1, 2.5 and anything above kMaxCopies
            // refuse the whole row.
            if (!ok || copies < 1 || copies > kMaxCopies) {
                *refusal = rowSentence(row, columns, b.column,
                                       QStringLiteral("Copies %1 is not a whole number from 1 to %2")
                                           .arg(report::quotedText(text))
                                           .arg(kMaxCopies));
                return std::nullopt;
            }
            r.copies = copies;
            continue;
        }
        // A line break inside a cell: a label's second line where the type has one (a tab),
        // else a blank, so that a row stays one label.
        if (b.index == lineField(type))
            text.replace(u'\n', type == TImportType::Simple ? u' ' : u'\t');
        r.texts[b.index] = text;
        const auto& field = TFieldTable<Field>::rows()[std::size_t(b.index)];
        // Such a field has no member that setFieldText could fill, or is checked later as text;
        // take finds it in texts.
        if (std::holds_alternative<std::monostate>(field.member) || judgedAsTyped<Field>(b.index))
            continue;
        if (const QString error = setFieldText(r.rec, field, text); !error.isEmpty()) {
            *refusal = rowSentence(row, columns, b.column, error);
            return std::nullopt;
        }
    }
    return r;
}

// The column a refused field came from.
template <class Field>
int columnOf(const TMapped& m, Field field)
{
    // The first match wins when a field is mapped twice. The cast lets scheduleWarnings pass a
    // plain table index instead of an enum value.
    for (const TBound& b : m.bounds)
        if (b.index == int(field))
            return b.column;
    return -1;
}

template <class Field>
QString refusalSentence(const TMapped& m, int row, const Columns& columns, const TRefusal<Field>& refusal)
{
    return rowSentence(row, columns, columnOf(m, refusal.field), refusal.message);
}

// The line itself is the first copy: 3 copies of A give A, A, A with the separator between them,
// and 1 copy gives the line unchanged.
QString repeated(const QString& line, int copies, QChar between)
{
    QString out = line;
    for (int i = 1; i < copies; ++i)
        out += between + line;
    return out;
}

// A row that passed the table: the family's check, then its pages. Empty when it was taken.
struct TRunner {
    TImportType type;
    // This and columns refer to what runRows was working with, so a runner must not outlive that
    // call.
    const TMapped& m;
    const Columns& columns;
    report::Report* report;   // null for a preview
    std::vector<jobs::TJobRecord>* runs = nullptr;   // where the records made go, if anywhere

    // Does nothing while runs is null, as in the checking pass, so take can call it after every
    // success.
    void made(jobs::TJobRecord record) const
    {
        if (runs)
            runs->push_back(std::move(record));
    }

    // Follows the same steps in both passes: adjust the record, check it, add pages if there is a
    // report, hand the record on. It changes r in place, so a record may go through it only once.
    // Flags and panel rows match no branch; runRows gathers them itself.
    template <class Field>
    QString take(TRowRecord<Field>& r, int row) const
    {
        const auto refuse = [&](const auto& refusal) { return refusalSentence(m, row, columns, refusal); };
        // Tells a field that is not mapped (nullopt) from a mapped one with a blank cell (an empty
        // text).
        const auto text = [&](Field f) -> std::optional<QString> {
            const auto it = r.texts.find(int(f));
            return it == r.texts.end() ? std::nullopt : std::optional<QString>(it->second);
        };
        auto& rec = r.rec;
        if constexpr (std::is_same_v<Field, TSimpleLabelsField>) {
            // Joining makes one line of the row whatever pieces Lines holds, and the copies then
            // become lines: A and B with 2 copies give "A B" twice. An empty list is left alone,
            // because splitting an empty text would give one empty line and hide from the check
            // that nothing was there.
            if (!rec.Lines.isEmpty())
                rec.Lines = repeated(rec.Lines.join(u' '), r.copies, u'\n').split(u'\n');
            if (const auto f = LabelLayout::CheckSimpleLabels(rec))
                return refuse(*f);
            if (report)
                LabelLayout::AddSimpleLabelsPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TWrapField>) {
            // Running this twice on one record would multiply the copies, 3 becoming 9, which is
            // why runRows checks a copy.
            rec.Texts = repeated(rec.Texts, r.copies, u'\n');
            if (const auto f = CheckCableWrap(rec))
                return refuse(*f);
            if (report)
                AddCableWrapPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TTailsField>) {
            rec.Traffic = LabelLayout::trimControls(rec.Traffic);
            rec.Circuit = LabelLayout::trimControls(rec.Circuit);
            if (const auto f = CheckFiberTails(rec))
                return refuse(*f);
            if (report)
                AddFiberTailsPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TFiberDrawerField>) {
            if (const auto typed = text(Field::Distance)) {
                // The C locale keeps the reading independent of the machine's settings. When the
                // field is not mapped, the record's own distance stands.
                const auto distance = FixedPoint4::parse(typed->trimmed(), QLocale::c());
                if (!distance || *distance < 0)
                    return rowSentence(row, columns, columnOf(m, Field::Distance),
                                       QStringLiteral("Distance %1 is not a number of km").arg(report::quotedText(*typed)));
                rec.Distance = *distance;
            }
            // The check judges text, so without a mapped field the record's own count is turned
            // into text. The number is stored only after the check has passed.
            const QString fibers = text(Field::Fibers).value_or(QString::number(rec.Fibers)).trimmed();
            // A schedule that says 0 km means it: there is nobody to ask.
            if (const auto f = CheckFiberDrawer(rec, fibers, [] { return true; }))
                return refuse(*f);
            rec.Fibers = fibers.toInt();
            if (report)
                AddFiberDrawerPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TIfcField>) {
            const QString fibers = text(Field::Fibers).value_or(QString::number(rec.Fibers));
            if (const auto f = CheckFiberIfc(rec, fibers))
                return refuse(*f);
            // Must stay after the check: the dereference counts on CheckFiberIfc having refused
            // any text that parseWhole cannot read.
            rec.Fibers = *FiberTexts::parseWhole(fibers);
            if (report)
                AddFiberIfcPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TAtnField> || std::is_same_v<Field, TNgField>
                             || std::is_same_v<Field, TSasdField>) {
            if (const auto f = CheckShelf(rec))
                return refuse(*f);
            if (report)
                AddShelfPages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TE1Field>) {
            if (const auto f = CheckE1(rec))
                return refuse(*f);
            if (report)
                AddE1Pages(*report, rec);
            made(rec);
        } else if constexpr (std::is_same_v<Field, TTieCableField>) {
            std::int32_t firstTie = 1;   // the dialog's own start
            // An unmapped field and a blank cell both leave the first tie at 1. The number is
            // passed beside the record to the check, the pages and the run.
            if (const auto typed = text(Field::FirstTie); typed && !typed->trimmed().isEmpty()) {
                QString error;
                const auto value = readFieldNumber(fieldSpec(Field::FirstTie), *typed, &error);
                if (!value)
                    return rowSentence(row, columns, columnOf(m, Field::FirstTie), error);
                firstTie = std::int32_t(*value);
            }
            if (const auto f = CheckTieCable(rec, firstTie))
                return refuse(*f);
            if (report)
                AddTieCablePages(*report, rec, firstTie);
            made(jobs::TTieCableRun{rec, firstTie});
        } else if constexpr (std::is_same_v<Field, TMartisSubsField>) {
            if (const auto f = CheckMartisSubs(rec))
                return refuse(*f);
            if (report)
                AddMartisSubsPages(*report, rec);
            made(rec);
        }
        return {};
    }
};

// The checks a user reads before the labels are made.
void scheduleWarnings(TImportType type, const TMapped& m, const std::vector<std::pair<int, QStringList>>& rows,
                      const Columns& columns, std::vector<QString>* warnings)
{
    const auto append = [&](std::vector<QString> more) {
        for (QString& w : more)
            warnings->push_back(std::move(w));
    };
    // Gives a field's text for each row read, or an empty list when the field is not mapped. The
    // rows include those the family's check refused, so a warning can name a row that makes no
    // label.
    const auto valuesOf = [&](int index) {
        std::vector<schedule::RowText> texts;
        for (const TBound& b : m.bounds)
            if (b.index == index)
                for (const auto& [row, values] : rows)
                    texts.push_back({row, values.value(b.position)});
        return texts;
    };
    const auto columnName = [&](int index) {
        const int column = columnOf(m, index);
        return column >= 0 ? columns.shown(column) : QString();
    };
    if (type == TImportType::Flags) {
        const auto a = valuesOf(int(TCableField::PointA));
        const auto b = valuesOf(int(TCableField::PointB));
        // With only one end mapped the other list is empty and there are no pairs to compare.
        // Otherwise both lists follow the order of rows, so a[i] and b[i] belong to the same row.
        if (a.size() == b.size()) {
            std::vector<schedule::CableEnds> ends;
            for (std::size_t i = 0; i < a.size(); ++i)
                ends.push_back({a[i].row, a[i].text, b[i].text});
            append(schedule::checkCableEnds(ends));
        }
        for (const auto f : {TCableField::PointA, TCableField::PointB})
            append(schedule::checkLeadingZeros(valuesOf(int(f)), columnName(int(f))));
        return;
    }
    if (const int line = lineField(type); line >= 0) {
        const auto texts = valuesOf(line);
        append(schedule::checkUnique(texts, type == TImportType::Panel ? QStringLiteral("port") : QStringLiteral("label")));
        append(schedule::checkLeadingZeros(texts, columnName(line)));
    }
}

// The pointers that are set choose the output: pages into report, records into runs, cable records
// into cables, or a verdict for each row into preview. A preview differs in going on past refusals
// and in stopping before the checks on the sheet as a whole.
template <class Field>
TImportOutcome runRows(TImportType type, const TImportRequest& request, report::Report* report,
                       std::vector<TRowPreview>* preview, int maxRows, std::vector<TCableLabel>* cables = nullptr,
                       std::vector<jobs::TJobRecord>* runs = nullptr)
{
    TImportOutcome out;
    const TMapped m = bind(type, request);
    if (!m.error.isEmpty()) {
        out.error = m.error;
        return out;
    }
    const std::size_t fieldCount = namedFields(type).size();
    const schedule::ScheduleSheet& sheet = *request.sheet;
    const Columns& columns = request.columns;
    // With neither report nor runs this runner only checks.
    const TRunner runner{type, m, columns, nullptr};
    std::vector<std::pair<int, QStringList>> read;   // every mapped row's values
    std::vector<std::pair<int, TRowRecord<Field>>> taken;
    int moreRefused = 0;   // past the ones listed
    // A refusal ends the run only without skipRefused and outside a preview: it sets out.error,
    // which the loop tests after the row. Otherwise kMaxWarnings sentences are kept and the rest
    // counted, so 5 beyond the limit make an import add "5 more rows were refused."
    const auto refuse = [&](int row, const QStringList& values, const QString& sentence) {
        if (preview)
            preview->push_back({row, values, sentence});
        if (!request.skipRefused && !preview)
            out.error = sentence;
        else if (out.refused.size() < std::size_t(schedule::kMaxWarnings))
            out.refused.push_back(sentence);
        else
            ++moreRefused;
    };
    qsizetype pages = 0;
    for (int row = columns.firstDataRow(); row < sheet.rowCount(); ++row) {
        // Refused rows count towards maxRows, blank ones do not.
        if (preview && int(preview->size()) >= maxRows)
            break;
        const QStringList cells = sheet.row(row);
        if (blankRow(cells))
            continue;
        QString refusal;
        auto r = readRow<Field>(type, m, fieldCount, cells, row, columns, &refusal);
        if (!r) {
            // readRow returned no values, so the preview gets a list of the right length with
            // empty texts.
            refuse(row, QStringList(qsizetype(fieldCount)), refusal);
        } else {
            read.emplace_back(row, r->values);
            // The flags and the strip are checked here row by row; the pages come at the end.
            if constexpr (std::is_same_v<Field, TCableField>) {
                if (const auto f = CheckCableLabel(r->rec))
                    refusal = refusalSentence(m, row, columns, *f);
            } else if constexpr (std::is_same_v<Field, TPanelField>) {
            } else {
                // take changes its record, and the same row goes through it again when the output
                // is made. The copy is used up here and the untouched record goes into taken.
                auto copy = *r;
                refusal = runner.take(copy, row);
            }
            if (!refusal.isEmpty()) {
                refuse(row, r->values, refusal);
            } else {
                if (preview)
                    preview->push_back({row, r->values, {}});
                // Counts labels, not rows: a row with 20 copies adds 20. Passing the limit ends
                // the run even with skipRefused.
                pages += r->copies;
                if (pages > report::limits::kMaxRunPages) {
                    out.error = QStringLiteral("The schedule gives more than %1 labels, more than one run may hold.")
                                    .arg(report::limits::kMaxRunPages);
                    return out;
                }
                taken.emplace_back(row, std::move(*r));
            }
        }
        if (!out.error.isEmpty())
            return out;
    }
    // Panel rows in a preview have therefore passed only the table's checks, not the check of the
    // whole strip.
    if (preview)
        return out;
    if (moreRefused > 0)
        out.refused.push_back(QStringLiteral("%1 more rows were refused.").arg(moreRefused));
    scheduleWarnings(type, m, read, columns, &out.warnings);

    if constexpr (std::is_same_v<Field, TPanelField>) {
        // One strip: every row a port, its geometry from the first row.
        while (!taken.empty()) {
            // Each round checks the strip made of the rows still taken, then leaves the loop,
            // returns or drops one row, so it ends at the latest when none is left. If the first
            // row is dropped, the next one gives the geometry.
            TRec_PatchPanel strip = taken.front().second.rec;
            strip.Numbered = false;
            QStringList ports;
            for (const auto& [row, r] : taken)
                ports << r.rec.PortTexts;
            strip.PortTexts = ports.join(u'\n');
            const auto f = CheckPatchPanel(strip);
            if (!f)
                break;
            // The item serves as an index into taken, as each row is one port. With sheet indexes
            // 1, 2 and 4 taken, item 1 is index 2, shown as "Row 3". A refusal without an item is
            // put down to the first row and ends the run even with skipRefused.
            const std::size_t at = f->item && std::size_t(*f->item) < taken.size() ? std::size_t(*f->item) : 0;
            const QString sentence = refusalSentence(m, taken[at].first, columns, *f);
            if (!f->item || !request.skipRefused) {
                out.error = sentence;
                return out;
            }
            out.refused.push_back(sentence);
            taken.erase(taken.begin() + qsizetype(at));
        }
    }
    if (taken.empty()) {
        // Tells a sheet with nothing but blank rows from one whose rows were all skipped.
        out.error = out.refused.empty() ? QStringLiteral("The sheet holds no rows to make labels of.")
                                        : QStringLiteral("Every row of the sheet was refused.");
        return out;
    }
    // Rows, not labels: copies are not counted.
    out.rowsUsed = int(taken.size());
    if constexpr (std::is_same_v<Field, TCableField>) {
        std::vector<std::unique_ptr<TCableLabel>> entries;
        for (const auto& [row, r] : taken)
            for (int i = 0; i < r.copies; ++i) {
                // Each copy becomes an entry of its own. When cables is given, entries stays
                // empty.
                if (cables)
                    cables->push_back(r.rec);
                else
                    entries.push_back(std::make_unique<TCableLabel>(r.rec));
            }
        if (report)
            AddCableFlagsPages(*report, entries);
        if (runs) {
            jobs::TCableFlagsRun run;
            for (const auto& e : entries)
                run.entries.push_back(*e);
            runs->push_back(std::move(run));
        }
    } else if constexpr (std::is_same_v<Field, TPanelField>) {
        // The checked strip was local to its loop, so it is put together again in the same way
        // from the rows that remain.
        TRec_PatchPanel strip = taken.front().second.rec;
        strip.Numbered = false;
        QStringList ports;
        for (const auto& [row, r] : taken)
            ports << r.rec.PortTexts;
        strip.PortTexts = ports.join(u'\n');
        if (report)
            AddPatchPanelPages(*report, strip);
        if (runs)
            runs->push_back(strip);
    } else {
        // The second pass, now with the outputs set. The records are still as readRow left them
        // and have passed these checks, so the sentence take returns is ignored.
        const TRunner adder{type, m, columns, report, runs};
        for (auto& [row, r] : taken)
            (void)adder.take(r, row);
    }
    return out;
}

} // namespace

std::span<const TImportTypeInfo> importTypes()
{
    return kTypes;
}

const TImportTypeInfo& importTypeInfo(TImportType type)
{
    for (const TImportTypeInfo& t : kTypes)
        if (t.type == type)
            return t;
    return kTypes[0];
}

std::optional<TImportType> importTypeNamed(const QString& key)
{
    // Matches the short key, not the displayed name: "FLAGS" finds Flags, "Cable Flags" finds
    // nothing.
    for (const TImportTypeInfo& t : kTypes)
        if (key.compare(QString::fromUtf16(t.key), Qt::CaseInsensitive) == 0)
            return t.type;
    return std::nullopt;
}

QStringList importFieldNames(TImportType type)
{
    QStringList names;
    for (const TNamedField& f : namedFields(type))
        names << f.name;
    return names;
}

// Runs parallel to importFieldNames: entry i holds the header names of field i, its own name
// first.
std::vector<QStringList> importFieldHeaderNames(TImportType type)
{
    std::vector<QStringList> names;
    for (const TNamedField& f : namedFields(type))
        names.push_back(f.headers);
    return names;
}

TImportOutcome importRows(report::Report& report, TImportType type, const TImportRequest& request)
{
    if (!request.sheet)
        return {QStringLiteral("No sheet was chosen."), {}, {}, 0};
    return withFamily(type, [&](auto tag) {
        return runRows<typename decltype(tag)::F>(type, request, &report, nullptr, 0);
    });
}

TImportOutcome importRuns(TImportType type, const TImportRequest& request, std::vector<jobs::TJobRecord>* runs)
{
    if (!request.sheet)
        return {QStringLiteral("No sheet was chosen."), {}, {}, 0};
    std::vector<jobs::TJobRecord> made;
    TImportOutcome out = withFamily(type, [&](auto tag) {
        return runRows<typename decltype(tag)::F>(type, request, nullptr, nullptr, 0, nullptr, &made);
    });
    // On an error the caller's runs keep what they held; they are cleared only further down.
    if (!out.ok())
        return out;
    // Rows of a list type that differ only in their line are one run, as one dialog's list.
    const auto joined = [](jobs::TJobRecord& into, const jobs::TJobRecord& next) {
        if (auto* a = std::get_if<TRec_SimpleLabels>(&into))
            if (const auto* b = std::get_if<TRec_SimpleLabels>(&next)) {
                // The comparison uses copies with the lines emptied, so two records match when
                // everything else in them is equal.
                TRec_SimpleLabels sa = *a, sb = *b;
                sa.Lines.clear();
                sb.Lines.clear();
                if (!(sa == sb))
                    return false;
                a->Lines += b->Lines;
                return true;
            }
        if (auto* a = std::get_if<TRec_CableWrap>(&into))
            if (const auto* b = std::get_if<TRec_CableWrap>(&next)) {
                TRec_CableWrap wa = *a, wb = *b;
                wa.Texts.clear();
                wb.Texts.clear();
                if (!(wa == wb))
                    return false;
                // Texts is one string with its labels on separate lines, so a line break goes
                // between the two; Lines above is a list and needs none.
                a->Texts += u'\n' + b->Texts;
                return true;
            }
        return false;
    };
    runs->clear();
    // Only neighbours are joined, which keeps the order of the sheet: rows with settings x, x, y,
    // x give three runs, not two.
    for (jobs::TJobRecord& r : made)
        if (runs->empty() || !joined(runs->back(), r))
            runs->push_back(std::move(r));
    return out;
}

TImportOutcome importCableLabels(const TImportRequest& request, std::vector<TCableLabel>* entries)
{
    if (!request.sheet)
        return {QStringLiteral("No sheet was chosen."), {}, {}, 0};
    std::vector<TCableLabel> taken;
    // Collects into a local list, so that entries is replaced as a whole on success and left alone
    // on an error.
    TImportOutcome out = runRows<TCableField>(TImportType::Flags, request, nullptr, nullptr, 0, &taken);
    if (out.ok())
        *entries = std::move(taken);
    return out;
}

std::vector<TRowPreview> previewRows(TImportType type, const TImportRequest& request, int maxRows)
{
    std::vector<TRowPreview> rows;
    if (!request.sheet)
        return rows;
    // The outcome is dropped, as the refusals are already in rows. A mapping that cannot be bound
    // therefore shows as an empty preview.
    withFamily(type, [&](auto tag) {
        return runRows<typename decltype(tag)::F>(type, request, nullptr, &rows, maxRows);
    });
    return rows;
}

} // namespace labelimport
