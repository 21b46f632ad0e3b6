// The IFC dialog driven as a user drives it: checks, the six pages of a run, the texts,
// the refused fibre count, the record round trip and Cancel.
#include "DialogDriver.h"
#include "MessageRecorder.h"
#include "PdfExport.h"
#include "PreviewRecorder.h"
#include "TestFiles.h"
#include "uFiber_IFC.h"
#include "uReport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

using Ctl = DialogControls<TFiber_IFC>;
using Shown = ShownDialog<TFiber_IFC>;   // shown when made

// The side A and side B of a typical run.
TRec_IFC typical()
{
    // These are the values runPageByPage enters by hand, so its last comparison can use this
    // record whole. Face 2 on side A and 0 on side B cover both forms of a side text: 2A4S3F2P1-48
    // carries the face plate, 1B6S1P1-48 leaves it out.
    TRec_IFC r;
    r.RackA = "2A4";
    r.ShelfA = 3;
    r.FaceA = 2;
    r.TFNo = 7;
    r.Route = rB;
    r.Fibers = 48;
    r.FaceB = 0;
    r.ShelfB = 1;
    r.RackB = "1B6";
    return r;
}

// What a reader we did not write finds in an exported PDF.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A tool that is not installed, runs past 60 seconds, crashes or exits with an error gives an
    // empty string. The callers then find no pages, and their page counts fail instead of the test
    // hanging.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text is kept as it stands in the tool's markup, with no entities decoded; the words looked
// up here have none.
struct PdfWord {
    QString text;
    QRectF box;   // points, from the page's top-left corner
};

struct PdfPage {
    QSizeF size;   // points
    QList<PdfWord> words;
};

