// Every tape label lies inside the band the print head inks: each page drawn as the printer's
// raster across the whole head (all 128 pins of a 180 dpi head, so that nothing is clipped),
// and every inked pin found among the pins the printer gives that tape. Texts are the
// tallest a label takes (capitals with a ring, descenders) at the sizes the layout chooses.
#include "CableFlagPages.h"
#include "CableWrapPages.h"
#include "FiberDrawerPages.h"
#include "FiberIfcPages.h"
#include "FiberTailsPages.h"
#include "LabelCodes.h"
#include "LabelLayout.h"
#include "Media.h"
#include "PatchPanelPages.h"
#include "PreparedReport.h"
#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"
#include "TapeTextFit.h"

#include <QtTest>

#include <functional>

namespace {

using Build = std::function<void(report::Report&)>;

struct Case {
    QByteArray name;
    double tapeMm;   // 0: the type's own tape, whatever it is
    Build build;
    bool bothHeads = false;   // also on a 560-pin head, where that head takes the medium
};

using LabelLayout::TapeWidth;
using LabelLayout::TCodeKind;

const QString kTall = QStringLiteral("ÅÉÇgjpqy|");
const QString kCapitals = QStringLiteral("C0124-A/7");

Build simple(TapeWidth tape, TCodeKind code, QString text = kTall)
{
    return [=](report::Report& r) { LabelLayout::AddSimpleLabelPages(r, {text}, tape, 1, code); };
}

Build simpleOn(const report::Medium& medium, TCodeKind code, QString text = kTall)
{
    return [=, &medium](report::Report& r) { LabelLayout::AddSimpleLabelPages(r, {text}, medium, 1, code); };
}

Build wraps(std::uint8_t tape, QString texts, double diameter = 8)
{
    return [=](report::Report& r) {
        TRec_CableWrap rec;
        rec.Texts = texts;
        rec.Tape = tape;
        rec.Diameter = diameter;
        const auto refused = CheckCableWrap(rec);
        QVERIFY2(!refused, refused ? qPrintable(refused->message) : "");
        AddCableWrapPages(r, rec);
    };
}

const QString kTwoLinePorts = QStringLiteral("ÅgUP1\tjy\nSRV2\nÉqFW\tÇp|\nMGT");

Build patchPanel(std::uint8_t tape, bool numbered, QString ports = kTwoLinePorts)
{
    return [=](report::Report& r) {
        TRec_PatchPanel rec;
        rec.Tape = tape;
        rec.Numbered = numbered;
        rec.Count = 8;
        rec.PortTexts = ports;
        rec.Lead = 3;
        AddPatchPanelPages(r, rec);
    };
}

Build flags(TCodeKind code)
{
    return [=](report::Report& r) {
        TCableLabel entry;
        entry.PointA = QStringLiteral("ÅKBTX-0001/12gj");
        entry.PointB = QStringLiteral("ÉRack 3 qy|");
        entry.Sides = true;
        AddCableLabelPages(r, entry, code);
    };
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = [] {
        std::vector<Case> c;
        for (const auto& [tapeMm, tape] : {std::pair{9.0, TapeWidth::Tape9mm}, std::pair{12.0, TapeWidth::Tape12mm}}) {
            const QString mm = QStringLiteral(" %1 mm").arg(tapeMm);
            const bool twelve = tape == TapeWidth::Tape12mm;
            auto add = [&](const QString& name, Build b) { c.push_back({(name + mm).toUtf8(), tapeMm, std::move(b)}); };
            const std::uint8_t t = twelve ? 1 : 0;
            add(QStringLiteral("simple capitals"), simple(tape, TCodeKind::None, kCapitals));
            add(QStringLiteral("simple"), simple(tape, TCodeKind::None));
            add(QStringLiteral("simple with QR"), simple(tape, TCodeKind::QR, QStringLiteral("ÅP1gj")));
            add(QStringLiteral("simple with Data Matrix"), simple(tape, TCodeKind::DataMatrix));
            add(QStringLiteral("simple with Code 128"), simple(tape, TCodeKind::Code128));
            add(QStringLiteral("simple capitals with Code 128"), simple(tape, TCodeKind::Code128, kCapitals));
            add(QStringLiteral("wrap"), wraps(t, QStringLiteral("C0124\nÅgjy|\nW")));
            add(QStringLiteral("wrap of two lines"), wraps(t, QStringLiteral("C0124\tÅgjy|\nÉq\tW")));
            add(QStringLiteral("patch panel numbered"), patchPanel(t, true));
            add(QStringLiteral("patch panel typed"), patchPanel(t, false));
        }
        // The fibre, shelf and flag labels have one tape of their own.
        c.push_back({"drawer", 9, [](report::Report& r) {
                         TRec_3MDrawer rec;
                         rec.StacA = QStringLiteral("ÅSTAC gj");
                         rec.StacB = QStringLiteral("ÉSTAC qy");
                         rec.RemStac = QStringLiteral("ÇREM p|");
                         rec.Distance = 12345;
                         AddFiberDrawerPages(r, rec);
                     }});
        c.push_back({"tails", 9, [](report::Report& r) {
                         TRec_Tails rec;
                         rec.Traffic = QStringLiteral("ÅTRAFFIC gj");
                         rec.Circuit = QStringLiteral("ÉCCT qy");
                         rec.SysSys = QStringLiteral("ÇSYS p");
                         rec.SysRem = QStringLiteral("REM |");
                         rec.Sys3M = QStringLiteral("Å3M g");
                         rec.Rem3M = QStringLiteral("É3M j");
                         rec.EquipType = QStringLiteral("ÇEQ y");
                         (void)AddFiberTailsPages(r, rec);
                     }});
        c.push_back({"IFC", 9, [](report::Report& r) {
                         TRec_IFC rec;
                         rec.RackA = QStringLiteral("ÅRgj");
                         rec.RackB = QStringLiteral("ÉRqy");
                         AddFiberIfcPages(r, rec);
                     }});
        c.push_back({"shelf", 9, [](report::Report& r) {
                         TRec_SASD rec;
                         rec.NodeID = QStringLiteral("ÅNODE-gj");
                         rec.NodeIP = QStringLiteral("10.1.2.3");
                         rec.Circuit = QStringLiteral("ÉCCT qy|");
                         rec.Serial = QStringLiteral("ÇSN p");
                         AddShelfPages(r, rec);
                     }});
        // Simple labels on every other medium of the table, set as large as its band takes.
        for (const report::Medium& m : report::media()) {
            if (&m == &LabelLayout::tapeMedium(TapeWidth::Tape9mm) || &m == &LabelLayout::tapeMedium(TapeWidth::Tape12mm))
                continue;
            const QByteArray name = QByteArray("simple on ") + m.name;
            const double paper = m.paperHeight.value();
            c.push_back({name, paper, simpleOn(m, TCodeKind::None), true});
            c.push_back({name + " capitals", paper, simpleOn(m, TCodeKind::None, kCapitals), true});
            c.push_back({name + " with QR", paper, simpleOn(m, TCodeKind::QR, QStringLiteral("ÅP1gj")), true});
            c.push_back({name + " with Code 128", paper, simpleOn(m, TCodeKind::Code128), true});
        }
        // Wraps and strips on every other medium of their choices, three lines where the band
        // takes them; on tube a wrap is a sleeve for a cable the tube shrinks onto.
        const auto wrapMedia = choiceMedia(TMediaChoice::TapesAndTubes);
        for (std::size_t i = 2; i < wrapMedia.size(); ++i) {
            const report::Medium& m = *wrapMedia[i];
            const double paper = m.paperHeight.value();
            const bool three = LabelLayout::tapeBand(m).maxLines >= 3;
            const QString texts = three                          ? QStringLiteral("C0124\tÅgjy|\tÉq\nW")
                                  : m.printable > report::Mm(6) ? QStringLiteral("C01\tÅgj|\nÉq")
                                                                : QStringLiteral("Åg\nj|");
            const double diameter = m.shrinksTo.value() > 0 ? (m.shrinksFrom.value() + m.shrinksTo.value()) / 2 : 12;
            c.push_back({QByteArray("wrap on ") + m.name, paper, wraps(std::uint8_t(i), texts, diameter), true});
            if (m.tube())
                continue;
            c.push_back({QByteArray("patch panel numbered on ") + m.name, paper, patchPanel(std::uint8_t(i), true), true});
            if (three)
                c.push_back({QByteArray("patch panel typed on ") + m.name, paper,
                             patchPanel(std::uint8_t(i), false, QStringLiteral("ÅgUP1\tjy\tÉq|\nSRV2\nMGT")), true});
            else if (LabelLayout::tapeBand(m).maxLines >= 2)
                c.push_back({QByteArray("patch panel typed on ") + m.name, paper, patchPanel(std::uint8_t(i), false), true});
        }
        c.push_back({"flags", 0, flags(TCodeKind::None)});
        c.push_back({"flags with QR", 0, flags(TCodeKind::QR)});
        c.push_back({"flags with Code 128", 0, flags(TCodeKind::Code128)});
        return c;
    }();
    return all;
}

// The lowest and highest pin a page inks, drawn as the printer's raster but across as many
// pins as the head has on either side of the tape's centre (all 128 of a 180 dpi head), so
// that nothing is clipped; highest -1 for no ink.
std::pair<int, int> inkedPins(const report::PreparedPage& page, const printing::ptouch::Model& model,
                              const printing::ptouch::TapeBand& band)
{
    const int spare = std::min(band.firstPin, model.headPins - band.firstPin - band.pins);
    const printing::ptouch::Bitmap whole =
        printing::ptouch::labelBitmap(page, model, {band.widthMm, band.firstPin - spare, band.pins + 2 * spare});
    int lowest = model.headPins, highest = -1;
    for (int line = 0; line < whole.lines; ++line) {
        const char* dots = whole.dots.constData() + qsizetype(line) * whole.bytesPerLine;
        for (int pin = 0; pin < model.headPins; ++pin) {
            if (dots[pin >> 3] & (0x80 >> (pin & 7))) {
                lowest = std::min(lowest, pin);
                highest = std::max(highest, pin);
            }
        }
    }
    return {lowest, highest};
}

double pageFontSize(const report::Report& rep)
{
    for (const auto& memo : rep.pages().front()->memos())
        if (!memo->Text.isEmpty())
            return memo->Font.Size;
    return 0;
}

} // namespace

