#pragma once

#include "CableLabel.h"
#include "Labels.Types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <variant>

// Each label type's fields in one table: the name the dialog and its sentences give a field,
// what kind of value it holds and within which limits. The checks read their limits and
// names here, so whoever fills a record (a dialog, a row of a schedule, a job file) fills
// and checks it as the dialog does and names the field the same way. The tables sit beside
// the records because every filler reads them, and none of those needs the layout.

enum class TFieldKind {
    Text,     // one text; `min` 1 when it needs a value
    Lines,    // one item a line; from `min` to `max` lines
    Whole,    // a whole number from `min` to `max`
    Mm,       // millimetres, a decimal point, from `min` to `max`
    Choice,   // one of `choices`
    Flag,     // yes or no
};

inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct TFieldSpec {
    const char16_t* name = u"";
    TFieldKind kind = TFieldKind::Text;
    double min = 0;
    double max = kNoLimit;
    const char16_t* unit = nullptr;   // after the range in a sentence ("ports")
    const char16_t* zero = nullptr;   // what 0 stands for ("none")
    std::span<const char16_t* const> choices{};

    QString label() const { return QString::fromUtf16(name); }
};

// The field's sentence when a value is out of its limits, as the dialogs say it: "Pitch must
// be from 5 to 50 mm", "Group must be from 0 (none) to 48 ports", "Fibers must be more than 0",
// "Rack A needs a value".
QString fieldLimitSentence(const TFieldSpec& spec);
// Whether a number lies within the field's limits (NaN never does).
bool fieldWithinLimits(const TFieldSpec& spec, double value);

// Whether a column name names the field: case and blanks do not count.
bool sameFieldName(const TFieldSpec& spec, const QString& name);

// Why a record cannot be made: the field the user mends, the sentence, and where the record
// holds several items (lines, ports, rows) the one the sentence names, from 0. A sentence may
// be empty where the user chose not to go on and is only sent back to the field.
template <class Field>
struct TRefusal {
    TRefusal() = default;
    TRefusal(Field f, QString sentence, std::optional<qsizetype> at = std::nullopt)
        : field(f), message(std::move(sentence)), item(at)
    {
    }

    Field field{};
    QString message;
    std::optional<qsizetype> item;
};

// Where a field is kept in its record.
template <class Rec>
using TFieldMember = std::variant<std::monostate, QString Rec::*, QStringList Rec::*, std::int32_t Rec::*,
                                  std::int64_t Rec::*, double Rec::*, std::uint8_t Rec::*, bool Rec::*,
                                  TRoute Rec::*>;

template <class Rec>
struct TField {
    TFieldSpec spec;
    TFieldMember<Rec> member{};
};

// A text typed or read for a field, turned into its kind: the number, the choice's index, the
// flag. The sentence says what the text is not ("\"12,5 mm\" is not a number of millimetres").
std::optional<double> readFieldNumber(const TFieldSpec& spec, const QString& text, QString* error);
std::optional<int> readFieldChoice(const TFieldSpec& spec, const QString& text, QString* error);
std::optional<bool> readFieldFlag(const QString& text, QString* error);

// Sets one field of a record from a text as the dialog's control would take it; limits are
// the check's to judge. Empty when set, else the sentence.
template <class Rec>
[[nodiscard]] QString setFieldText(Rec& rec, const TField<Rec>& field, const QString& text)
{
    QString error;
    const TFieldSpec& spec = field.spec;
    const auto number = [&]() -> std::optional<double> {
        if (spec.kind == TFieldKind::Choice) {
            const auto index = readFieldChoice(spec, text, &error);
            return index ? std::optional<double>(*index) : std::nullopt;
        }
        if (spec.kind == TFieldKind::Flag) {
            const auto flag = readFieldFlag(text, &error);
            return flag ? std::optional<double>(*flag ? 1 : 0) : std::nullopt;
        }
        return readFieldNumber(spec, text, &error);
    };
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) {
                error = QStringLiteral("%1 is not kept in the record").arg(spec.label());
            } else if constexpr (std::is_same_v<M, QString Rec::*>) {
                if (spec.kind == TFieldKind::Choice) {
                    if (const auto index = readFieldChoice(spec, text, &error))
                        rec.*member = QString::fromUtf16(spec.choices[*index]);
                } else {
                    rec.*member = text;
                }
            } else if constexpr (std::is_same_v<M, QStringList Rec::*>) {
                rec.*member = text.split(u'\n');
            } else if constexpr (std::is_same_v<M, bool Rec::*>) {
                if (const auto flag = readFieldFlag(text, &error))
                    rec.*member = *flag;
            } else {
                using V = std::remove_reference_t<decltype(rec.*member)>;
                if (const auto value = number())
                    rec.*member = static_cast<V>(*value);
            }
        },
        field.member);
    return error;
}

// The tables, one row a field in the order of the family's field enum.
template <class Field>
struct TFieldTable;

template <class Field>
const auto& fieldOf(Field field)
{
    return TFieldTable<Field>::rows()[std::size_t(field)];
}
template <class Field>
const TFieldSpec& fieldSpec(Field field)
{
    return fieldOf(field).spec;
}