// pdftotext -bbox: every page with its words and their glyph boxes.
QList<PdfPage> pdfWords(const QString& pdf)
{
    // The dash as output name sends the markup to standard output, where runTool collects it.
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Both patterns are static, so they are compiled once and reused by each later call.
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(
        QStringLiteral(R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    const QStringList parts = html.split(QStringLiteral("<page "));
    // The piece before the first page tag is the document's head, so counting starts at 1.
    // Splitting eats the separator, which is put back below so that the page pattern can match.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = QStringLiteral("<page ") + parts[i];
        const auto pm = pageRe.match(part);
        if (!pm.hasMatch())
            continue;
        PdfPage page;
        page.size = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
        // The search is confined to this page's piece of the markup, which is what ties a word to
        // its page.
        for (auto it = wordRe.globalMatch(part); it.hasNext();) {
            const auto m = it.next();
            // The captures run xMin, yMin, xMax, yMax, so the box is built from two corner points,
            // not from a corner and a size.
            page.words << PdfWord{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
        }
        pages << page;
    }
    return pages;
}

// Gives the first word that equals the text exactly, or null. The pointer leads into the page's
// own list, so the page must outlive it and stay unchanged.
const PdfWord* findWord(const PdfPage& page, const QString& text)
{
    for (const PdfWord& w : page.words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// A point is 1/72 inch and an inch is 25.4 mm, so one millimetre is about 2.835 points.
constexpr double kPointsPerMm = 72 / 25.4;

} // namespace

class TestFiberIfc : public QObject {
    Q_OBJECT
private slots:
    void validation_data();
    void validation();
    void runPageByPage();
    void texts_data();
    void texts();
    void longTfNumberInTheExportedPdf();
    void badFibreCountThroughExecute();
    void executeRoundTrip();
    void firstRunShowsDefaults();
    void screenshot();

private:
    // One host serves all the tests and rows of this class, so report pages of an earlier run can
    // still be in it when the next dialog opens.
    TReport FHost;
};

void TestFiberIfc::validation_data()
{
    QTest::addColumn<QString>("rackA");
    QTest::addColumn<QString>("rackB");
    QTest::addColumn<QString>("fibers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("rack A") << "" << "" << "48" << "Rack A needs a value" << "edt_RackA";
    QTest::newRow("rack B") << "2a4" << "" << "48" << "Rack B needs a value" << "edt_RackB";
    // Rack A and the count are both wrong here; the expected message fixes the order in which they
    // are checked.
    QTest::newRow("racks before fibres") << "" << "1B6" << "x" << "Rack A needs a value" << "edt_RackA";
    QTest::newRow("letters") << "2A4" << "1B6" << "4x" << "Fiber count \"4x\" is not a whole number" << "cb_Fibers";
    QTest::newRow("empty") << "2A4" << "1B6" << "" << "Fiber count \"\" is not a whole number" << "cb_Fibers";
    QTest::newRow("fraction") << "2A4" << "1B6" << "12.5" << "Fiber count \"12.5\" is not a whole number" << "cb_Fibers";
    // The digits are fine, but the value is past what a 32-bit int holds (2147483647), so it gets
    // the same message as letters do.
    QTest::newRow("too large") << "2A4" << "1B6" << "99999999999"
                               << "Fiber count \"99999999999\" is not a whole number" << "cb_Fibers";
    // Read with its prefix this would be 48, a valid count; the row holds the conversion to plain
    // decimal.
    QTest::newRow("hex") << "2A4" << "1B6" << "0x30" << "Fiber count \"0x30\" is not a whole number" << "cb_Fibers";
    QTest::newRow("zero") << "2A4" << "1B6" << "0" << "Fibers must be more than 0" << "cb_Fibers";
    // A minus sign still makes a whole number, so this gets past the first check of the count and
    // is stopped by the second.
    QTest::newRow("negative") << "2A4" << "1B6" << "-5" << "Fibers must be more than 0" << "cb_Fibers";
    // The IFC label carries TF 0009, a blank and both side texts: 9979 letters of rack A take it
    // past 10 000 characters even with rack B empty.
    QTest::newRow("rack A past a label's characters") << QString(9979, u'A') << "1B6" << "48"
        << "Rack A would make a label of more than 10000 characters, more than a label can carry" << "edt_RackA";
    // 32767 is the default maximum length of a QLineEdit, so this is the edit filled to its end.
    QTest::newRow("rack B filled") << "2A4" << QString(32767, u'B') << "48"
        << "Rack B would make a label of more than 10000 characters, more than a label can carry" << "edt_RackB";
}

void TestFiberIfc::validation()
{
    QFETCH(QString, rackA);
    QFETCH(QString, rackB);
    QFETCH(QString, fibers);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // Const, so that the record handed to checkRefused at the end is the one the dialog started
    // from, whatever the controls were set to in between.
    const TRec_IFC start;
    Shown s(FHost, start);
    s.type("edt_RackA", rackA);
    s.type("edt_RackB", rackB);
    // Shelf 5 counts in the long rack A row. With rack B still empty the sides end in S5P1-48 and
    // S1P1-48, 7 characters each, and TF 0009 with its blank takes 8: 8 + 9979 + 7 + 7 = 10001,
    // one over the limit.
    s.spin("spin_ShelfA", 5);
    s.spin("spin_TFNo", 9);
    s.choose("cb_Route", "ROUTE-B");
    // Typed and not chosen, since the refused values are not items of the list.
    s.typeCombo("cb_Fibers", fibers);
    s.ok();

    checkRefused(*s.dialog, messages, preview, message, focus, start);
}

void TestFiberIfc::runPageByPage()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // Opened on a default record, so each value in the final record comparison was either entered
    // below or is a default.
    Shown s(FHost);
    s.type("edt_RackA", "2a4");
    s.spin("spin_ShelfA", 3);
    s.choose("cb_FaceA", "2");
    s.spin("spin_TFNo", 7);
    s.choose("cb_Route", "ROUTE-B");
    s.typeCombo("cb_Fibers", "48");
    s.type("edt_RackB", "1b6");
    s.spin("spin_ShelfB", 1);
    s.choose("cb_FaceB", "0");
    s.ok();

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 1);
    QCOMPARE(preview.pageCount(), 6);
    // The shelf labels come first, side A then side B, followed by the route label twice.
    QCOMPARE(preview.firstTexts().mid(0, 4), (QStringList{"SHELF 3", "SHELF 1", "ROUTE-B", "ROUTE-B"}));
    // The texts come in box order: TF number, a blank, the side the label belongs to, then the far
    // side. The last page has the two sides exchanged, so each end of the cable gets a label that
    // starts with its own position.
    QCOMPARE(preview.pageTexts(4), (QStringList{"TF 0007", " ", "2A4S3F2P1-48", "1B6S1P1-48"}));
    QCOMPARE(preview.pageTexts(5), (QStringList{"TF 0007", " ", "1B6S1P1-48", "2A4S3F2P1-48"}));
    const auto& pages = preview.last()->pages;
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pages[std::size_t(i)].boxes.size(), std::size_t(1));
        QCOMPARE(pages[std::size_t(i)].boxes[0].box.Font.Size, 16);
    }
    QCOMPARE(pages[2].paperWidth.value(), pages[3].paperWidth.value());
    QCOMPARE(pages[4].paperWidth.value(), 66.0);
    QCOMPARE(pages[5].paperWidth.value(), 66.0);
    for (const auto& p : pages)
        QCOMPARE(p.paperHeight.value(), 9.0);
    // OK both shows the run and accepts the dialog; the record is compared after that, with the
    // racks now in upper case.
    QCOMPARE(s.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(s.dialog->Rec, typical());
}

void TestFiberIfc::texts_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("tf");
    QTest::addColumn<QString>("fibers");
    QTest::addColumn<QString>("tfText");
    QTest::addColumn<QString>("sideA");
    // Face 0 means no face plate, so the F part is left out instead of printing F0. The TF number
    // is padded with zeros to four digits.
    QTest::newRow("no face plate") << 0 << 7 << "48" << "TF 0007" << "2A4S3P1-48";
    QTest::newRow("face plate 4") << 4 << 7 << "48" << "TF 0007" << "2A4S3F4P1-48";
    // 36 is not among the listed counts 4, 12, 24, 48, 96 and 144, yet a typed count is as good as
    // a listed one.
    QTest::newRow("count not listed") << 0 << 1 << "36" << "TF 0001" << "2A4S3P1-36";
    // The blanks around the count are dropped before it is converted, so they reach neither the
    // label nor the record.
    QTest::newRow("count with blanks") << 1 << 1 << " 144 " << "TF 0001" << "2A4S3F1P1-144";
}

