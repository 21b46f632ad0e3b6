/*
 * Turns a job of label runs into JSON and back, and refuses a file it cannot read with a sentence
 * for the user. Both directions go through the same field tables: fieldKeys derives a record's
 * keys from its table, writeFields writes the record row by row, and Reader::fields finds the row
 * again by its key. The writer puts format, version and each run's type first, and the reader
 * insists on that order, because the type decides how a record is read. Reading stops at the first
 * fault, and jobLimitProblem uses the reader to check what the writer produces.
 */
#include "JobFile.h"

#include "LabelFields.h"
#include "PreparedJson.h"
#include "QuotedText.h"
#include "ScheduleLimits.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace jobs {

namespace {

using report::json::Scanner;
using report::json::Writer;
using report::quotedText;

constexpr qsizetype kMaxKeyLength = 64;
constexpr qsizetype kMaxTextLength = 10000;   // one field's text, one line, one cell
constexpr double kMaxExactWhole = 9007199254740992.0;   // 2^53: what a JSON number keeps exactly

// The id goes into the file as a run's type and is matched exactly on reading, so changing one
// makes files that carry it unreadable. The title is for people: it goes into messages and default
// run names.
struct KindInfo {
    const char* id;
    const char16_t* title;
};
// In TJobKind's order.
constexpr KindInfo kKinds[kJobKindCount] = {
    {"simpleLabels", u"Simple Labels"}, {"cableWrap", u"Cable Wrap"}, {"patchPanel", u"Patch Panel"},
    {"cableFlags", u"Cable Flags"},     {"e1Blocks", u"General 2Mbps"}, {"tieCable", u"Tie Cable"},
    {"martisSubs", u"Martis Subs Ties"}, {"fiberDrawer", u"3M Drawer"}, {"fiberIfc", u"IFC Cable"},
    {"fiberTails", u"Tails"},           {"atnShelf", u"ATN Shelf"},   {"ngShelf", u"NG Shelf"},
    {"sasdShelf", u"SAS-D"},
};

// The field enum whose table describes each record.
template <class Rec> struct FieldsOf;
// The primary template is left undefined, so a record type without a line here fails to compile as
// soon as fieldRows is asked for it. Cable flag and tie cable runs have no line of their own:
// TCableLabel describes a single flag, and TRec_TieCable the record inside the run.
template <> struct FieldsOf<TRec_SimpleLabels> { using T = TSimpleLabelsField; };
template <> struct FieldsOf<TRec_CableWrap> { using T = TWrapField; };
template <> struct FieldsOf<TRec_PatchPanel> { using T = TPanelField; };
template <> struct FieldsOf<TCableLabel> { using T = TCableField; };
template <> struct FieldsOf<TRec_E1sGeneral> { using T = TE1Field; };
template <> struct FieldsOf<TRec_TieCable> { using T = TTieCableField; };
template <> struct FieldsOf<TRec_MartisSubs> { using T = TMartisSubsField; };
template <> struct FieldsOf<TRec_3MDrawer> { using T = TFiberDrawerField; };
template <> struct FieldsOf<TRec_IFC> { using T = TIfcField; };
template <> struct FieldsOf<TRec_Tails> { using T = TTailsField; };
template <> struct FieldsOf<TRec_ATN> { using T = TAtnField; };
template <> struct FieldsOf<TRec_NG> { using T = TNgField; };
template <> struct FieldsOf<TRec_SASD> { using T = TSasdField; };

template <class Rec>
auto fieldRows()
{
    return TFieldTable<typename FieldsOf<Rec>::T>::rows();
}

// A field's key in the file: its table name in camelCase ("Label Size" -> "labelSize"); the
// second field of a name the record has twice gets a 2 ("fibers2").
QString keyOf(const TFieldSpec& spec)
{
    // The first word is lowered whole, while later words only have their first letter raised:
    // "Node ID" gives "nodeID", but "ID Node" would give "idNode". Renaming a field in its table
    // therefore changes its key, and files with the old key are then refused.
    QString key;
    const QStringList words = QString::fromUtf16(spec.name).split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts);
    for (const QString& word : words)
        key += key.isEmpty() ? word.toLower() : word.left(1).toUpper() + word.mid(1);
    return key;
}

template <class Rec>
const QStringList& fieldKeys()
{
    // Built once for each record type and kept. Entry i belongs to row i of the table; writeFields
    // and Reader::fields both rely on that when they go from row to key or back.
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& row : fieldRows<Rec>()) {
            QString key = keyOf(row.spec);
            // Without the suffix two rows would share a key: the reader's lookup would find only
            // the first of them, and a record holding both would be refused for giving the key
            // twice.
            if (out.contains(key))
                key += u'2';
            out << key;
        }
        return out;
    }();
    return keys;
}

// The values a record keeps outside its field table's members: the drawer's distance (in
// ten-thousandths of a km) and the first tie of a tie cable's run.
struct Extra {
    // Points into the record itself and is valid only as long as that record is. Null means that
    // the field has no value of this sort.
    std::int64_t* wide = nullptr;
};

