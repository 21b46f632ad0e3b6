// --simple: one tape label a line of the list, as Simple Labels makes them.
#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"

#include "PreparedReport.h"
#include "ReportModel.h"
#include "TapeTextFit.h"

namespace cli {
namespace {

// Zero is allowed and means no added tape. The upper limit is the one that the sentence and the
// help text quote, too.
QString readMargin(const QString& value, Options& o)
{
    const std::optional<int> mm = wholeNumber(value);
    if (!mm || *mm < 0 || *mm > LabelLayout::kMaxSimpleLabelMargin)
        return QStringLiteral("The margin must be a whole number from 0 to %1 (mm), not %2.")
            .arg(LabelLayout::kMaxSimpleLabelMargin)
            .arg(quoted(value));
    o.marginMm = *mm;
    return {};
}

// The names must match exactly, so "QR" in capitals is refused. Without --code this is never
// called and o.code keeps its starting value.
QString readCode(const QString& value, Options& o)
{
    using LabelLayout::TCodeKind;
    if (value == QStringLiteral("qr"))
        o.code = TCodeKind::QR;
    else if (value == QStringLiteral("datamatrix"))
        o.code = TCodeKind::DataMatrix;
    else if (value == QStringLiteral("code128"))
        o.code = TCodeKind::Code128;
    else
        return QStringLiteral("The code must be qr, datamatrix or code128, not %1.").arg(quoted(value));
    return {};
}

// Turns the list into lines, fills the record that Simple Labels uses, checks medium and lines
// against it, and lays the labels out. Every refusal leaves its sentence in *error and returns
// null, so no part of a list is made when one line fails.
std::shared_ptr<const report::PreparedReport> simplePages(const Options& o, const Streams& s, QString* error)
{
    QString name;
    // Also sets the name of the source, which the sentences about the text and its lines need.
    const std::optional<QByteArray> bytes = readList(o, s, &name, error);
    if (!bytes)
        return nullptr;
    const std::optional<QStringList> lines = labelLines(*bytes, name, error);
    if (!lines)
        return nullptr;
    // The dialog's record, its Label Size the choice of the medium named: every medium of the
    // table is one.
    TRec_SimpleLabels rec;
    rec.Lines = *lines;
    // The record holds the medium as an index into the tapes and tubes, so the same medium has to
    // be found in that list. o.medium must be set by now, as it is read without a test.
    rec.PrintEnds = choiceIndex(TMediaChoice::TapesAndTubes, *o.medium);
    rec.TextMargin = o.marginMm;
    rec.Code = int(o.code);
    // Asks the record, not the options, which medium it stands for; null means that it stands for
    // none, and the sentence names what the user chose.
    const report::Medium* medium = LabelLayout::simpleLabelsMedium(rec);
    if (!medium) {
        *error = QStringLiteral("Simple labels are not made on %1.").arg(LabelLayout::mediumPhrase(*o.medium));
        return nullptr;
    }
    // The same limits as Simple Labels: nothing is made that could not be opened again.
    if (const auto found = LabelLayout::firstSimpleLineOverLimits(rec.Lines, *medium, rec.TextMargin,
                                                                  LabelLayout::simpleLabelsCode(rec))) {
        const QString line = QStringLiteral("Line %1 of %2").arg(found->line + 1).arg(inSentence(name));
        *error = LabelLayout::simpleLineMessage(line, *found) + u'.';
        return nullptr;
    }
    // Made only once every line has passed, from the same record that was checked.
    report::Report rep;
    LabelLayout::AddSimpleLabelsPages(rep, rec);
    return rep.Prepare();
}

} // namespace

// Describes --simple. No check is set, as the options do not depend on one another and the output
// may be left out.
Task simpleTask()
{
    Task t;
    t.flag = QStringLiteral("--simple");
    t.listName = QStringLiteral("label list");
    t.synopsis = QStringLiteral("--simple [--tape MEDIUM] [--margin MM] [--code KIND] [output] [FILE|-]");
    t.help = QStringLiteral("one tape label per line of FILE (standard input for - or no FILE),\n"
                            "exactly as Simple Labels makes them; tabs between cells become one blank");
    // Both readers write to fields of the options that simplePages copies into its record, so a
    // value not given keeps its default there.
    t.options = {
        {QStringLiteral("--margin"), QStringLiteral("MM"),
         QStringLiteral("blank tape added at each end, 0 to %1 mm (default 1)").arg(LabelLayout::kMaxSimpleLabelMargin),
         std::nullopt, std::nullopt, readMargin},
        {QStringLiteral("--code"), QStringLiteral("KIND"),
         QStringLiteral("a code of each line before its text: qr, datamatrix or code128; the\n"
                        "label grows by the code. A QR (Micro QR) holds up to 14 capitals and\n"
                        "digits on 9 mm tape (23 digits, 9 other characters), 21 on 12 mm (35\n"
                        "digits, 15 other); a Data Matrix 72 capitals and digits (55 mixed); a\n"
                        "Code 128 60 Latin-1 characters (118 digits)"),
         std::nullopt, std::nullopt, readCode},
    };
    // --tape has no row in this table; simplePages finds its medium in o.medium.
    t.alsoTakes = {QStringLiteral("--tape")};
    t.pages = simplePages;
    return t;
}

} // namespace cli
