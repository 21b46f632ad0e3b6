// A record filled field by field from texts, as a row of a schedule fills it (the column
// named as the dialog names the field), is refused by the dialog's check with the dialog's
// sentence, or makes the pages the dialog makes.
#include "BlockPages.h"
#include "CableFlagPages.h"
#include "CableWrapPages.h"
#include "FiberIfcPages.h"
#include "LabelFields.h"
#include "PatchPanelPages.h"
#include "PreparedReport.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"

#include <QtTest>

#include <functional>

namespace {

using Cells = QList<std::pair<QString, QString>>;

// "3 pages", or the refused field's name and the sentence ("Pitch: Pitch must be ...").
template <class Field, class Check, class Add>
QString fillAndMake(typename TFieldTable<Field>::Record rec, const Cells& cells, Check check, Add add)
{
    // The first bad cell ends the run, so the check below sees a record only when every text has
    // been converted. Cells are written in their given order over what the record already holds;
    // fields without a cell keep the value the caller passed in.
    for (const auto& [column, text] : cells) {
        // The lookup ignores case: "lead", "Cable Diameter" and "Cable diameter" all find their
        // field.
        const std::optional<Field> field = fieldNamed<Field>(column);
        if (!field)
            return QStringLiteral("no field %1").arg(column);
        // A text that cannot be converted is reported under the column as the row spells it, and
        // its value never reaches the check.
        if (const QString error = setFieldText(rec, fieldOf(*field), text); !error.isEmpty())
            return column + QStringLiteral(": ") + error;
    }
    // A refusal by the check carries a field instead of a column, so it is reported under the
    // field's own label. That is why the cell "Group Gap" with 51 gives "Group gap: ...", with a
    // small g.
    if (const auto refused = check(rec))
        return fieldSpec(refused->field).label() + QStringLiteral(": ") + refused->message;
    // Pages are added only for a record the check has accepted, and counted after Prepare(), so
    // the number is that of the prepared report.
    report::Report report;
    add(report, rec);
    return QStringLiteral("%1 pages").arg(report.Prepare()->pages.size());
}

// Numbering is switched off before the cells are applied, so a row can give its ports as texts. A
// row can still switch it on, as the cells "Numbered" = "yes" and "Count" = "97" do.
QString panel(const Cells& cells)
{
    TRec_PatchPanel rec;
    rec.Numbered = false;
    return fillAndMake<TPanelField>(rec, cells, CheckPatchPanel, AddPatchPanelPages);
}

QString wrap(const Cells& cells)
{
    return fillAndMake<TWrapField>(TRec_CableWrap{}, cells, CheckCableWrap, AddCableWrapPages);
}

QString simple(const Cells& cells)
{
    return fillAndMake<TSimpleLabelsField>(TRec_SimpleLabels{}, cells, LabelLayout::CheckSimpleLabels,
                                           LabelLayout::AddSimpleLabelsPages);
}

// The lambda gives fillAndMake a callable that takes just the report and the record.
QString flag(const Cells& cells)
{
    return fillAndMake<TCableField>(TCableLabel{}, cells, CheckCableLabel,
                                    [](report::Report& r, const TCableLabel& e) { AddCableLabelPages(r, e); });
}

QString e1(const Cells& cells)
{
    return fillAndMake<TE1Field>(TRec_E1sGeneral{}, cells, CheckE1, AddE1Pages);
}

QString martis(const Cells& cells)
{
    return fillAndMake<TMartisSubsField>(TRec_MartisSubs{}, cells, CheckMartisSubs, AddMartisSubsPages);
}

// The check takes the number of fibres as text beside the record. Here that text is made from the
// record itself, so the two cannot disagree: a cell "0" is stored as a number and handed on as
// "0".
QString ifc(const Cells& cells)
{
    return fillAndMake<TIfcField>(
        TRec_IFC{}, cells, [](const TRec_IFC& r) { return CheckFiberIfc(r, QString::number(r.Fibers)); },
        AddFiberIfcPages);
}

QString ng(const Cells& cells)
{
    return fillAndMake<TNgField>(TRec_NG{}, cells, [](const TRec_NG& r) { return CheckShelf(r); },
                                 [](report::Report& rep, const TRec_NG& r) { AddShelfPages(rep, r); });
}

} // namespace

// Each row runs the whole path from texts to pages while the table is built; the test function
// then only compares two strings.
class TestRecordFields : public QObject {
    Q_OBJECT
private slots:
    void rowsFillAndCheckAsTheDialog_data();
    void rowsFillAndCheckAsTheDialog();
};

