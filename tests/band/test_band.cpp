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
#include "PatchPanelPages.h"
#include "PreparedReport.h"
#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"

#include <QtTest>

#include <functional>

namespace {

using Build = std::function<void(report::Report&)>;

struct Case {
    QByteArray name;
    double tapeMm;   // 0: the type's own tape, whatever it is
    Build build;
    bool knownOutside = false;
};

using LabelLayout::TapeWidth;
using LabelLayout::TCodeKind;

const QString kTall = QStringLiteral("ÅÉÇgjpqy|");
const QString kCapitals = QStringLiteral("C0124-A/7");

Build simple(TapeWidth tape, TCodeKind code, QString text = kTall)
{
    return [=](report::Report& r) { LabelLayout::AddSimpleLabelPages(r, {text}, tape, 1, code); };
}

Build wraps(std::uint8_t tape, QString texts)
{
    return [=](report::Report& r) {
        TRec_CableWrap rec;
        rec.Texts = texts;
        rec.Tape = tape;
        rec.Diameter = 8;
        QVERIFY(!CheckCableWrap(rec));
        AddCableWrapPages(r, rec);
    };
}

Build patchPanel(std::uint8_t tape, bool numbered)
{
    return [=](report::Report& r) {
        TRec_PatchPanel rec;
        rec.Tape = tape;
        rec.Numbered = numbered;
        rec.Count = 8;
        rec.PortTexts = QStringLiteral("ÅgUP1\tjy\nSRV2\nÉqFW\tÇp|\nMGT");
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
            auto add = [&](const QString& name, Build b, bool knownOutside = false) {
                c.push_back({(name + mm).toUtf8(), tapeMm, std::move(b), knownOutside});
            };
            const std::uint8_t t = twelve ? 1 : 0;
            add(QStringLiteral("simple capitals"), simple(tape, TCodeKind::None, kCapitals));
            add(QStringLiteral("simple"), simple(tape, TCodeKind::None), twelve);
            add(QStringLiteral("simple with QR"), simple(tape, TCodeKind::QR, QStringLiteral("ÅP1gj")), twelve);
            add(QStringLiteral("simple with Data Matrix"), simple(tape, TCodeKind::DataMatrix), twelve);
            add(QStringLiteral("simple with Code 128"), simple(tape, TCodeKind::Code128), twelve);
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
        c.push_back({"flags", 0, flags(TCodeKind::None)});
        c.push_back({"flags with QR", 0, flags(TCodeKind::QR)});
        c.push_back({"flags with Code 128", 0, flags(TCodeKind::Code128)});
        return c;
    }();
    return all;
}

} // namespace

class TestBand : public QObject {
    Q_OBJECT
private slots:
    void inkInsideTheBand_data();
    void inkInsideTheBand();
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
    const printing::ptouch::Model& model = *printing::ptouch::modelNamed(QStringLiteral("PT-P700"));
    for (std::size_t p = 0; p < prepared->pages.size(); ++p) {
        const report::PreparedPage& page = prepared->pages[p];
        const double tapeMm = page.heightUnits() < page.widthUnits() ? page.paperHeight.value() : page.paperWidth.value();
        if (c.tapeMm > 0)
            QCOMPARE(tapeMm, c.tapeMm);
        const auto band = printing::ptouch::tapeBand(model, report::Mm(tapeMm));
        QVERIFY2(band, qPrintable(QStringLiteral("page %1: no band for %2 mm tape").arg(p + 1).arg(tapeMm)));
        // The same raster the printer gets, only across every pin of the head.
        const printing::ptouch::Bitmap whole = printing::ptouch::labelBitmap(page, model, {band->widthMm, 0, model.headPins});
        QVERIFY(whole.lines > 0);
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
        QVERIFY2(highest >= 0, qPrintable(QStringLiteral("page %1 has no ink").arg(p + 1)));
        const int last = band->firstPin + band->pins - 1;
        if (c.knownOutside)
            QEXPECT_FAIL("", "30-point text on 12 mm tape is taller than the band: its descenders reach 3 pins "
                             "past the lower edge, accented capitals 8 past the upper", Continue);
        QVERIFY2(lowest >= band->firstPin && highest <= last,
                 qPrintable(QStringLiteral("page %1 of %2 mm tape inks pins %3 to %4; the head prints %5 to %6")
                                .arg(p + 1).arg(tapeMm).arg(lowest).arg(highest).arg(band->firstPin).arg(last)));
    }
}

QTEST_MAIN(TestBand)
#include "test_band.moc"