void TestFiberIfc::texts()
{
    QFETCH(int, face);
    QFETCH(int, tf);
    QFETCH(QString, fibers);
    QFETCH(QString, tfText);
    QFETCH(QString, sideA);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_IFC rec = typical();
    rec.FaceA = face;
    rec.TFNo = tf;
    Shown s(FHost, rec);
    s.typeCombo("cb_Fibers", fibers);
    s.ok();
    QCOMPARE(messages.texts(), QStringList{});
    // value() gives an empty string when a page has fewer texts, so a wrong layout fails the
    // comparison instead of reading past the list.
    QCOMPARE(preview.pageTexts(4).value(0), tfText);
    QCOMPARE(preview.pageTexts(4).value(2), sideA);
    // Side A is the fourth text here, not the third, because the last page names side B first.
    QCOMPARE(preview.pageTexts(5).value(3), sideA);
    QCOMPARE(s.dialog->Rec.Fibers, fibers.trimmed().toInt());
}

// The run of the typical cable with TF 7 and with TF 12345, each exported as the preview
// exports it and read back by poppler: five digits stay whole inside the TF box, nothing
// else moves, and TF 0007 prints as it always has.
void TestFiberIfc::longTfNumberInTheExportedPdf()
{
    // A refused run leaves prepared null. A failed export leaves pages empty with prepared already
    // set, which the page counts further down catch.
    struct Run {
        std::shared_ptr<const report::PreparedReport> prepared;
        QList<PdfPage> pages;
        QStringList texts;
    };
    auto run = [this](int tf) {
        MessageRecorder messages;
        PreviewRecorder preview(FHost);
        TRec_IFC rec = typical();
        // The dialog opens on the number before the wanted one, 6 for 7 and 12344 for 12345, so
        // the number on the label must have come through the spin box.
        rec.TFNo = tf - 1;
        Shown s(FHost, rec);
        s.spin("spin_TFNo", tf);
        s.ok();
        Run r;
        if (!messages.texts().isEmpty() || preview.shows() != 1)
            return r;
        r.prepared = preview.last();
        const QString pdf = testOutputDir("dialogs_fibre") + QString("/ifc-tf-%1.pdf").arg(tf);
        // exportPdf answers with the text of a problem, so an empty answer is success.
        if (!report::exportPdf(*r.prepared, pdf).isEmpty())
            return r;
        r.pages = pdfWords(pdf);
        // pdftotext ends each page with a form feed. Six pages therefore split into six texts and
        // an empty rest, which is why the comparisons take the first six.
        r.texts = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\f');
        // Line breaks and runs of blanks become single blanks, so a label of several lines can be
        // compared as one string, such as TF 0007 2A4S3F2P1-48 1B6S1P1-48.
        for (QString& t : r.texts)
            t = t.simplified();
        // Kept for looking at: the IFC labels at the tape printer's 360 dpi and more.
        runTool(QStringLiteral("pdftoppm"), {"-r", "400", "-f", "5", "-l", "6", "-png", pdf, pdf.chopped(4)});
        return r;
    };
    const Run seven = run(7);
    const Run five = run(12345);
    QVERIFY2(seven.prepared && five.prepared, "A run was refused or its PDF not written");
    // Both counts are settled before the loops below index pages 0 to 5.
    QCOMPARE(seven.pages.size(), 6);
    QCOMPARE(five.pages.size(), 6);

    QCOMPARE(seven.texts.mid(0, 6), (QStringList{"SHELF 3", "SHELF 1", "ROUTE-B", "ROUTE-B",
                                                 "TF 0007 2A4S3F2P1-48 1B6S1P1-48", "TF 0007 1B6S1P1-48 2A4S3F2P1-48"}));
    QCOMPARE(five.texts.mid(0, 6), (QStringList{"SHELF 3", "SHELF 1", "ROUTE-B", "ROUTE-B",
                                                "TF 12345 2A4S3F2P1-48 1B6S1P1-48", "TF 12345 1B6S1P1-48 2A4S3F2P1-48"}));
    const auto& p7 = seven.prepared->pages;
    const auto& p5 = five.prepared->pages;
    // The longer number must not change any page's size or its number of boxes, in the PDF or in
    // the prepared report.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(five.pages[i].size, seven.pages[i].size);
        QCOMPARE(p5[std::size_t(i)].paperWidth.value(), p7[std::size_t(i)].paperWidth.value());
        QCOMPARE(p5[std::size_t(i)].boxes.size(), p7[std::size_t(i)].boxes.size());
    }
    // TF 0007 as drawn: 16 pt right-aligned in the 23 mm box, the lines 9 pt.
    for (std::size_t i : {4, 5}) {
        const report::PreparedPage a = p7[i];
        const report::PreparedPage b = p5[i];
        QCOMPARE(a.paperWidth.value(), 66.0);
        // Box 0 holds the TF number, box 1 the blank, and boxes 2 and 3 the two side lines.
        const report::PreparedBox tf = a.boxes[0];
        QCOMPARE(tf.box.Font.Size, 16);
        QCOMPARE(tf.box.HAlign, report::haRight);
        QVERIFY(tf.box.WordWrap);
        QCOMPARE(a.boxes[2].box.Font.Size, 9);
        QCOMPARE(a.boxes[3].box.Font.Size, 9);
        for (std::size_t k = 0; k < 4; ++k) {
            const report::PreparedBox x = a.boxes[k];
            const report::PreparedBox y = b.boxes[k];
            QCOMPARE(QRectF(y.box.Left, y.box.Top, y.box.Width, y.box.Height),
                     QRectF(x.box.Left, x.box.Top, x.box.Width, x.box.Height));
            // The TF box wraps words, so a text too wide for it could break into two lines; one
            // line in each box means the five digits still fit.
            QCOMPARE(y.lines.size(), std::size_t(1));
            // Box 0 is left out because its number differs between the two runs; the others must
            // carry the same lines.
            if (k > 0)
                QCOMPARE(y.lines, x.lines);
        }
    }

    const double tfLeft = 1 * kPointsPerMm;    // the left margin
    // 24 mm is about 68.03 points, and the left margin of 1 mm about 2.83.
    const double tfRight = 24 * kPointsPerMm;  // margin and the 23 mm box
    for (int i : {4, 5}) {
        const PdfPage& page = five.pages[i];
        QCOMPARE(page.size.width(), seven.pages[i].size.width());
        const PdfWord* tf = findWord(page, "TF");
        const PdfWord* digits = findWord(page, "12345");
        QVERIFY2(tf && digits, qPrintable(QString("page %1 lacks TF 12345").arg(i + 1)));
        // The tool reports TF and the digits as two words, split at the blank, so their boxes are
        // joined to measure the whole text.
        const QRectF all = tf->box.united(digits->box);
        const QRectF onPage(QPointF(0, 0), page.size);
        QVERIFY2(onPage.contains(all), qPrintable(QString("page %1: %2,%3 %4x%5").arg(i + 1).arg(all.x()).arg(all.y())
                                                      .arg(all.width()).arg(all.height())));
        // Both edges count: the text is right-aligned, so one that is too wide could run out at
        // the left while its right edge still looks correct.
        QVERIFY2(all.left() >= tfLeft && all.right() <= tfRight,
                 qPrintable(QString("page %1: %2 to %3").arg(i + 1).arg(all.left()).arg(all.right())));
        QVERIFY(qAbs(tf->box.center().y() - digits->box.center().y()) < 0.5);   // one line
        // The side lines where they were with TF 0007.
        for (const QString& side : {QStringLiteral("2A4S3F2P1-48"), QStringLiteral("1B6S1P1-48")}) {
            const PdfWord* now = findWord(page, side);
            const PdfWord* before = findWord(seven.pages[i], side);
            // Both pointers are checked first, since a missing word is null and the next line
            // reads through them.
            QVERIFY2(now && before, qPrintable(side));
            QCOMPARE(now->box, before->box);
        }
    }
}