class TestBand : public QObject {
    Q_OBJECT
private slots:
    void inkInsideTheBand_data();
    void inkInsideTheBand();
    void simpleTextSteppedDownOnlyPastTheBand_data();
    void simpleTextSteppedDownOnlyPastTheBand();
};

void TestBand::inkInsideTheBand_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name.constData()) << int(i);
}

void TestBand::inkInsideTheBand()
{
    QFETCH(int, index);
    const Case& c = cases()[std::size_t(index)];
    report::Report rep;
    c.build(rep);
    if (QTest::currentTestFailed())
        return;
    const auto prepared = rep.Prepare();
    QVERIFY(!prepared->pages.empty());
    int heads = 0;
    for (const char* name : {"PT-P700", "PT-P900W"}) {
        const printing::ptouch::Model& model = *printing::ptouch::modelNamed(QString::fromLatin1(name));
        if (model.headPins != 128 && !c.bothHeads)
            continue;
        for (std::size_t p = 0; p < prepared->pages.size(); ++p) {
            const report::PreparedPage& page = prepared->pages[p];
            // Across a landscape page lies the tape; an upright one is turned onto it.
            const double tapeMm = page.orientation == report::poLandscape ? page.paperHeight.value() : page.paperWidth.value();
            if (c.tapeMm > 0)
                QCOMPARE(tapeMm, c.tapeMm);
            const auto band = printing::ptouch::tapeBand(model, report::Mm(tapeMm));
            if (!band && c.bothHeads)
                break;   // a medium this head does not take (36 mm on 128 pins)
            QVERIFY2(band, qPrintable(QStringLiteral("page %1: no band for %2 mm tape").arg(p + 1).arg(tapeMm)));
            if (p == 0)
                ++heads;
            const auto [lowest, highest] = inkedPins(page, model, *band);
            QVERIFY2(highest >= 0, qPrintable(QStringLiteral("page %1 has no ink").arg(p + 1)));
            const int last = band->firstPin + band->pins - 1;
            QVERIFY2(lowest >= band->firstPin && highest <= last,
                     qPrintable(QStringLiteral("%7: page %1 of %2 mm tape inks pins %3 to %4; the head prints %5 to %6")
                                    .arg(p + 1).arg(tapeMm).arg(lowest).arg(highest).arg(band->firstPin).arg(last)
                                    .arg(QString::fromLatin1(name))));
        }
    }
    QVERIFY(heads > 0);
}