template <class Rec>
Extra extraOf(Rec&, std::size_t)
{
    return {};
}
// Only the drawer's Distance is reached this way. A tie cable's first tie lies in the run, beside
// the record, and travels through the runValue argument of writeFields and Reader::fields instead.
template <>
Extra extraOf(TRec_3MDrawer& rec, std::size_t index)
{
    return index == std::size_t(TFiberDrawerField::Distance) ? Extra{&rec.Distance} : Extra{};
}

// --- Writing ---

void writeLines(Writer& w, const QStringList& lines)
{
    w.beginArray();
    for (const QString& line : lines) {
        w.element();
        w.string(line);
    }
    w.endArray();
}

// Writes one record's fields into an object that the caller has opened and will close. The
// member's type picks the branch at compile time, and the field's kind picks the form within it. A
// row without a member (monostate) takes its value from extraOf or, failing that, from runValue;
// with neither, nothing is written for it.
template <class Rec>
void writeFields(Writer& w, const Rec& rec, std::int32_t* runValue = nullptr)
{
    const auto rows = fieldRows<Rec>();
    const QStringList& keys = fieldKeys<Rec>();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TFieldSpec& spec = rows[i].spec;
        const QByteArray key = keys[qsizetype(i)].toLatin1();
        const auto choice = [&](double index) {
            w.key(key.constData());
            // A choice is stored as its text and not its index, so reordering the table's list
            // does not change what saved files mean. An index beyond the list is written as its
            // number, in text form.
            const auto at = std::size_t(index);
            w.string(at < spec.choices.size() ? QString::fromUtf16(spec.choices[at]) : QString::number(index));
        };
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, std::monostate>) {
                    // extraOf takes a mutable record because the reader stores through the pointer
                    // it returns. Here the pointer is only read, so casting const away changes
                    // nothing.
                    Extra extra = extraOf(const_cast<Rec&>(rec), i);
                    if (extra.wide) {
                        w.key(key.constData());
                        w.integer(*extra.wide);
                    } else if (runValue) {
                        w.key(key.constData());
                        w.integer(*runValue);
                    }
                } else if constexpr (std::is_same_v<M, QString Rec::*>) {
                    w.key(key.constData());
                    // A text of several lines becomes one array item per line: lines A and B are
                    // written as ["A","B"] and joined again on reading. An empty text splits into
                    // one empty item, which joins back to an empty text.
                    if (spec.kind == TFieldKind::Lines)
                        writeLines(w, (rec.*member).split(u'\n'));
                    else
                        w.string(rec.*member);
                } else if constexpr (std::is_same_v<M, QStringList Rec::*>) {
                    w.key(key.constData());
                    writeLines(w, rec.*member);
                } else if constexpr (std::is_same_v<M, bool Rec::*>) {
                    w.key(key.constData());
                    w.boolean(rec.*member);
                } else {
                    // Serves the choice, flag and mm branches; the whole-number branch converts
                    // the member itself, without the detour through a double.
                    const double value = double(rec.*member);
                    if (spec.kind == TFieldKind::Choice) {
                        choice(value);
                    } else if (spec.kind == TFieldKind::Flag) {
                        w.key(key.constData());
                        w.boolean(value != 0);
                    } else if (spec.kind == TFieldKind::Mm) {
                        w.key(key.constData());
                        w.number(value);
                    } else {
                        w.key(key.constData());
                        w.integer(std::int64_t(rec.*member));
                    }
                }
            },
            rows[i].member);
    }
}

// A name's place in this list is the value of TCableFlagsRun::code. Writing looks the name up by
// code and reading turns it back into its place, so the order must match the codes that records
// carry.
constexpr const char16_t* kCodeNames[] = {u"None", u"QR", u"Data Matrix", u"Code 128"};

void writeRecord(Writer& w, const TJobRecord& record)
{
    w.beginObject();
    std::visit(
        [&](const auto& rec) {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, TCableFlagsRun>) {
                w.key("code");
                // A code outside the list is written as None. A negative one turns into a huge
                // size_t and so fails the same comparison.
                w.string(QString::fromUtf16(kCodeNames[std::size_t(rec.code) < std::size(kCodeNames) ? rec.code : 0]));
                w.key("flags");
                w.beginArray();
                for (const TCableLabel& e : rec.entries) {
                    w.element();
                    w.beginObject();
                    writeFields(w, e);
                    w.endObject();
                }
                w.endArray();
            } else if constexpr (std::is_same_v<R, TTieCableRun>) {
                // A local copy gives writeFields the mutable pointer it asks for while the run
                // stays const. The value is written where the record's table has a row without a
                // member.
                std::int32_t firstTie = rec.firstTie;
                writeFields(w, rec.rec, &firstTie);
            } else {
                writeFields(w, rec);
                if constexpr (std::is_same_v<R, TRec_SimpleLabels>) {
                    // The series is a small record of its own, written by hand after the table's
                    // fields; Reader::record catches this key before it looks in the table.
                    w.key("series");
                    w.beginObject();
                    w.key("count"); w.integer(rec.Series.Count);
                    w.key("first"); w.string(rec.Series.First);
                    w.key("step"); w.integer(rec.Series.Step);
                    w.endObject();
                }
            }
        },
        record);
    w.endObject();
}

