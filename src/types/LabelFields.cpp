/*
 * Holds a table of rows for each label type, pairing a field's name, kind and limits with the
 * record member that keeps it, and turns typed texts into values by those rows. A caller picks a
 * row by the field enum's value, so row order and enum order must agree. The readers parse a text
 * by kind and the limit functions judge the number afterwards, so parsing well does not mean being
 * within limits. Label sizes come from two lists of media, built on first use and kept until the
 * program ends, because the rows, spans and pointers handed out refer into them.
 */
#include "LabelFields.h"

#include "Media.h"
#include "OutputLimits.h"
#include "QuotedText.h"

#include <QLocale>

#include <cmath>
#include <string>
#include <vector>

namespace {

using K = TFieldKind;

// A choice is kept as its index here, 0 to 3, so reordering the names changes what a kept record
// means.
constexpr const char16_t* kCodes[] = {u"None", u"QR", u"Data Matrix", u"Code 128"};
// TCableLabel::Ends is a QString, so the record keeps the text itself and not the index. Changing
// a spelling here leaves records that hold the old text without a match.
constexpr const char16_t* kEnds[] = {u"Both", u"Point A", u"Point B"};
constexpr const char16_t* kBlockTypes[] = {u"Krone", u"Krone (NC)", u"Quante", u"Quante (NC)"};
// The indexes do not carry over from the list above: 1 is Quante here but Krone (NC) there.
constexpr const char16_t* kTieBlockTypes[] = {u"Krone", u"Quante"};
// Each text equals its index, so the index kept in PortsCountFrom is also the number the ports
// count from.
constexpr const char16_t* kCountFrom[] = {u"0", u"1"};

constexpr double kMaxPorts = 96;   // what one patch panel strip carries
constexpr double kMaxGapMm = 50;   // a patch panel's group gap, lead and tail
// The largest 32-bit signed integer. As a field's maximum it also means "no upper limit worth
// naming": fieldLimitSentence then states only the lower one.
constexpr double kMaxWhole = 2147483647;
constexpr double kRunLines = double(report::limits::kMaxRunPages);

template <class Rec>
using Row = TField<Rec>;

// The choices point into the strings of names, so a copied list would still point into the list it
// was copied from. Moving one is fine, since a moved vector keeps its elements where they are.
struct MediaList {
    std::vector<const report::Medium*> media;
    std::vector<std::u16string> names;        // as mediumText writes them: "9 mm", "5.8 mm heat-shrink 2:1 tube"
    std::vector<const char16_t*> choices;   // into names, for the field's choices
};

// The order made here is the index that records keep: 9 mm is 0, 12 mm is 1, the other tapes
// follow in table order, then the tubes if asked for. A new medium in the middle of the table
// therefore shifts the indexes after it.
MediaList makeMediaList(bool tubes)
{
    MediaList list;
    const report::Medium* nine = report::tapeOfWidth(report::Mm(9));
    const report::Medium* twelve = report::tapeOfWidth(report::Mm(12));
    list.media = {nine, twelve};
    // The two leading tapes are left out by address, not by width, so that they are not listed
    // twice.
    for (const report::Medium& m : report::media())
        if (!m.tube() && &m != nine && &m != twelve)
            list.media.push_back(&m);
    if (tubes)
        for (const report::Medium& m : report::media())
            if (m.tube())
                list.media.push_back(&m);
    // The names must be complete before a pointer is taken: a growing vector moves its strings,
    // and a short string keeps its characters inside itself, so earlier pointers would dangle.
    for (const report::Medium* m : list.media)
        list.names.push_back(report::mediumText(*m).toStdU16String());
    for (const std::u16string& name : list.names)
        list.choices.push_back(name.c_str());
    return list;
}

// Each list is made once and handed out by reference, so the pointers and spans taken from it stay
// valid for the rest of the run.
const MediaList& mediaList(TMediaChoice which)
{
    static const MediaList tapes = makeMediaList(false);
    static const MediaList all = makeMediaList(true);
    return which == TMediaChoice::Tapes ? tapes : all;
}

// The limits are those of the index, from 0 to one less than the number of media. The wrap and
// panel records keep that index in a std::uint8_t, so a list may hold at most 256 entries.
TFieldSpec labelSizeSpec(TMediaChoice which)
{
    // Must be a reference: the spec keeps only a span, which would outlive a local copy.
    const auto& choices = mediaList(which).choices;
    return {u"Label Size", K::Choice, 0, double(choices.size() - 1), nullptr, nullptr, choices};
}

// Built on first use: the media choices come from the table of media.
std::span<const Row<TRec_SimpleLabels>> simpleLabelsRows()
{
    static const Row<TRec_SimpleLabels> rows[] = {
        {{u"Labels", K::Lines, 0, kRunLines}, &TRec_SimpleLabels::Lines},
        {labelSizeSpec(TMediaChoice::TapesAndTubes), &TRec_SimpleLabels::PrintEnds},
        {{u"Text Margin", K::Whole, 0, kMaxTextMarginMm, u"mm"}, &TRec_SimpleLabels::TextMargin},
        {{u"Code", K::Choice, 0, 3, nullptr, nullptr, kCodes}, &TRec_SimpleLabels::Code},
    };
    return rows;
}

std::span<const Row<TRec_CableWrap>> cableWrapRows()
{
    static const Row<TRec_CableWrap> rows[] = {
        {{u"Texts", K::Lines, 1, kRunLines}, &TRec_CableWrap::Texts},
        {{u"Cable diameter", K::Mm, 2, 40, u"mm"}, &TRec_CableWrap::Diameter},
        {{u"Overlap", K::Mm, 0, 20, u"mm"}, &TRec_CableWrap::Overlap},
        {labelSizeSpec(TMediaChoice::TapesAndTubes), &TRec_CableWrap::Tape},
    };
    return rows;
}

// Count and Port Texts share the bound of 96, so a strip carries no more ports typed than
// numbered. Step may be negative for a series that counts down. First has a minimum of 0 and so
// may be empty.
std::span<const Row<TRec_PatchPanel>> patchPanelRows()
{
    static const Row<TRec_PatchPanel> rows[] = {
        {{u"First", K::Text, 0}, &TRec_PatchPanel::First},
        {{u"Count", K::Whole, 1, kMaxPorts}, &TRec_PatchPanel::Count},
        {{u"Step", K::Whole, -kMaxWhole, kMaxWhole}, &TRec_PatchPanel::Step},
        {{u"Port Texts", K::Lines, 1, kMaxPorts}, &TRec_PatchPanel::PortTexts},
        {{u"Pitch", K::Mm, 5, 50, u"mm"}, &TRec_PatchPanel::Pitch},
        {{u"Group", K::Whole, 0, 48, u"ports", u"none"}, &TRec_PatchPanel::Group},
        {{u"Group gap", K::Mm, 0, kMaxGapMm, u"mm"}, &TRec_PatchPanel::GroupGap},
        {{u"Lead", K::Mm, 0, kMaxGapMm, u"mm"}, &TRec_PatchPanel::Lead},
        {{u"Tail", K::Mm, 0, kMaxGapMm, u"mm"}, &TRec_PatchPanel::Tail},
        {labelSizeSpec(TMediaChoice::Tapes), &TRec_PatchPanel::Tape},
        {{u"Numbered", K::Flag}, &TRec_PatchPanel::Numbered},
    };
    return rows;
}

// The diameter and margin are whole mm; a negative margin may shorten a flag, which the
// check judges against the diameter.
const Row<TCableLabel> kCableLabel[] = {
    {{u"Point A", K::Text, 1}, &TCableLabel::PointA},
    {{u"Point B", K::Text, 1}, &TCableLabel::PointB},
    {{u"Print Ends", K::Choice, 0, 2, nullptr, nullptr, kEnds}, &TCableLabel::Ends},
    {{u"Cable diameter", K::Whole, 1, kMaxWhole}, &TCableLabel::Diameter},
    {{u"Text margin", K::Whole, -kMaxWhole, kMaxWhole}, &TCableLabel::Margin},
    {{u"Print Both Sides", K::Flag}, &TCableLabel::Sides},
};

// Rows follow TE1Field, not the order of the record's members: TE1Field::Card is 3, so "First Card
// No" must be the fourth row.
const Row<TRec_E1sGeneral> kE1[] = {
    {{u"System Name", K::Text, 1}, &TRec_E1sGeneral::SysName},
    {{u"System Position", K::Text, 1}, &TRec_E1sGeneral::SysPos},
    {{u"Number of Ports", K::Whole, 0, kMaxWhole}, &TRec_E1sGeneral::TotalPorts},
    {{u"First Card No", K::Whole, 0, kMaxWhole}, &TRec_E1sGeneral::Card},
    {{u"First RXI Position", K::Whole, 0, kMaxWhole}, &TRec_E1sGeneral::FirstRxiPos},
    {{u"First TXO Position", K::Whole, 0, kMaxWhole}, &TRec_E1sGeneral::FirstTxoPos},
    {{u"Ports per Card", K::Whole, 0, kMaxWhole}, &TRec_E1sGeneral::PortsPerCard},
    {{u"Ports Count From", K::Choice, 0, 1, nullptr, nullptr, kCountFrom}, &TRec_E1sGeneral::PortsCountFrom},
    {{u"Block Type", K::Choice, 0, 3, nullptr, nullptr, kBlockTypes}, &TRec_E1sGeneral::BlockType},
};

// First Tie has limits and a name but no member, so setFieldText answers that it is not kept in
// the record. The row must stay, or Block Type would no longer sit at its enum's index.
const Row<TRec_TieCable> kTieCable[] = {
    {{u"Rack A", K::Text, 1}, &TRec_TieCable::RackA},
    {{u"Rack B", K::Text, 1}, &TRec_TieCable::RackB},
    {{u"Cable name", K::Text, 1}, &TRec_TieCable::CableName},
    {{u"Number of ties", K::Whole, 1, kMaxWhole}, &TRec_TieCable::NumTies},
    {{u"Position Side A", K::Whole, 0, kMaxWhole}, &TRec_TieCable::PosA},
    {{u"Position Side B", K::Whole, 0, kMaxWhole}, &TRec_TieCable::PosB},
    {{u"First Tie", K::Whole, 0, kMaxWhole}, {}},
    {{u"Block Type", K::Choice, 0, 1, nullptr, nullptr, kTieBlockTypes}, &TRec_TieCable::BlockType},
};

const Row<TRec_MartisSubs> kMartisSubs[] = {
    {{u"Node", K::Text, 1}, &TRec_MartisSubs::Node},
    {{u"MDF position", K::Text, 1}, &TRec_MartisSubs::MdfPos},
    {{u"Number of ties", K::Whole, 0, kMaxWhole}, &TRec_MartisSubs::NumTies},
    {{u"T&P Position", K::Whole, 0, kMaxWhole}, &TRec_MartisSubs::TpPos},
    {{u"Start Tie No", K::Whole, 0, kMaxWhole}, &TRec_MartisSubs::StartTie},
    {{u"Block Type", K::Choice, 0, 1, nullptr, nullptr, kTieBlockTypes}, &TRec_MartisSubs::BlockType},
};

// The distance is kept in ten-thousandths of a km: its dialog reads it as such, not as a
// plain number.
const Row<TRec_3MDrawer> kFiberDrawer[] = {
    {{u"Cable Info", K::Flag}, &TRec_3MDrawer::CableInfo},
    {{u"Stac A", K::Text, 1}, &TRec_3MDrawer::StacA},
    {{u"Stac B", K::Text, 1}, &TRec_3MDrawer::StacB},
    {{u"Fibers", K::Whole, 1, kMaxWhole}, &TRec_3MDrawer::Fibers},
    {{u"Remote STAC", K::Text, 1}, &TRec_3MDrawer::RemStac},
    {{u"Start fiber", K::Whole, 1, kMaxWhole}, &TRec_3MDrawer::RemStartFib},
    {{u"Fibers", K::Whole, 1, kMaxWhole}, &TRec_3MDrawer::RemFibers},
    {{u"Distance", K::Text}, {}},
    {{u"Drawer No", K::Whole, 1, kMaxWhole}, &TRec_3MDrawer::DrawerNo},
    {{u"Route", K::Text}, &TRec_3MDrawer::Route},
    {{u"Cable ID", K::Whole, 0, kMaxWhole}, &TRec_3MDrawer::CableID},
    {{u"End Point Info", K::Flag}, &TRec_3MDrawer::EndPointInfo},
    {{u"Drawer Info", K::Flag}, &TRec_3MDrawer::DrawerInfo},
};

// The smallest 32-bit integer, -2147483648, which a double holds exactly. A field ranging from
// here to kMaxWhole takes whatever readFieldNumber accepts as a whole number.
constexpr double kMinWhole = -kMaxWhole - 1;

constexpr const char16_t* kFaces[] = {u"0", u"1", u"2", u"3", u"4"};
// The index is cast to TRoute when a record is set, so ROUTE-A must stay at 0 (rA) and ROUTE-B at
// 1 (rB).
constexpr const char16_t* kRoutes[] = {u"ROUTE-A", u"ROUTE-B"};
constexpr const char16_t* kFirstPorts[] = {u"TXO to first port", u"RXI to first port", u"To System"};

const Row<TRec_IFC> kIfc[] = {
    {{u"Rack A", K::Text, 1}, &TRec_IFC::RackA},
    {{u"Shelf A", K::Whole, kMinWhole, kMaxWhole}, &TRec_IFC::ShelfA},
    {{u"Face Plate A", K::Choice, 0, 4, nullptr, nullptr, kFaces}, &TRec_IFC::FaceA},
    {{u"TF No", K::Whole, kMinWhole, kMaxWhole}, &TRec_IFC::TFNo},
    {{u"Route", K::Choice, 0, 1, nullptr, nullptr, kRoutes}, &TRec_IFC::Route},
    {{u"Fibers", K::Whole, 1, kMaxWhole}, &TRec_IFC::Fibers},
    {{u"Face Plate B", K::Choice, 0, 4, nullptr, nullptr, kFaces}, &TRec_IFC::FaceB},
    {{u"Shelf B", K::Whole, kMinWhole, kMaxWhole}, &TRec_IFC::ShelfB},
    {{u"Rack B", K::Text, 1}, &TRec_IFC::RackB},
};

// The sides and the equipment type need a value only where their labels are made.
const Row<TRec_Tails> kTails[] = {
    {{u"Traffic name", K::Text, 1}, &TRec_Tails::Traffic},
    {{u"Circuit name", K::Text}, &TRec_Tails::Circuit},
    {{u"System side", K::Text, 1}, &TRec_Tails::SysSys},
    {{u"Remote side", K::Text, 1}, &TRec_Tails::SysRem},
    {{u"First Port", K::Choice, 0, 2, nullptr, nullptr, kFirstPorts}, &TRec_Tails::FirstPort},
    {{u"3M side", K::Text, 1}, &TRec_Tails::Sys3M},
    {{u"Remote side", K::Text, 1}, &TRec_Tails::Rem3M},
    {{u"Swapped", K::Flag}, &TRec_Tails::Swapped},
    {{u"Equip type", K::Text, 1}, &TRec_Tails::EquipType},
    {{u"System Tails", K::Flag}, &TRec_Tails::SystemTails},
    {{u"3M Labels", K::Flag}, &TRec_Tails::Labels3M},
    {{u"Drawer Labels", K::Flag}, &TRec_Tails::DrawerLabels},
};

const Row<TRec_ATN> kAtn[] = {
    {{u"Shelf", K::Whole, kMinWhole, kMaxWhole}, &TRec_ATN::Shelf},
    {{u"Node ID", K::Text, 1}, &TRec_ATN::NodeID},
    {{u"Node IP", K::Text, 1}, &TRec_ATN::NodeIP},
};

const Row<TRec_NG> kNg[] = {
    {{u"Shelf", K::Whole, kMinWhole, kMaxWhole}, &TRec_NG::Shelf},
    {{u"Node ID", K::Text, 1}, &TRec_NG::NodeID},
    {{u"Node IP", K::Text, 1}, &TRec_NG::NodeIP},
    {{u"Management IP", K::Text, 1}, &TRec_NG::ManIP},
    {{u"Management IP Mask", K::Text, 1}, &TRec_NG::Mask},
};

// The last three texts have no minimum and may be left empty, unlike the node's ID and IP.
const Row<TRec_SASD> kSasd[] = {
    {{u"Shelf", K::Whole, kMinWhole, kMaxWhole}, &TRec_SASD::Shelf},
    {{u"Node ID", K::Text, 1}, &TRec_SASD::NodeID},
    {{u"Node IP", K::Text, 1}, &TRec_SASD::NodeIP},
    {{u"VLAN", K::Whole, 1, kMaxWhole}, &TRec_SASD::VLAN},
    {{u"Circuit No", K::Text}, &TRec_SASD::Circuit},
    {{u"Serial No", K::Text}, &TRec_SASD::Serial},
    {{u"Faults No", K::Text}, &TRec_SASD::Faults},
};

QString number(double value)
{
    return QString::number(value);
}

// Blanks and case do not tell two choices apart: "12mm" is "12 mm".
QString choiceKey(QStringView text)
{
    QString key;
    for (QChar c : text)
        if (!c.isSpace())
            key += c.toCaseFolded();
    return key;
}

} // namespace