// Simple labels keep their tape's size where the ink fits the band; a text whose accents or
// descenders would pass it is set smaller, but not much smaller than fits.
void TestBand::simpleTextSteppedDownOnlyPastTheBand_data()
{
    QTest::addColumn<int>("tape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stepped");
    QTest::newRow("plain capitals 12 mm") << int(TapeWidth::Tape12mm) << kCapitals << false;
    QTest::newRow("digits 12 mm") << int(TapeWidth::Tape12mm) << QStringLiteral("0123456789") << false;
    QTest::newRow("descenders 12 mm") << int(TapeWidth::Tape12mm) << QStringLiteral("gjpqy") << true;
    QTest::newRow("accented capitals 12 mm") << int(TapeWidth::Tape12mm) << QStringLiteral("ÅÉÇ") << true;
    QTest::newRow("both 12 mm") << int(TapeWidth::Tape12mm) << kTall << true;
    QTest::newRow("both 9 mm") << int(TapeWidth::Tape9mm) << kTall << false;
    QTest::newRow("plain capitals 9 mm") << int(TapeWidth::Tape9mm) << kCapitals << false;
}

void TestBand::simpleTextSteppedDownOnlyPastTheBand()
{
    QFETCH(int, tape);
    QFETCH(QString, text);
    QFETCH(bool, stepped);
    const auto width = TapeWidth(tape);
    const int full = LabelLayout::simpleLabelFontSize(width);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, {text}, width, 1);
    const int size = int(pageFontSize(rep));
    const printing::ptouch::Model& model = *printing::ptouch::modelNamed(QStringLiteral("PT-P700"));
    const auto band = printing::ptouch::tapeBand(model, report::Mm(LabelLayout::tapeWidthMm(width)));
    QVERIFY(band);
    const int last = band->firstPin + band->pins - 1;
    const auto inside = [&](int points) {
        report::Report one;
        (width == TapeWidth::Tape12mm ? LabelLayout::AddTape12mmPage : LabelLayout::AddTape9mmPage)(one, text, points, 1,
                                                                                                  TCodeKind::None);
        const auto [lowest, highest] = inkedPins(one.Prepare()->pages.front(), model, *band);
        return highest >= 0 && lowest >= band->firstPin && highest <= last;
    };
    QVERIFY2(inside(size), qPrintable(QStringLiteral("%1 points ink past the band").arg(size)));
    if (!stepped) {
        QCOMPARE(size, full);
        return;
    }
    QVERIFY2(size < full, qPrintable(QStringLiteral("kept at %1 points").arg(size)));
    // Just enough: within a point of the largest the head takes, the layout keeping to the
    // table's band, a hair inside the pins.
    QVERIFY2(!inside(size + 2), qPrintable(QStringLiteral("%1 points would fit as well").arg(size + 2)));
    // The label's length follows the size it is set in, as the check measures it.
    QVERIFY(!LabelLayout::firstSimpleLineOverLimits({text}, width, 1));
    QCOMPARE(rep.pages().front()->PaperWidth.value(), LabelLayout::tapeLabelLengthMm(text, size, 1));
}

QTEST_MAIN(TestBand)
#include "test_band.moc"