void writeSchedule(Writer& w, const TJobSchedule& s)
{
    w.beginObject();
    w.key("columns");
    writeLines(w, s.columns);
    w.key("mapping");
    w.beginArray();
    for (const auto& m : s.mapping) {
        w.element();
        w.beginObject();
        w.key("column"); w.string(m.column);
        w.key("field"); w.string(m.field);
        w.endObject();
    }
    w.endArray();
    w.key("rows");
    w.beginArray();
    for (const QStringList& row : s.rows) {
        w.element();
        writeLines(w, row);
    }
    w.endArray();
    w.endObject();
}

QString madeText(const QDateTime& made)
{
    // Qt::ISODate leaves out milliseconds, so a time with a fraction of a second would not come
    // back equal. makeRun cuts the fraction off for that reason.
    return made.toUTC().toString(Qt::ISODate);
}

void writeAll(Writer& w, const TJob& job)
{
    w.beginObject();
    // The format and version first, then each run's type: a reader knows what follows.
    w.key("format"); w.string(QString::fromLatin1(kJobFileFormat));
    w.key("version"); w.integer(kJobFileVersion);
    w.key("runs");
    w.beginArray();
    for (const TJobRun& run : job.runs) {
        w.element();
        w.beginObject();
        // The variant's index serves as the kind, so the alternatives of TJobRecord must stand in
        // the same order as TJobKind and kKinds. Otherwise a run would be written under another
        // kind's type.
        w.key("type"); w.string(QString::fromLatin1(kKinds[run.record.index()].id));
        w.key("made"); w.string(madeText(run.made));
        w.key("name"); w.string(run.name);
        w.key("record"); writeRecord(w, run.record);
        // A run without a schedule leaves the key out, and Reader::run accepts its absence.
        if (run.schedule) {
            w.key("schedule");
            writeSchedule(w, *run.schedule);
        }
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

// --- Reading ---

// A record of the kind, at its defaults.
TJobRecord defaultRecord(TJobKind kind)
{
    // Besides the defaults, this settles which alternative the variant holds, and the visits in
    // Reader::run and Reader::schedule dispatch on that. A new kind needs a case here, or it would
    // come out as the variant's first alternative.
    TJobRecord r;
    switch (kind) {
    case TJobKind::SimpleLabels: r = TRec_SimpleLabels{}; break;
    case TJobKind::CableWrap: r = TRec_CableWrap{}; break;
    case TJobKind::PatchPanel: r = TRec_PatchPanel{}; break;
    case TJobKind::CableFlags: r = TCableFlagsRun{}; break;
    case TJobKind::E1Blocks: r = TRec_E1sGeneral{}; break;
    case TJobKind::TieCable: r = TTieCableRun{}; break;
    case TJobKind::MartisSubs: r = TRec_MartisSubs{}; break;
    case TJobKind::FiberDrawer: r = TRec_3MDrawer{}; break;
    case TJobKind::FiberIfc: r = TRec_IFC{}; break;
    case TJobKind::FiberTails: r = TRec_Tails{}; break;
    case TJobKind::AtnShelf: r = TRec_ATN{}; break;
    case TJobKind::NgShelf: r = TRec_NG{}; break;
    case TJobKind::SasdShelf: r = TRec_SASD{}; break;
    }
    return r;
}

std::optional<TJobKind> kindNamed(const QString& id)
{
    for (int i = 0; i < kJobKindCount; ++i)
        if (id == QLatin1String(kKinds[i].id))
            return TJobKind(i);
    return std::nullopt;
}


// Reads one job; the first fault stops the scanner and keeps its sentence.
class Reader {
public:
    // The scanner is given pointers into `data`, not a copy, so the bytes must outlive the Reader.
    Reader(const QByteArray& data, const QString& fileName)
        : FScan(data.constData(), data.constData() + data.size()), FFile(fileName)
    {
    }

    std::optional<TJob> job();
    bool failed() const { return FScan.failed(); }
    // The sentence of the fault; a scanner's own fault is damage.
    QString message() const
    {
        if (!FMessage.isEmpty())
            return FMessage;
        return QStringLiteral("%1 is damaged: it is not a job file's JSON").arg(FFile);
    }
    TJobFileResult::Problem problem() const { return FProblem; }

private:
    // Refuses the file with a sentence; `where` places it ("run 3").
    void refuse(const QString& sentence)
    {
        // Only the first fault gets a sentence. Later calls, made while the reading winds down,
        // find the scanner failed and leave the message alone, which also keeps a fault of the
        // scanner itself reported as damage. A full sentence reads: “tags.json”, run 3: its type
        // must come first.
        if (!FScan.failed()) {
            FMessage = FWhere.isEmpty() ? QStringLiteral("%1: %2").arg(FFile, sentence)
                                        : QStringLiteral("%1, %2: %3").arg(FFile, FWhere, sentence);
            FProblem = TJobFileResult::Problem::Refused;
        }
        FScan.fail();
    }
    bool key(QString* out)
    {
        FScan.string(out, kMaxKeyLength);
        FScan.expect(':');
        if (!FScan.failed() && out->size() > kMaxKeyLength)
            refuse(QStringLiteral("a key is longer than any this version knows"));
        // False after any fault, which is what ends the loops that test more() and key() together.
        return !FScan.failed();
    }
    void unknownKey(const QString& where, const QString& key)
    {
        refuse(QStringLiteral("%1 holds the key %2, which this version does not know").arg(where, quotedText(key)));
    }
    QString text(const QString& what, qsizetype max = kMaxTextLength)
    {
        QString out;
        // Looking at the first character tells a value of the wrong type from broken JSON: a
        // number in this place gets a sentence that names the field, where the scanner alone could
        // only report damage.
        if (FScan.peek() != '"') {
            refuse(QStringLiteral("%1 must be a text").arg(what));
            return out;
        }
        const qsizetype length = FScan.string(&out, max);
        if (!FScan.failed() && length > max)
            refuse(QStringLiteral("%1 is longer than %2 characters").arg(what).arg(max));
        return out;
    }
    QStringList texts(const QString& what, qsizetype maxItems = kMaxItems)
    {
        QStringList out;
        if (FScan.peek() != '[') {
            refuse(QStringLiteral("%1 must be a list of texts").arg(what));
            return out;
        }
        FScan.beginArray();
        while (FScan.more(']')) {
            // Tested before the item is read: with a limit of 3, three items pass and a fourth
            // stops the reading.
            if (out.size() >= maxItems) {
                refuse(QStringLiteral("%1 has more than %2 items").arg(what).arg(maxItems));
                break;
            }
            out << text(what);
        }
        return out;
    }
    std::optional<double> whole(const QString& what, double min, double max)
    {
        const char c = FScan.peek();
        if (c != '-' && !(c >= '0' && c <= '9')) {
            refuse(QStringLiteral("%1 must be a whole number").arg(what));
            return std::nullopt;
        }
        const double v = FScan.number();
        if (FScan.failed())
            return std::nullopt;
        // Numbers arrive as doubles, so being whole is a matter of value: 3 passes and 3.5 does
        // not. The bounds also keep the caller's cast to an integer type within its range.
        if (std::floor(v) != v || v < min || v > max) {
            refuse(QStringLiteral("%1 must be a whole number from %2 to %3")
                       .arg(what, QString::number(min, 'f', 0), QString::number(max, 'f', 0)));
            return std::nullopt;
        }
        return v;
    }
    bool flag(const QString& what)
    {
        const char c = FScan.peek();
        if (c != 't' && c != 'f') {
            refuse(QStringLiteral("%1 must be true or false").arg(what));
            return false;
        }
        return FScan.boolean();
    }

    template <class Rec>
    bool fields(Rec& rec, const QString& key, std::int32_t* runValue = nullptr);
    template <class Rec>
    void record(Rec& rec, std::int32_t* runValue = nullptr);
    void cableFlags(TCableFlagsRun& run);
    void series(TRec_SimpleSeries& series);
    TJobSchedule schedule(TJobKind kind);
    std::optional<TJobRun> run();

    Scanner FScan;
    QString FFile;
    QString FWhere;
    QString FMessage;
    // Damaged is the starting value because a fault of the scanner sets nothing here. It therefore
    // means something only once reading has failed.
    TJobFileResult::Problem FProblem = TJobFileResult::Problem::Damaged;
};

template <class T>
constexpr double lowest()
{
    return double(std::numeric_limits<T>::lowest());
}
template <class T>
constexpr double highest()
{
    // The largest 64-bit integer has no exact double: it rounds up to 2^63, which no longer fits
    // when cast back. The cap at 2^53 prevents that. For 32 bits it has no effect, and the result
    // stays 2147483647.
    return std::min(double(std::numeric_limits<T>::max()), kMaxExactWhole);
}

// One key of a record's object: false when the table has no such field.
template <class Rec>
bool Reader::fields(Rec& rec, const QString& key, std::int32_t* runValue)
{
    const auto rows = fieldRows<Rec>();
    const qsizetype index = fieldKeys<Rec>().indexOf(key);
    if (index < 0)
        return false;
    const TFieldSpec& spec = rows[std::size_t(index)].spec;
    const QString what = spec.label();
    const auto choice = [&]() -> std::optional<int> {
        const QString t = text(what);
        if (FScan.failed())
            return std::nullopt;
        QString error;
        // The text is looked up in the field's own list; the error that comes back is placed
        // behind the field's label to make the sentence.
        const auto at = readFieldChoice(spec, t, &error);
        if (!at)
            refuse(QStringLiteral("%1: %2").arg(what, error));
        return at;
    };
    // Stays true when the value is refused, because that fault has its own sentence. False is kept
    // for a key that has no place in this record.
    bool known = true;
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) {
                const Extra extra = extraOf(rec, std::size_t(index));
                if (extra.wide) {
                    if (const auto v = whole(what, -kMaxExactWhole, kMaxExactWhole))
                        *extra.wide = std::int64_t(*v);
                } else if (runValue) {
                    if (const auto v = whole(what, lowest<std::int32_t>(), highest<std::int32_t>()))
                        *runValue = std::int32_t(*v);
                } else {
                    // The row exists but has nowhere to keep a value. The writer leaves such a row
                    // out as well, so its key counts as unknown.
                    known = false;
                }
            } else if constexpr (std::is_same_v<M, QString Rec::*>) {
                if (spec.kind == TFieldKind::Lines)
                    rec.*member = texts(what).join(u'\n');
                else if (spec.kind == TFieldKind::Choice) {
                    // Takes the spelling from the table, so the record holds one of the listed
                    // texts whatever form readFieldChoice accepted.
                    if (const auto at = choice())
                        rec.*member = QString::fromUtf16(spec.choices[std::size_t(*at)]);
                } else
                    rec.*member = text(what);
            } else if constexpr (std::is_same_v<M, QStringList Rec::*>) {
                rec.*member = texts(what);
            } else if constexpr (std::is_same_v<M, bool Rec::*>) {
                rec.*member = flag(what);
            } else {
                using V = std::remove_reference_t<decltype(rec.*member)>;
                if (spec.kind == TFieldKind::Choice) {
                    if (const auto at = choice())
                        rec.*member = V(*at);
                } else if (spec.kind == TFieldKind::Flag) {
                    rec.*member = V(flag(what) ? 1 : 0);
                } else if constexpr (std::is_same_v<V, double>) {
                    const char c = FScan.peek();
                    if (c != '-' && !(c >= '0' && c <= '9')) {
                        refuse(QStringLiteral("%1 must be a number").arg(what));
                        // Leaves the visitor only; fields() still returns true, and the caller's
                        // loop ends at the fault.
                        return;
                    }
                    rec.*member = FScan.number();
                } else {
                    // The bounds are those of the member's C++ type, so the cast cannot overflow.
                    // The field's own limits are not consulted here.
                    if (const auto v = whole(what, lowest<V>(), highest<V>()))
                        rec.*member = V(*v);
                }
            }
        },
        rows[std::size_t(index)].member);
    return known;
}