// Defines rows() for one field enum, matching the declaration that TW_FIELD_TABLE made in the
// header. The table must outlive the span: the arrays are at namespace scope or static in their
// functions.
#define TW_FIELD_ROWS(FieldEnum, Rec, table)                                                                           \
    std::span<const TField<Rec>> TFieldTable<FieldEnum>::rows() { return table; }

TW_FIELD_ROWS(TSimpleLabelsField, TRec_SimpleLabels, simpleLabelsRows())
TW_FIELD_ROWS(TWrapField, TRec_CableWrap, cableWrapRows())
TW_FIELD_ROWS(TPanelField, TRec_PatchPanel, patchPanelRows())
TW_FIELD_ROWS(TCableField, TCableLabel, kCableLabel)
TW_FIELD_ROWS(TE1Field, TRec_E1sGeneral, kE1)
TW_FIELD_ROWS(TTieCableField, TRec_TieCable, kTieCable)
TW_FIELD_ROWS(TMartisSubsField, TRec_MartisSubs, kMartisSubs)
TW_FIELD_ROWS(TFiberDrawerField, TRec_3MDrawer, kFiberDrawer)

TW_FIELD_ROWS(TIfcField, TRec_IFC, kIfc)
TW_FIELD_ROWS(TTailsField, TRec_Tails, kTails)
TW_FIELD_ROWS(TAtnField, TRec_ATN, kAtn)
TW_FIELD_ROWS(TNgField, TRec_NG, kNg)
TW_FIELD_ROWS(TSasdField, TRec_SASD, kSasd)