void TestRecordFields::rowsFillAndCheckAsTheDialog_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("expected");
    // Line breaks separate ports, so this is three ports of one line each. Rows that test another
    // field use it so that the port texts are not what gets refused.
    const QString ports = QStringLiteral("UP1\nUP2\nSRV1");
    // Blanks around a number are dropped, as " 3.2 " shows, and the decimal sign is a point.
    QTest::newRow("panel: a decimal point in any locale")
        << panel({{"Port Texts", ports}, {"Pitch", "19.05"}, {"lead", " 3.2 "}}) << "1 pages";
    // This is refused while the text is converted, before any limit is looked at, so the sentence
    // quotes the text as typed.
    QTest::newRow("panel: a decimal comma")
        << panel({{"Port Texts", ports}, {"Pitch", "12,5 mm"}}) << "Pitch: \"12,5 mm\" is not a number of millimetres";
    // The limits belong to the allowed range: 5 would pass, 4.99 is just below it.
    QTest::newRow("panel: pitch under its limit")
        << panel({{"Port Texts", ports}, {"Pitch", "4.99"}}) << "Pitch: Pitch must be from 5 to 50 mm";
    QTest::newRow("panel: group past its limit")
        << panel({{"Port Texts", ports}, {"Group", "49"}}) << "Group: Group must be from 0 (none) to 48 ports";
    // Refused by the conversion, although 6.5 lies between 0 and 48.
    QTest::newRow("panel: group not whole") << panel({{"Port Texts", ports}, {"Group", "6.5"}})
                                            << "Group: \"6.5\" is not a whole number";
    QTest::newRow("panel: group gap past its limit")
        << panel({{"Port Texts", ports}, {"Group Gap", "51"}}) << "Group gap: Group gap must be from 0 to 50 mm";
    // A tab separates the lines within a port, a line break the ports: two ports of two lines
    // here, on one page. The tape is found without the blank in "12mm".
    QTest::newRow("panel: two lines on the 12 mm tape chosen")
        << panel({{"Label Size", "12mm"}, {"Port Texts", "SW1\tGE1\nSW1\tGE2"}}) << "1 pages";
    // Without a Label Size cell the record stands at 9 mm tape, which takes one line for a port.
    // The sentence shows the tab between the lines as a blank.
    QTest::newRow("panel: two lines on 9 mm")
        << panel({{"Port Texts", "SW1\tGE1\nSW1\tGE2"}})
        << "Port Texts: Port 1 (SW1 GE1) has two lines, which 9 mm tape does not take";
    // The name fails in the conversion, so it does not matter that the ports are not given.
    QTest::newRow("panel: a tape there is none of")
        << panel({{"Label Size", "15 mm"}}) << "Label Size: \"15 mm\" is none of 9 mm, 12 mm, 3.5 mm, 6 mm, 18 mm, 24 mm, 36 mm";
    // The sentence must stay readable for a text of any length, so it quotes the start of the text
    // and gives the length as a number.
    QTest::newRow("panel: a megabyte port named by its head")
        << panel({{"Port Texts", QString(1000000, u'X')}})
        << "Port Texts: Port 1 \"XXXXXXXXXXXXXXXXXXXXXXXXX...\" (1 000 000 characters) is too wide for its 16 mm "
           "block even at 6 points";
    QTest::newRow("panel: numbered, count past its limit")
        << panel({{"Numbered", "yes"}, {"Count", "97"}}) << "Count: Count must be from 1 to 96";
    // This sentence is the helper's own; the record is neither changed nor checked.
    QTest::newRow("panel: a field it does not have") << panel({{"Colour", "red"}}) << "no field Colour";

    QTest::newRow("wrap: three wraps") << wrap({{"Texts", "C1\nC2\nC3"}, {"Cable Diameter", "8.5"}}) << "3 pages";
    // An empty text is accepted by the conversion and refused by the check.
    QTest::newRow("wrap: no texts") << wrap({{"Texts", ""}}) << "Texts: Texts needs a value";
    QTest::newRow("wrap: on 24 mm tape") << wrap({{"Texts", "SRV-RACK12\tPORT-48"}, {"Label Size", "24 mm"}}) << "1 pages";
    // A 2.5 mm cable lies within the 1.7 to 3.2 mm that the 5.8 mm tube shrinks onto, as the next
    // row's sentence gives it.
    QTest::newRow("wrap: on a tube for the cable")
        << wrap({{"Texts", "C1\nC2"}, {"Cable diameter", "2.5"}, {"Label Size", "5.8 mm heat-shrink 2:1 tube"}}) << "2 pages";
    // Neither value is wrong alone: 6 mm is a valid cable but lies above 3.2 mm. The tube is the
    // field blamed. Its name is found despite other capitals and the missing blank.
    QTest::newRow("wrap: on a tube too thin")
        << wrap({{"Texts", "C1"}, {"Cable diameter", "6"}, {"Label Size", "5.8mm Heat-Shrink 2:1 Tube"}})
        << "Label Size: A 6 mm cable needs a tube for 3.6 to 7.0 mm; the loaded 5.8 mm tube shrinks onto 1.7 to 3.2 mm";
    QTest::newRow("panel: three lines on 18 mm")
        << panel({{"Label Size", "18mm"}, {"Port Texts", "SW1\tGE1\tVLAN20\nUPLINK"}}) << "1 pages";
    QTest::newRow("wrap: thinner than a cable")
        << wrap({{"Texts", "C1"}, {"Cable diameter", "1.5"}}) << "Cable diameter: Cable diameter must be from 2 to 40 mm";
    QTest::newRow("wrap: not a number") << wrap({{"Texts", "C1"}, {"Overlap", "inf"}})
                                        << "Overlap: \"inf\" is not a number of millimetres";
    QTest::newRow("wrap: overlap past its limit")
        << wrap({{"Texts", "C1"}, {"Overlap", "20.5"}}) << "Overlap: Overlap must be from 0 to 20 mm";

    QTest::newRow("simple: two labels with a code")
        << simple({{"Labels", "P01\nP02"}, {"Code", "data matrix"}, {"Text Margin", "2"}}) << "2 pages";
    QTest::newRow("simple: margin past its limit")
        << simple({{"Labels", "P01"}, {"Text Margin", "51"}}) << "Text Margin: Text Margin must be from 0 to 50 mm";
    // The first line fits, so the refusal has to name the second, counted from 1, and say how much
    // of it the code holds.
    QTest::newRow("simple: a code too small for its line")
        << simple({{"Labels", "P01\n" + QString(40, u'a')}, {"Code", "QR"}})
        << "Labels: Line 2 does not fit in a QR code on 9 mm tape: it holds the first 9 of its 40 characters";

    QTest::newRow("flags: both ends") << flag({{"Point A", "R1-U4"}, {"Point B", "R2-U9"}}) << "2 pages";
    // The default prints both ends, one page each; choosing one end leaves one page.
    QTest::newRow("flags: one end") << flag({{"Point A", "R1-U4"}, {"Point B", "R2-U9"}, {"Print Ends", "point b"}})
                                    << "1 pages";
    // Both ends are printed by default, so the missing text of the second is refused.
    QTest::newRow("flags: an end without a text") << flag({{"Point A", "R1-U4"}}) << "Point B: Point B needs a value";
    QTest::newRow("flags: no cable") << flag({{"Point A", "A"}, {"Point B", "B"}, {"Cable Diameter", "0"}})
                                     << "Cable diameter: Cable diameter must be more than 0";
    QTest::newRow("flags: neither yes nor no")
        << flag({{"Print Both Sides", "maybe"}}) << "Print Both Sides: \"maybe\" is neither yes nor no";

    QTest::newRow("E1: a system") << e1({{"System Name", "SDH-1"}, {"System Position", "R3"}}) << "1 pages";
    QTest::newRow("E1: no position") << e1({{"System Name", "SDH-1"}}) << "System Position: System Position needs a value";
    QTest::newRow("IFC: a cable on route B")
        << ifc({{"Rack A", "2A4"}, {"Rack B", "1B6"}, {"Route", "route-b"}, {"Face Plate A", "2"}}) << "6 pages";
    QTest::newRow("IFC: no fibres") << ifc({{"Rack A", "2A4"}, {"Rack B", "1B6"}, {"Fibers", "0"}})
                                    << "Fibers: Fibers must be more than 0";
    // The choice is refused in the conversion, before the missing racks could be.
    QTest::newRow("IFC: a face plate there is none of")
        << ifc({{"Face Plate B", "5"}}) << "Face Plate B: \"5\" is none of 0, 1, 2, 3, 4";
    QTest::newRow("NG: no mask") << ng({{"Node ID", "SKN1"}, {"Node IP", "10.0.0.1"}, {"Management IP", "10.1.0.1"}})
                                 << "Management IP Mask: Management IP Mask needs a value";
    QTest::newRow("NG: a node") << ng({{"Node ID", "SKN1"}, {"Node IP", "10.0.0.1"}, {"Management IP", "10.1.0.1"},
                                       {"Management IP Mask", "255.255.255.0"}})
                                << "5 pages";
    QTest::newRow("Martis: no node") << martis({{"MDF position", "M1"}}) << "Node: Node needs a value";
}

void TestRecordFields::rowsFillAndCheckAsTheDialog()
{
    QFETCH(QString, outcome);
    QFETCH(QString, expected);
    QCOMPARE(outcome, expected);
}

QTEST_GUILESS_MAIN(TestRecordFields)
#include "test_record_fields.moc"