// Reads one object into a record that already holds its defaults, so a key the file leaves out
// keeps its default value. The keys may come in any order, but each only once.
template <class Rec>
void Reader::record(Rec& rec, std::int32_t* runValue)
{
    QStringList seen;
    FScan.beginObject();
    QString k;
    while (FScan.more('}') && key(&k)) {
        if (seen.contains(k)) {
            refuse(QStringLiteral("the record gives %1 twice").arg(quotedText(k)));
            return;
        }
        seen << k;
        if constexpr (std::is_same_v<Rec, TRec_SimpleLabels>) {
            if (k == u"series") {
                series(rec.Series);
                continue;
            }
        }
        if (!fields(rec, k, runValue))
            unknownKey(QStringLiteral("the record"), k);
    }
}

// The count may not be negative, while the step may. The 0 that stands in for a refused number is
// never seen, because a fault discards the whole job.
void Reader::series(TRec_SimpleSeries& s)
{
    if (FScan.peek() != '{')
        return refuse(QStringLiteral("the series must be an object"));
    FScan.beginObject();
    QString k;
    while (FScan.more('}') && key(&k)) {
        if (k == u"first")
            s.First = text(QStringLiteral("The series' first label"));
        else if (k == u"count")
            s.Count = std::int32_t(whole(QStringLiteral("The series' count"), 0, highest<std::int32_t>()).value_or(0));
        else if (k == u"step")
            s.Step = std::int32_t(
                whole(QStringLiteral("The series' step"), lowest<std::int32_t>(), highest<std::int32_t>()).value_or(0));
        else
            unknownKey(QStringLiteral("the series"), k);
    }
}