void TestFiberIfc::badFibreCountThroughExecute()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_IFC rec;
    const TRec_IFC before = rec;
    // Must come before Execute, which blocks until the dialog closes. The references the lambda
    // holds stay valid because it runs inside that call, while this test's locals still exist.
    whileDialogExecutes<TFiber_IFC>([&](const Ctl& s) {
        s.type("edt_RackA", "2A4");
        s.spin("spin_ShelfA", 3);
        s.choose("cb_FaceA", "2");
        s.spin("spin_TFNo", 7);
        s.choose("cb_Route", "ROUTE-B");
        s.type("edt_RackB", "1B6");
        s.typeCombo("cb_Fibers", "forty");
        s.ok();
        QCOMPARE(messages.texts(), QStringList{"Fiber count \"forty\" is not a whole number"});
        // The other controls held valid new values when the count was refused, so an unchanged
        // record shows that nothing is stored until the checks have passed.
        QCOMPARE(s.dialog->Rec, before);
        // A refusal leaves the dialog open; closing it is what lets Execute return.
        QTest::mouseClick(s.get<QPushButton>("btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(TFiber_IFC::Execute(FHost, rec), int(QDialog::Rejected));
    QCOMPARE(rec, before);
    QCOMPARE(preview.shows(), 0);
}

void TestFiberIfc::executeRoundTrip()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_IFC rec = typical();
    // A count outside the list, so the editable box has to show the record's own text and not a
    // listed item.
    rec.Fibers = 36;
    whileDialogExecutes<TFiber_IFC>([&](const Ctl& s) {
        QCOMPARE(s.get<QLineEdit>("edt_RackA")->text(), QString("2A4"));
        QCOMPARE(s.get<QSpinBox>("spin_ShelfA")->value(), 3);
        QCOMPARE(s.get<QComboBox>("cb_FaceA")->currentText(), QString("2"));
        QCOMPARE(s.get<QSpinBox>("spin_TFNo")->value(), 7);
        // Index 1 is ROUTE-B, the route of the typical record.
        QCOMPARE(s.get<QComboBox>("cb_Route")->currentIndex(), 1);
        QCOMPARE(s.get<QComboBox>("cb_Fibers")->currentText(), QString("36"));
        QCOMPARE(s.get<QComboBox>("cb_FaceB")->currentText(), QString("0"));
        QCOMPARE(s.get<QSpinBox>("spin_ShelfB")->value(), 1);
        QCOMPARE(s.get<QLineEdit>("edt_RackB")->text(), QString("1B6"));
        s.type("edt_RackB", "3c1");
        s.choose("cb_FaceB", "3");
        s.choose("cb_Route", "ROUTE-A");
        s.ok();
    });
    QCOMPARE(TFiber_IFC::Execute(FHost, rec), int(QDialog::Accepted));
    QCOMPARE(preview.pageCount(), 6);
    TRec_IFC expected = typical();
    expected.Fibers = 36;
    expected.RackB = "3C1";
    expected.FaceB = 3;
    expected.Route = rA;
    QCOMPARE(rec, expected);
    // Side B is the third text of the last page: rack 3C1, shelf 1, the newly chosen face 3 and
    // the count of 36 give 3C1S1F3P1-36.
    QCOMPARE(preview.pageTexts(5).value(2), QString("3C1S1F3P1-36"));

    // A cancelled run hands the record back as it came in.
    whileDialogExecutes<TFiber_IFC>([&](const Ctl& s) {
        // The dialog opens on the record the first run accepted, so both edits here are changes
        // that Cancel has to drop.
        s.type("edt_RackA", "ZZZ");
        s.spin("spin_TFNo", 99);
        QTest::mouseClick(s.get<QPushButton>("btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(TFiber_IFC::Execute(FHost, rec), int(QDialog::Rejected));
    QCOMPARE(rec, expected);
}

void TestFiberIfc::firstRunShowsDefaults()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    Shown s(FHost);
    QCOMPARE(s.get<QComboBox>("cb_Fibers")->currentText(), QString("48"));
    QCOMPARE(s.get<QSpinBox>("spin_ShelfA")->value(), 1);
    QCOMPARE(s.get<QSpinBox>("spin_TFNo")->value(), 1);
    QCOMPARE(s.get<QComboBox>("cb_Route")->currentText(), QString("ROUTE-A"));
    QCOMPARE(s.get<QComboBox>("cb_FaceA")->currentText(), QString("0"));
    QCOMPARE(s.get<QLineEdit>("edt_RackA")->text(), QString());
    s.ok();
    // The defaults leave the racks empty, so OK on an untouched dialog stops at the first rack.
    QCOMPARE(messages.texts(), QStringList{"Rack A needs a value"});
}

void TestFiberIfc::screenshot()
{
    Shown s(FHost, typical());
    const qreal dpr = s.dialog->devicePixelRatioF();
    // The scale is part of the file name, for example ifc-150.png at a ratio of 1.5, so runs at
    // different scales do not overwrite each other's picture.
    const QString path = testOutputDir("dialogs_fibre") + QString("/ifc-%1.png").arg(qRound(dpr * 100));
    QVERIFY(s.dialog->grab().save(path));
    QCOMPARE(s.dialog->minimumSize(), s.dialog->maximumSize());   // fixed size
    QCOMPARE(s.dialog->windowTitle(), QString("IFC Shelf/Drawer Labels"));
    QCOMPARE(s.get<QLineEdit>("edt_RackA")->placeholderText(), QString("2a4s1c201p3"));
    const QStringList fibres{"4", "12", "24", "48", "96", "144"};
    QComboBox* cb = s.get<QComboBox>("cb_Fibers");
    QVERIFY(cb->isEditable());
    // The counts are compared first, so the loop reads no item beyond the expected list.
    QCOMPARE(cb->count(), fibres.size());
    for (int i = 0; i < cb->count(); ++i)
        QCOMPARE(cb->itemText(i), fibres[i]);
    QVERIFY(!s.get<QComboBox>("cb_FaceA")->isEditable());
    QVERIFY(!s.get<QPushButton>("btn_Ok")->isDefault());
    for (QLabel* l : s.dialog->findChildren<QLabel*>()) {
        // A label without a buddy ends the test here, before the next line goes through the
        // pointer.
        QVERIFY2(l->buddy(), qPrintable(l->objectName()));
        QVERIFY(l->buddy()->accessibleName().startsWith(l->text()));
    }
}

// Creates the QApplication the widgets need and runs the private slots. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFiberIfc)
#include "test_fiber_ifc.moc"