#undef TW_FIELD_ROWS

std::span<const report::Medium* const> choiceMedia(TMediaChoice which)
{
    return mediaList(which).media;
}

// An index below 0 or past the end gives nullptr, so a record's index can be passed unchecked but
// the result must be tested. With either list, 1 gives the 12 mm tape.
const report::Medium* choiceMedium(TMediaChoice which, int index)
{
    const auto media = choiceMedia(which);
    return index >= 0 && std::size_t(index) < media.size() ? media[std::size_t(index)] : nullptr;
}

// Looks for the same object, not an equal one: a copy of a medium gives -1.
int choiceIndex(TMediaChoice which, const report::Medium& medium)
{
    const auto media = choiceMedia(which);
    for (std::size_t i = 0; i < media.size(); ++i)
        if (media[i] == &medium)
            return int(i);
    return -1;
}

QString fieldLimitSentence(const TFieldSpec& spec)
{
    const QString name = spec.label();
    if (spec.kind == K::Text || spec.kind == K::Lines)
        return QStringLiteral("%1 needs a value").arg(name);
    // The word for 0 is put beside the lower limit, so it is shown only when that limit is 0.
    const QString zero = spec.zero && spec.min == 0 ? QStringLiteral(" (%1)").arg(QString::fromUtf16(spec.zero))
                                                    : QString();
    const QString unit = spec.unit ? u' ' + QString::fromUtf16(spec.unit) : QString();
    // For whole numbers the lower limit itself is allowed, so the sentence names the number below
    // it: a minimum of 1 reads "must be more than 0".
    if (spec.max == kNoLimit || spec.max >= kMaxWhole)
        return QStringLiteral("%1 must be more than %2").arg(name, number(spec.kind == K::Whole ? spec.min - 1 : spec.min));
    return QStringLiteral("%1 must be from %2%3 to %4%5").arg(name, number(spec.min), zero, number(spec.max), unit);
}