void Reader::cableFlags(TCableFlagsRun& run)
{
    // Neither key is required: without them the run keeps its default code and has no flags. A
    // repeated key fails the had-test and ends in the last branch, where it is refused.
    FScan.beginObject();
    QString k;
    bool hadCode = false, hadFlags = false;
    while (FScan.more('}') && key(&k)) {
        if (k == u"code" && !hadCode) {
            hadCode = true;
            const QString t = text(QStringLiteral("Code"));
            const auto at = std::find_if(std::begin(kCodeNames), std::end(kCodeNames),
                                         [&](const char16_t* n) { return QStringView(n) == t; });
            if (at == std::end(kCodeNames))
                refuse(QStringLiteral("Code: %1 is no code this version draws").arg(quotedText(t)));
            // The place in the list is the code, so "Data Matrix" is stored as 2.
            run.code = std::int32_t(at - std::begin(kCodeNames));
        } else if (k == u"flags" && !hadFlags) {
            hadFlags = true;
            if (FScan.peek() != '[')
                return refuse(QStringLiteral("the flags must be a list"));
            FScan.beginArray();
            while (FScan.more(']')) {
                if (qsizetype(run.entries.size()) >= kMaxItems)
                    return refuse(QStringLiteral("the run has more than %1 flags").arg(kMaxItems));
                if (FScan.peek() != '{')
                    return refuse(QStringLiteral("flag %1 must be an object").arg(run.entries.size() + 1));
                // Filled in place: the new entry starts at its defaults, and the list does not
                // grow while the entry is being read, so the reference stays valid.
                record(run.entries.emplace_back());
            }
        } else {
            unknownKey(QStringLiteral("the record"), k);
        }
    }
}