// The field a column of that name fills, as the dialog labels it (case and blanks aside);
// the first of two that share a name (the 3M drawer's two "Fibers").
template <class Field>
std::optional<Field> fieldNamed(const QString& name)
{
    const auto rows = TFieldTable<Field>::rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (sameFieldName(rows[i].spec, name))
            return Field(i);
    return std::nullopt;
}

#define TW_FIELD_TABLE(FieldEnum, Rec)                                                                                 \
    template <>                                                                                                        \
    struct TFieldTable<FieldEnum> {                                                                                    \
        using Record = Rec;                                                                                            \
        static std::span<const TField<Rec>> rows();                                                                    \
    };

namespace report { struct Medium; }

// The media a label type's "Label Size" lists, by the index its record keeps: 9 and 12 mm tape
// first (0 and 1, what records held before other media were offered), then the rest of the
// table of media in its order; tubes after every tape, so that a tape keeps its index in both.
enum class TMediaChoice { Tapes, TapesAndTubes };
std::span<const report::Medium* const> choiceMedia(TMediaChoice which);
// The medium at a record's index; nullptr past the list.
const report::Medium* choiceMedium(TMediaChoice which, int index);
// The index a record keeps for a medium; -1 when the list does not hold it.
int choiceIndex(TMediaChoice which, const report::Medium& medium);

// The most blank tape, in mm, a Simple Labels run may ask for at each end of a label; the
// command line and the dialog's control take it from here.
inline constexpr int kMaxTextMarginMm = 50;

// Simple Labels: the list of labels, the medium, the blank tape at each end, the code.
enum class TSimpleLabelsField { Lines, Tape, Margin, Code };
TW_FIELD_TABLE(TSimpleLabelsField, TRec_SimpleLabels)

// Cable Wrap: the wraps' texts, the cable, the overlap, the tape.
enum class TWrapField { Texts, Diameter, Overlap, Tape };
TW_FIELD_TABLE(TWrapField, TRec_CableWrap)

// Patch Panel: the numbered series or the typed ports, then the strip's geometry.
enum class TPanelField { First, Count, Step, Ports, Pitch, Group, GroupGap, Lead, Tail, Tape, Numbered };
TW_FIELD_TABLE(TPanelField, TRec_PatchPanel)

// Cable Flags: one cable, its two ends.
enum class TCableField { PointA, PointB, Ends, Diameter, Margin, Sides };
TW_FIELD_TABLE(TCableField, TCableLabel)

// The block runs on A4 sheets.
enum class TE1Field { SysName, SysPos, TotalPorts, Card, FirstRxiPos, FirstTxoPos, PortsPerCard, PortsCountFrom, BlockType };
TW_FIELD_TABLE(TE1Field, TRec_E1sGeneral)
// The first tie is typed for each run and kept in no record.
enum class TTieCableField { RackA, RackB, CableName, NumTies, PosA, PosB, FirstTie, BlockType };
TW_FIELD_TABLE(TTieCableField, TRec_TieCable)
enum class TMartisSubsField { Node, MdfPos, NumTies, TpPos, StartTie, BlockType };
TW_FIELD_TABLE(TMartisSubsField, TRec_MartisSubs)

// The 3M drawer's three labels.
enum class TFiberDrawerField {
    CableInfo, StacA, StacB, Fibers, RemStac, RemStartFib, RemFibers, Distance, DrawerNo,
    Route, CableID, EndPointInfo, DrawerInfo
};
TW_FIELD_TABLE(TFiberDrawerField, TRec_3MDrawer)

// The IFC cable's six labels; the fibre count is typed freely, so the check judges its text.
enum class TIfcField { RackA, ShelfA, FaceA, TFNo, Route, Fibers, FaceB, ShelfB, RackB };
TW_FIELD_TABLE(TIfcField, TRec_IFC)
// The patch tails: which labels, their texts, and how the ports run. Both remote sides are
// "Remote side", as the dialog's sentences name them.
enum class TTailsField {
    Traffic, Circuit, SysSys, SysRem, FirstPort, Sys3M, Rem3M, Swapped, EquipType, SystemTails, Labels3M, DrawerLabels
};
TW_FIELD_TABLE(TTailsField, TRec_Tails)

// The shelf labels of network nodes.
enum class TAtnField { Shelf, NodeID, NodeIP };
TW_FIELD_TABLE(TAtnField, TRec_ATN)
enum class TNgField { Shelf, NodeID, NodeIP, ManIP, Mask };
TW_FIELD_TABLE(TNgField, TRec_NG)
enum class TSasdField { Shelf, NodeID, NodeIP, VLAN, Circuit, Serial, Faults };
TW_FIELD_TABLE(TSasdField, TRec_SASD)

#undef TW_FIELD_TABLE

// The field that keeps a text of the record; none when the table has no such field.
template <class Field, class Rec>
std::optional<Field> fieldKeeping(QString Rec::*member)
{
    const auto rows = TFieldTable<Field>::rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const auto* m = std::get_if<QString Rec::*>(&rows[i].member); m && *m == member)
            return Field(i);
    return std::nullopt;
}