// "ports PER card" and "PortsPerCard" both name the field "Ports per Card".
bool sameFieldName(const TFieldSpec& spec, const QString& name)
{
    return choiceKey(QStringView(spec.name)) == choiceKey(name);
}

bool fieldWithinLimits(const TFieldSpec& spec, double value)
{
    return value >= spec.min && value <= spec.max;
}

// Gives the number without judging the field's limits; fieldWithinLimits does that. Every kind but
// Whole is read as millimetres. A caller that needs no sentence may pass a null error.
std::optional<double> readFieldNumber(const TFieldSpec& spec, const QString& text, QString* error)
{
    // The same in every locale: a decimal point, no grouping.
    const QLocale c = QLocale::c();
    bool ok = false;
    const QString t = text.trimmed();
    if (spec.kind == K::Whole) {
        // Parsed in 64 bits first, so that 2147483648 is read and then refused by the range test
        // instead of wrapping when a record's 32-bit member is set.
        const qlonglong value = c.toLongLong(t, &ok);
        if (ok && value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
            return double(value);
        if (error)
            *error = QStringLiteral("%1 is not a whole number").arg(report::quotedText(text));
        return std::nullopt;
    }
    const double value = c.toDouble(t, &ok);
    // The parser can accept words such as "inf" and "nan", which are no lengths, so the result
    // must also be finite.
    if (ok && std::isfinite(value))
        return value;
    if (error)
        *error = QStringLiteral("%1 is not a number of millimetres").arg(report::quotedText(text));
    return std::nullopt;
}

// Returns the position in the choices, which is what records with a numeric member keep. "code128"
// has the same key as "Code 128" and gives 3 in the list of codes.
std::optional<int> readFieldChoice(const TFieldSpec& spec, const QString& text, QString* error)
{
    const QString key = choiceKey(text);
    for (std::size_t i = 0; i < spec.choices.size(); ++i)
        if (choiceKey(QStringView(spec.choices[i])) == key)
            return int(i);
    // The sentence lists the choices as they are spelled in the table, not as the keys they are
    // compared by.
    if (error) {
        QStringList names;
        for (const char16_t* c : spec.choices)
            names << QString::fromUtf16(c);
        *error = QStringLiteral("%1 is none of %2").arg(report::quotedText(text), names.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

std::optional<bool> readFieldFlag(const QString& text, QString* error)
{
    // Taking the same key as for choices lets " YES " and "X" count as yes.
    const QString key = choiceKey(text);
    for (const char16_t* yes : {u"yes", u"true", u"1", u"x"})
        if (key == QStringView(yes))
            return true;
    for (const char16_t* no : {u"no", u"false", u"0", u""})
        if (key == QStringView(no))
            return false;
    if (error)
        *error = QStringLiteral("%1 is neither yes nor no").arg(report::quotedText(text));
    return std::nullopt;
}