// Works in two steps: the lists are read as they come, and only then compared with each other. The
// keys may stand in any order, so rows or mapping can arrive before the columns they have to
// match.
TJobSchedule Reader::schedule(TJobKind kind)
{
    TJobSchedule s;
    if (FScan.peek() != '{') {
        refuse(QStringLiteral("the schedule must be an object"));
        return s;
    }
    FScan.beginObject();
    QString k;
    QStringList seen;
    while (FScan.more('}') && key(&k)) {
        if (seen.contains(k)) {
            refuse(QStringLiteral("the schedule gives %1 twice").arg(quotedText(k)));
            break;
        }
        seen << k;
        if (k == u"columns") {
            s.columns = texts(QStringLiteral("A column's name"), schedule::kMaxColumns);
        } else if (k == u"rows") {
            if (FScan.peek() != '[') {
                refuse(QStringLiteral("the schedule's rows must be a list"));
                break;
            }
            FScan.beginArray();
            while (FScan.more(']')) {
                if (qsizetype(s.rows.size()) >= schedule::kMaxRows) {
                    refuse(QStringLiteral("the schedule has more than %1 rows").arg(schedule::kMaxRows));
                    // Leaves only the inner loop; the outer one then ends because key() returns
                    // false after a fault.
                    break;
                }
                s.rows.push_back(texts(QStringLiteral("A cell"), schedule::kMaxColumns));
            }
        } else if (k == u"mapping") {
            if (FScan.peek() != '[') {
                refuse(QStringLiteral("the schedule's mapping must be a list"));
                break;
            }
            FScan.beginArray();
            while (FScan.more(']')) {
                if (qsizetype(s.mapping.size()) >= schedule::kMaxColumns) {
                    refuse(QStringLiteral("the schedule maps more than %1 columns").arg(schedule::kMaxColumns));
                    break;
                }
                if (FScan.peek() != '{') {
                    refuse(QStringLiteral("a mapping must be an object"));
                    break;
                }
                TJobSchedule::Mapping m;
                FScan.beginObject();
                QString mk;
                while (FScan.more('}') && key(&mk)) {
                    if (mk == u"column")
                        m.column = text(QStringLiteral("A mapped column"), schedule::kMaxCellChars);
                    else if (mk == u"field")
                        m.field = text(QStringLiteral("A mapped field"), kMaxKeyLength);
                    else
                        unknownKey(QStringLiteral("a mapping"), mk);
                }
                s.mapping.push_back(m);
            }
        } else {
            unknownKey(QStringLiteral("the schedule"), k);
        }
    }
    // After a fault the lists may be half read, and comparing them would tell nothing.
    if (FScan.failed())
        return s;
    // Each row needs one cell per column, blank ones included: with 3 columns, a row of 2 cells is
    // refused rather than filled up.
    for (qsizetype i = 0; i < qsizetype(s.rows.size()); ++i)
        if (s.rows[std::size_t(i)].size() != s.columns.size())
            refuse(QStringLiteral("schedule row %1 has %2 cells for %3 columns")
                       .arg(i + 1).arg(s.rows[std::size_t(i)].size()).arg(s.columns.size()));
    for (const auto& m : s.mapping) {
        if (!s.columns.contains(m.column))
            refuse(QStringLiteral("the schedule maps the column %1, which it does not have").arg(quotedText(m.column)));
        // The kind is known only at run time, but the field table is chosen at compile time.
        // Visiting a default record bridges the two; its values are not used. For cable flags the
        // mapped fields are those of a single flag, for a tie cable those of the record inside the
        // run.
        const bool named = std::visit(
            [&](const auto& rec) {
                using R = std::decay_t<decltype(rec)>;
                using Rec = std::conditional_t<std::is_same_v<R, TCableFlagsRun>, TCableLabel,
                                               std::conditional_t<std::is_same_v<R, TTieCableRun>, TRec_TieCable, R>>;
                return fieldNamed<typename FieldsOf<Rec>::T>(m.field).has_value();
            },
            defaultRecord(kind));
        if (!named)
            refuse(QStringLiteral("the schedule fills the field %1, which a %2 run does not have")
                       .arg(quotedText(m.field), jobKindTitle(kind)));
        if (FScan.failed())
            break;
    }
    return s;
}

// Reads one item of the list of runs. Any fault gives nothing, and job() then gives up the whole
// file, so the caller never receives part of a job.
std::optional<TJobRun> Reader::run()
{
    if (FScan.peek() != '{') {
        refuse(QStringLiteral("it must be an object"));
        return std::nullopt;
    }
    TJobRun run;
    // The type decides how the record reads: it comes first, as the writer puts it.
    std::optional<TJobKind> kind;
    bool hadMade = false, hadName = false, hadRecord = false, hadSchedule = false;
    FScan.beginObject();
    QString k;
    while (FScan.more('}') && key(&k)) {
        // Marks a key as seen and refuses it the second time; the branches below pass their own
        // flag. The type needs no flag, since `kind` already tells whether it was read.
        const auto once = [&](bool& had) {
            if (had)
                refuse(QStringLiteral("it gives %1 twice").arg(quotedText(k)));
            had = true;
        };
        if (!kind && k != u"type") {
            refuse(QStringLiteral("its type must come first"));
        } else if (k == u"type") {
            if (kind)
                refuse(QStringLiteral("it gives %1 twice").arg(quotedText(k)));
            const QString t = text(QStringLiteral("Its type"), kMaxKeyLength);
            kind = kindNamed(t);
            if (!FScan.failed() && !kind)
                refuse(QStringLiteral("%1 is no label type this version knows").arg(quotedText(t)));
            // Puts the right alternative into the variant before any field is read, because the
            // record branch below dispatches on it.
            if (kind)
                run.record = defaultRecord(*kind);
        } else if (k == u"made") {
            once(hadMade);
            const QString t = text(QStringLiteral("The time it was made"), 64);
            run.made = QDateTime::fromString(t, Qt::ISODate);
            if (!FScan.failed() && !run.made.isValid())
                refuse(QStringLiteral("%1 is not a time").arg(quotedText(t)));
            // Kept as written: UTC, whole seconds.
            run.made = QDateTime::fromSecsSinceEpoch(run.made.toSecsSinceEpoch(), Qt::UTC);
        } else if (k == u"name") {
            once(hadName);
            run.name = text(QStringLiteral("Its name"), kMaxRunNameLength);
        } else if (k == u"record") {
            once(hadRecord);
            if (FScan.peek() != '{') {
                refuse(QStringLiteral("its record must be an object"));
                break;
            }
            // The alternative set by the type picks the way to read. A tie cable's first tie is
            // read as if it were a field of the record, though it is kept in the run.
            std::visit(
                [&](auto& rec) {
                    using R = std::decay_t<decltype(rec)>;
                    if constexpr (std::is_same_v<R, TCableFlagsRun>)
                        cableFlags(rec);
                    else if constexpr (std::is_same_v<R, TTieCableRun>)
                        record(rec.rec, &rec.firstTie);
                    else
                        record(rec);
                },
                run.record);
        } else if (k == u"schedule") {
            once(hadSchedule);
            // `kind` has a value here: the first branch takes any other key that is met before the
            // type.
            run.schedule = schedule(*kind);
        } else {
            unknownKey(QStringLiteral("the run"), k);
        }
    }
    if (FScan.failed())
        return std::nullopt;
    // Only the schedule may be missing. The type needs no test of its own, since no record is read
    // without it.
    if (!hadRecord || !hadMade || !hadName) {
        refuse(QStringLiteral("it needs a type, a name, the time it was made and a record"));
        return std::nullopt;
    }
    return run;
}

// Checks the file in layers, so that the user gets the reason that matters most: first whether it
// is a job at all, then whether its version is known, and only then what its runs hold. The format
// and the version must therefore come in that order, ahead of the runs.
std::optional<TJob> Reader::job()
{
    if (FScan.peek() != '{') {
        // Fails without a sentence, so message() reports damage.
        FScan.fail();
        return std::nullopt;
    }
    TJob job;
    FScan.beginObject();
    QString k;
    bool hadFormat = false, hadVersion = false, hadRuns = false;
    while (FScan.more('}') && key(&k)) {
        if (k == u"format" && !hadFormat) {
            hadFormat = true;
            QString t;
            FScan.string(&t, 64);
            if (!FScan.failed() && t != QLatin1String(kJobFileFormat)) {
                // Set by hand and not through refuse(), which would mark the file as Refused
                // instead of Foreign.
                FProblem = TJobFileResult::Problem::Foreign;
                FMessage = QStringLiteral("%1 is not a Tagwright job").arg(FFile);
                FScan.fail();
            }
        } else if (!hadFormat) {
            // A job begins with its format, so any other key in first place marks the file as some
            // other program's JSON.
            FProblem = TJobFileResult::Problem::Foreign;
            FMessage = QStringLiteral("%1 is not a Tagwright job").arg(FFile);
            FScan.fail();
        } else if (k == u"version" && !hadVersion) {
            hadVersion = true;
            const char c = FScan.peek();
            const double v = (c >= '0' && c <= '9') ? FScan.number() : (FScan.fail(), 0.0);
            if (FScan.failed())
                break;
            // Tested before any run is read, so a later format is refused by its number and not by
            // the first key that this version does not know.
            if (v > kJobFileVersion || std::floor(v) != v || v < 1) {
                FProblem = TJobFileResult::Problem::FutureVersion;
                FMessage = QStringLiteral("%1 was written by a newer Tagwright (job format %2); this version reads format %3")
                               .arg(FFile, QString::number(v)).arg(kJobFileVersion);
                FScan.fail();
            }
        } else if (!hadVersion) {
            refuse(QStringLiteral("its version must come before its runs"));
        } else if (k == u"runs" && !hadRuns) {
            hadRuns = true;
            if (FScan.peek() != '[') {
                refuse(QStringLiteral("its runs must be a list"));
                break;
            }
            FScan.beginArray();
            while (FScan.more(']')) {
                if (qsizetype(job.runs.size()) >= kMaxJobRuns) {
                    refuse(QStringLiteral("it holds more than %1 runs").arg(kMaxJobRuns));
                    break;
                }
                // Places the sentences that come out of run(), counted from 1 as a user would. It
                // is cleared after the list, so that later faults speak of the file as a whole.
                FWhere = QStringLiteral("run %1").arg(job.runs.size() + 1);
                auto r = run();
                if (!r)
                    break;
                job.runs.push_back(std::move(*r));
            }
            FWhere.clear();
        } else {
            unknownKey(QStringLiteral("the job"), k);
        }
    }
    // Text left over after the closing brace counts as damage, even when the job itself read well.
    if (!FScan.failed() && !FScan.atEnd())
        FScan.fail();
    // An empty list is accepted; only a missing one is refused.
    if (!FScan.failed() && !hadRuns)
        refuse(QStringLiteral("it holds no list of runs"));
    if (FScan.failed())
        return std::nullopt;
    return job;
}

QString fileName(const QString& name)
{
    // The quotes are part of the name from here on, so the sentences that begin with it add none
    // of their own.
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

} // namespace

QString jobKindTitle(TJobKind kind)
{
    return QString::fromUtf16(kKinds[int(kind)].title);
}

QString firstText(const TJobRecord& record)
{
    return std::visit(
        [](const auto& rec) -> QString {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, TCableFlagsRun>) {
                // Only the first flag's PointA counts; when it is empty the result is empty too,
                // even if later flags have text.
                return rec.entries.empty() ? QString() : rec.entries.front().PointA;
            } else {
                // Gives the record with the field table one name for both cases, as a tie cable's
                // fields lie one level down in the run.
                const auto* r = [&] {
                    if constexpr (std::is_same_v<R, TTieCableRun>)
                        return &rec.rec;
                    else
                        return &rec;
                }();
                using Rec = std::decay_t<decltype(*r)>;
                // Goes through the fields in the table's order and returns the first text that is
                // not blank; fields that hold a choice are passed over.
                for (const auto& row : fieldRows<Rec>()) {
                    if (const auto* m = std::get_if<QString Rec::*>(&row.member); m && row.spec.kind != TFieldKind::Choice) {
                        // Of a longer text only the first line counts: if that is blank and "Rack
                        // 4" stands on the second, the search goes on with the next field. A list,
                        // below, is searched line by line instead.
                        const QString t = ((*r).**m).section(u'\n', 0, 0).trimmed();
                        if (!t.isEmpty())
                            return t;
                    }
                    if (const auto* m = std::get_if<QStringList Rec::*>(&row.member))
                        for (const QString& line : (*r).**m)
                            if (!line.trimmed().isEmpty())
                                return line.trimmed();
                }
                return QString();
            }
        },
        record);
}

QString defaultRunName(const TJobRecord& record)
{
    const QString title = jobKindTitle(TJobKind(record.index()));
    // The cut keeps the whole name within kMaxRunNameLength, which is also the longest name
    // Reader::run accepts. "ATN Shelf" has 9 characters and the space is one more, so
    // kMaxRunNameLength - 10 remain for the text.
    const QString first = firstText(record).left(kMaxRunNameLength - title.size() - 1);
    return first.isEmpty() ? title : title + u' ' + first;
}

TJobRun makeRun(TJobRecord record)
{
    TJobRun run;
    // Has to come before the record is moved into the run.
    run.name = defaultRunName(record);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The fraction of the second is dropped because the file keeps none; otherwise a run would no
    // longer equal itself after being saved and opened.
    run.made = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    run.record = std::move(record);
    return run;
}

QByteArray serializeJob(const TJob& job)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeJob(job, buffer);
    return bytes;
}

bool writeJob(const TJob& job, QIODevice& out)
{
    Writer w(&out);
    writeAll(w, job);
    return w.finish();
}

QString jobLimitProblem(const TJob& job)
{
    if (qsizetype(job.runs.size()) > kMaxJobRuns)
        return QStringLiteral("A job holds at most %1 runs; this one has %2").arg(kMaxJobRuns).arg(job.runs.size());
    // A writer without a device only counts the bytes, so an oversized job is turned down before
    // serializeJob builds it in memory.
    Writer counter(nullptr);
    writeAll(counter, job);
    counter.finish();
    if (counter.bytes() > kMaxJobBytes)
        return QStringLiteral("The job would take more than %1 MB").arg(kMaxJobBytes / (1024 * 1024));
    // The rest the reader bounds is read back, so the writer never needs its own copy.
    const TJobFileResult back = parseJobSyntax(serializeJob(job), QStringLiteral("The job"));
    // An empty result means that the job fits; otherwise the user gets the same sentence that
    // opening the file would give, with "The job" in place of the file's name.
    return back.ok() ? QString() : back.message;
}

TJobFileResult parseJobSyntax(const QByteArray& data, const QString& name)
{
    TJobFileResult result;
    const QString file = fileName(name);
    // Tested before any parsing; data of exactly kMaxJobBytes still passes, in line with
    // jobLimitProblem.
    if (data.size() > kMaxJobBytes) {
        result.problem = TJobFileResult::Problem::TooLarge;
        result.message = QStringLiteral("%1 is larger than a job may be (%2 MB)").arg(file).arg(kMaxJobBytes / (1024 * 1024));
        return result;
    }
    Reader reader(data, file);
    auto job = reader.job();
    if (!job) {
        result.problem = reader.problem();
        result.message = reader.message();
        return result;
    }
    result.job = std::move(job);
    return result;
}

} // namespace jobs
