// Block strips: the strip model, its boxes and the layout of strips on A4 sheets.
#include "Labels.Blocks.h"
#include "PreparedReport.h"
#include "PreviewRecorder.h"
#include "SheetText.h"
#include "uReport.h"

#include <QtTest>

using namespace report;

// Lets the kind be used as a test data column and fetched again. The macro has to stand outside
// any namespace, hence its place above the helpers.
Q_DECLARE_METATYPE(TBlockKind)

using Runs = QList<QPair<QString, int>>;

namespace {

// Lengths as exact tenths of a millimetre, written out.
constexpr double W = 38.92913386;
// Height of one row: 3.66 mm at 96 units to the inch, 3.66 / 25.4 * 96 = 13.833. W is a 10.3 mm
// cell worked out the same way. As literals they do not depend on the unit conversion used by the
// layout.
constexpr double H = 13.83307087;

// Builds tie strips for a list of header and count pairs. The start rises by ten across the runs
// too, so with 4 strips under "A" the first under "B" starts at 41, and a position range
// identifies one strip in the whole list.
TBlockList blocksUnder(const Runs& runs)
{
    TBlockList blocks;
    int start = 1;
    for (const auto& [header, count] : runs)
        for (int i = 0; i < count; ++i, start += 10)
            blocks.push_back(TBlock::Create(bkTie, start, header, "CABLE", "RACK"));
    return blocks;
}

// Counts the headers of a page: they are set in bold, while strip boxes have font style 0.
int countBold(const PreparedPage& page)
{
    int n = 0;
    for (const auto& b : page.boxes)
        n += b.box.Font.bold() ? 1 : 0;
    return n;
}

} // namespace

// Works upwards from a single strip's contents, through the boxes it draws, to the spread of
// strips over sheets and the preview. The sheet tests read pages back through sheetText and rely
// on the box order that drawBoxes fixes.
class TestBlocks : public QObject {
    Q_OBJECT
private slots:
    void create_data();
    void create();
    void addPositionText_data();
    void addPositionText();
    void fullness_data();
    void fullness();
    void rxiTxoHalves();
    void drawBoxes_data();
    void drawBoxes();
    void longNumbersStayInTheirCells_data();
    void longNumbersStayInTheirCells();
    void header();
    void sheetPage();
    void sheets_data();
    void sheets();
    void headerOnlyWhereTextChanges();
    void buildShowsThePreview();
};

// The kind decides the outer titles and the capacity. The fourth title is empty for the one-way
// kinds and filled for ties and shared strips.
void TestBlocks::create_data()
{
    QTest::addColumn<TBlockKind>("kind");
    // Starts are 64-bit so that the last row can expect 2147483656 as its tenth position.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("title0");
    QTest::addColumn<QString>("title3");
    QTest::newRow("rxi from 31") << bkRxi << qint64(31) << 10 << "RXI" << "";
    QTest::newRow("txo from 1") << bkTxo << qint64(1) << 10 << "TXO" << "";
    QTest::newRow("tie from 101") << bkTie << qint64(101) << 10 << "TIE" << "TIE";
    QTest::newRow("rxi/txo from 21") << bkRxiTxo << qint64(21) << 4 << "RXI" << "TXO";
    QTest::newRow("negative start") << bkTie << qint64(-5) << 10 << "TIE" << "TIE";
    // The ten numbers go on past the 32-bit range instead of wrapping round.
    QTest::newRow("top of range") << bkRxi << qint64(2147483647) << 10 << "RXI" << "";
}

void TestBlocks::create()
{
    QFETCH(TBlockKind, kind);
    QFETCH(qint64, start);
    QFETCH(int, capacity);
    QFETCH(QString, title0);
    QFETCH(QString, title3);
    TBlock b(kind, start, "HEAD", "ONE", "TWO");
    QCOMPARE(b.Kind, kind);
    QCOMPARE(b.Capacity, capacity);
    QCOMPARE(b.Header, QString("HEAD"));
    QCOMPARE(b.Title, (TRow1{title0, "ONE", "TWO", title3}));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(b.Positions[std::size_t(i)], QString::number(start + i));
    // The next strip starts ten on even for the shared kind, whose capacity is four: from 21 it
    // goes to 31.
    QCOMPARE(b.NextStart, start + 10);
    QCOMPARE(b.Count, 0);
    QVERIFY(b.HasRoom);
    for (const QString& c : b.Cells)
        QVERIFY(c.isEmpty());
    // Filling cells changes neither the positions nor NextStart.
    b.AddPosition(1, 1);
    b.AddPosition(2, 1);
    QCOMPARE(b.Positions[9], QString::number(start + 9));
    QCOMPARE(b.NextStart, start + 10);
}

// A prefix of zero or more is written before the value with a slash; a negative one is left out.
// Zero is a real card number and must not be treated as none.
void TestBlocks::addPositionText_data()
{
    QTest::addColumn<qint64>("prefix");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("card 2") << qint64(2) << qint64(5) << "2/5";
    QTest::newRow("no card") << qint64(-1) << qint64(5) << "5";
    QTest::newRow("card 0") << qint64(0) << qint64(5) << "0/5";
    // Any negative prefix means no prefix, not just -1, since card numbers counted up from below
    // zero pass through other values.
    QTest::newRow("far below 0") << qint64(-2147483648LL) << qint64(7) << "7";
    QTest::newRow("negative value") << qint64(-1) << qint64(-3) << "-3";
    QTest::newRow("card 12 port 0") << qint64(12) << qint64(0) << "12/0";
}

void TestBlocks::addPositionText()
{
    QFETCH(qint64, prefix);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // The shared kind is left out because it writes a value into two cells, which would break the
    // check on the second cell; rxiTxoHalves covers it.
    for (TBlockKind kind : {bkRxi, bkTxo, bkTie}) {
        TBlock b(kind, 1, "", "", "");
        b.AddPosition(value, prefix);
        QCOMPARE(b.Cells[0], text);
        QCOMPARE(b.Cells[1], QString());
    }
}

void TestBlocks::fullness_data()
{
    QTest::addColumn<TBlockKind>("kind");
    QTest::addColumn<int>("capacity");
    QTest::newRow("rxi") << bkRxi << 10;
    QTest::newRow("txo") << bkTxo << 10;
    QTest::newRow("tie") << bkTie << 10;
    QTest::newRow("rxi/txo") << bkRxiTxo << 4;
}

// AddPosition returns whether room is left after the call, not whether it wrote. With a capacity
// of 4, the first three calls return true and the fourth writes its value and returns false.
void TestBlocks::fullness()
{
    QFETCH(TBlockKind, kind);
    QFETCH(int, capacity);
    TBlock b(kind, 1, "", "", "");
    for (int i = 1; i < capacity; ++i) {
        QVERIFY(b.AddPosition(i, -1));
        QVERIFY(b.HasRoom);
        QCOMPARE(b.Count, i);
    }
    // The call that fills the last place already returns false, so a loop that stops on false must
    // count this value as written.
    QVERIFY(!b.AddPosition(capacity, -1));
    QVERIFY(!b.HasRoom);
    QCOMPARE(b.Count, capacity);
    // A stray call on a full block writes nothing.
    const TRow2 before = b.Cells;
    QVERIFY(!b.AddPosition(99, 9));
    QCOMPARE(b.Cells, before);
    QCOMPARE(b.Count, capacity);
}

// Port k goes to cell k and to cell k + 6, leaving cells 4 and 5 blank between the halves. Four
// values therefore fill the strip, while the positions still number all ten cells.
void TestBlocks::rxiTxoHalves()
{
    TBlock b(bkRxiTxo, 21, "", "SYS", "POS");
    for (int port = 0; port < 4; ++port)
        b.AddPosition(port, 3);
    QCOMPARE(b.Cells, (TRow2{"3/0", "3/1", "3/2", "3/3", "", "", "3/0", "3/1", "3/2", "3/3"}));
    QVERIFY(!b.HasRoom);
    QCOMPARE(b.Positions.front(), QString("21"));
    QCOMPARE(b.Positions.back(), QString("30"));
}

void TestBlocks::drawBoxes_data()
{
    QTest::addColumn<TBlockKind>("kind");
    QTest::addColumn<double>("top");
    QTest::newRow("tie at 0") << bkTie << 0.0;
    // This top is the 10 mm that DrawHeader takes up when it starts at zero.
    QTest::newRow("rxi below a header") << bkRxi << 37.79527559;
    QTest::newRow("rxi/txo at 500") << bkRxiTxo << 500.0;
}

// Checks a strip box by box against a list in drawing order: titles, cells, positions. Other code
// that reads pages back, such as sheetText, depends on that order.
void TestBlocks::drawBoxes()
{
    QFETCH(TBlockKind, kind);
    QFETCH(double, top);
    report::Report r;
    ReportPage* page = NewBlockPage(r);
    TBlock b(kind, 1, "H", "SYSTEM", "PLACE");
    b.AddPosition(1, 1);
    b.AddPosition(2, 1);
    // Draw returns the top for whatever comes next, three rows down: 3 * 13.833 = 41.499.
    const double next = b.Draw(*page, top);
    QVERIFY(std::abs(next - (top + 41.49921261)) < 1e-6);

    struct Expect { double left, top, width; QString text; };
    // The titles take 1, 4, 4 and 1 cell widths, so the middle ones are 4 * 38.929 = 155.717 wide
    // and the last starts at nine widths.
    std::vector<Expect> want{
        {0, top, W, b.Title[0]},
        {38.92913386, top, 155.71653544, "SYSTEM"},
        {194.6456693, top, 155.71653544, "PLACE"},
        {350.36220474, top, W, b.Title[3]},
    };
    const bool halves = kind == bkRxiTxo;
    // The two middle cells of a shared strip get no box at all, not even an empty frame. That
    // makes 22 boxes there and 24 for the other kinds.
    for (int i = 0; i < 10; ++i)
        if (!halves || i < 4 || i > 5)
            want.push_back({i * W, top + H, W, b.Cells[std::size_t(i)]});
    // The position row is complete for every kind, including the numbers under the undrawn cells.
    for (int i = 0; i < 10; ++i)
        want.push_back({i * W, top + 27.66614174, W, QString::number(1 + i)});

    const auto& memos = page->memos();
    // The sizes must agree before the loop, which uses the same index on both lists.
    QCOMPARE(memos.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const MemoView& m = *memos[i];
        QVERIFY2(std::abs(m.Left - want[i].left) < 1e-6, qPrintable(QString("box %1 left %2").arg(i).arg(m.Left)));
        QVERIFY2(std::abs(m.Top - want[i].top) < 1e-6, qPrintable(QString("box %1 top").arg(i)));
        QVERIFY2(std::abs(m.Width - want[i].width) < 1e-6, qPrintable(QString("box %1 width").arg(i)));
        QVERIFY(std::abs(m.Height - H) < 1e-6);
        QCOMPARE(m.Text, want[i].text);
        QCOMPARE(m.Font.Size, 8);
        QCOMPARE(m.Font.Style, 0);
        QCOMPARE(m.Frame.Typ, 15);
        QCOMPARE(m.HAlign, haCenter);
        QCOMPARE(m.VAlign, vaCenter);
        QCOMPARE(m.GapX, 1.0);
        // Compared with a default-built box, so the check says that Draw leaves this setting alone
        // without fixing its value here.
        QCOMPARE(m.GapY, MemoView{}.GapY);
        QCOMPARE(m.Align, baNone);
        QCOMPARE(m.WordWrap, MemoView{}.WordWrap);
    }
    // The strip is exactly 103 mm wide: the last cell ends where title box 3 ends.
    QVERIFY(std::abs(memos[3]->Left + memos[3]->Width - 389.29133858) < 1e-6);
    QVERIFY(std::abs(memos.back()->Left + memos.back()->Width - 389.29133858) < 1e-6);
}

// Six digits fit at size 8; longer texts go down in size as far as needed. "2147483647/31" has 13
// characters and ends at size 4. Apart from the row starting at 1, the ten positions of a row have
// equal length, so one expected size holds for them all.
void TestBlocks::longNumbersStayInTheirCells_data()
{
    QTest::addColumn<TBlockKind>("kind");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("prefix");
    QTest::addColumn<int>("cellSize");   // of the written cells
    QTest::addColumn<int>("positionSize");
    QTest::newRow("six digits as drawn") << bkTie << qint64(999990) << qint64(999999) << qint64(-1) << 8 << 8;
    QTest::newRow("seven digits") << bkTie << qint64(1000000) << qint64(1234567) << qint64(-1) << 7 << 7;
    QTest::newRow("largest tie") << bkTie << qint64(1) << qint64(2147483647) << qint64(-1) << 5 << 8;
    QTest::newRow("positions near the top") << bkRxi << qint64(2147483640) << qint64(5) << qint64(3) << 8 << 5;
    QTest::newRow("largest card") << bkRxiTxo << qint64(1) << qint64(31) << qint64(2147483647) << 4 << 8;
    // The minus sign makes eleven characters, one more than in the row of large positive
    // positions, and costs another size step. The cells read "0/0" and stay at size 8.
    QTest::newRow("smallest position") << bkTxo << qint64(-2147483648) << qint64(0) << qint64(0) << 8 << 4;
}

// Whatever number a dialog was given, every cell and position is one line inside its cell.
void TestBlocks::longNumbersStayInTheirCells()
{
    QFETCH(TBlockKind, kind);
    QFETCH(qint64, start);
    QFETCH(qint64, value);
    QFETCH(qint64, prefix);
    QFETCH(int, cellSize);
    QFETCH(int, positionSize);
    report::Report r;
    ReportPage* page = NewBlockPage(r);
    TBlock b(kind, start, "H", "SYSTEM", "PLACE");
    b.AddPosition(value, prefix);
    b.AddPosition(value, prefix);
    b.Draw(*page, 0);
    // The laid lines and the final font sizes are read from the prepared page, where the text has
    // been measured.
    const PreparedPage prepared = PreparedPage::fromPage(*page);
    const std::size_t titles = 4;
    // A shared strip has 8 cell boxes because the middle two are not drawn, so an index into the
    // boxes is not a column number there.
    const std::size_t cells = kind == bkRxiTxo ? 8 : 10;
    QCOMPARE(prepared.boxes.size(), titles + cells + 10);
    for (std::size_t i = titles; i < prepared.boxes.size(); ++i) {
        const PreparedBox box = prepared.boxes[i];
        QVERIFY(std::abs(box.box.Width - W) < 1e-6);
        QVERIFY(std::abs(box.box.Height - H) < 1e-6);
        // Only the position row is checked for its left edge. Cell boxes pass through the second
        // condition, as their index may skip two columns.
        QVERIFY(std::abs(box.box.Left - (i < titles + cells ? 0 : double(i - titles - cells) * W)) < 1e-6
                || i < titles + cells);
        if (box.box.Text.isEmpty())
            continue;
        QCOMPARE(box.lines.size(), std::size_t(1));
        const LaidLine& l = box.lines[0];
        // The single line must cover the full text; a line count of one alone would not notice
        // characters that were dropped.
        QCOMPARE(l.length, box.box.Text.size());
        QVERIFY2(l.x >= 0 && l.x + l.width <= W, qPrintable(box.box.Text + QString(" at %1 + %2").arg(l.x).arg(l.width)));
        QCOMPARE(box.box.HAlign, haCenter);
        QCOMPARE(box.box.Frame.Typ, 15);
        // Two values were added, so the first two cell boxes are written. On a shared strip they
        // are repeated in cells 6 and 7, which are boxes 4 and 5 of the row since cells 4 and 5
        // have none.
        const bool written = i == titles || i == titles + 1 || (kind == bkRxiTxo && (i == titles + 4 || i == titles + 5));
        QCOMPARE(box.box.Font.Size, i < titles + cells ? (written ? cellSize : 8) : positionSize);
    }
    // The titles keep their size.
    for (std::size_t i = 0; i < titles; ++i)
        QCOMPARE(prepared.boxes[i].box.Font.Size, 8);
}

// DrawHeader returns the top below itself, 10 mm further down, so a strip drawn there touches the
// header. Its width is that of the ten cells.
void TestBlocks::header()
{
    report::Report r;
    ReportPage* page = NewBlockPage(r);
    QVERIFY(std::abs(DrawHeader(*page, "RXI T&P Labels", 100) - (100 + 37.79527559)) < 1e-6);
    QCOMPARE(page->memos().size(), std::size_t(1));
    const MemoView& m = *page->memos().front();
    QCOMPARE(m.Left, 0.0);
    QCOMPARE(m.Top, 100.0);
    QVERIFY(std::abs(m.Width - 389.29133858) < 1e-6);
    QVERIFY(std::abs(m.Height - 37.79527559) < 1e-6);
    QCOMPARE(m.Font.Size, 10);
    // Bold is more than looks for these tests: sheetText and countBold tell a header from a strip
    // by it.
    QVERIFY(m.Font.bold());
    QCOMPARE(m.HAlign, haLeft);
    QCOMPARE(m.VAlign, vaCenter);
    QCOMPARE(m.GapX, 1.0);
    QCOMPARE(m.Frame.Typ, 0);
    QCOMPARE(m.Text, QString("RXI T&P Labels"));
}

// A4 upright with 10 mm margins leaves 297 - 20 = 277 mm for strips, the limit that the sheets
// test holds the boxes to.
void TestBlocks::sheetPage()
{
    report::Report r;
    ReportPage* page = NewBlockPage(r);
    QCOMPARE(r.pages().size(), std::size_t(1));
    QCOMPARE(page->orientation(), poPortrait);
    QCOMPARE(page->PaperWidth.value(), 210.0);
    QCOMPARE(page->PaperHeight.value(), 297.0);
    QCOMPARE(page->LeftMargin.value(), 10.0);
    QCOMPARE(page->RightMargin.value(), 10.0);
    QCOMPARE(page->TopMargin.value(), 10.0);
    QCOMPARE(page->BottomMargin.value(), 10.0);
}

// A strip takes 3 * 3.66 = 10.98 mm and a header 10 mm. A strip still goes on the page if the top
// reached so far is within 260 mm.
void TestBlocks::sheets_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<QList<int>>("stripsPerPage");
    QTest::addColumn<QList<int>>("headersPerPage");
    // An empty list still yields one blank sheet, not a report without pages.
    QTest::newRow("empty list") << Runs{} << QList<int>{0} << QList<int>{0};
    // Under a header the 23rd strip starts at 10 + 22 * 10.98 = 251.56 mm and fits; the 24th would
    // start at 262.54 mm and opens page 2. The header is not repeated there, as its text has not
    // changed.
    QTest::newRow("25 under one header") << Runs{{"A", 25}} << QList<int>{23, 2} << QList<int>{1, 0};
    QTest::newRow("23 fill a page with its header") << Runs{{"A", 23}} << QList<int>{23} << QList<int>{1};
    // Without a header the 24th strip starts at 23 * 10.98 = 252.54 mm, so one more fits than
    // under a header.
    QTest::newRow("24 without header") << Runs{{"", 24}} << QList<int>{24} << QList<int>{0};
    QTest::newRow("25 without header") << Runs{{"", 25}} << QList<int>{24, 1} << QList<int>{0, 0};
    QTest::newRow("two headers on one page") << Runs{{"A", 4}, {"B", 4}} << QList<int>{8} << QList<int>{2};
    // The page test comes before the header: the second header still starts below 260 mm.
    QTest::newRow("second header low on page 1") << Runs{{"A", 22}, {"B", 1}} << QList<int>{23} << QList<int>{2};
    // After 23 strips under "A" the top is 262.54 mm, so the page changes first and header "B" is
    // drawn on the new page together with its strip.
    QTest::newRow("second header opens page 2") << Runs{{"A", 23}, {"B", 1}} << QList<int>{23, 1} << QList<int>{1, 1};
    QTest::newRow("50 under one header") << Runs{{"A", 50}} << QList<int>{23, 24, 3} << QList<int>{1, 0, 0};
}

void TestBlocks::sheets()
{
    QFETCH(Runs, runs);
    QFETCH(QList<int>, stripsPerPage);
    QFETCH(QList<int>, headersPerPage);
    const TBlockList blocks = blocksUnder(runs);
    report::Report r;
    // LayoutBlockSheets has to clear the report first; if this page stayed, the page count below
    // would be one too high.
    r.AddPage();   // left over from an earlier run
    LayoutBlockSheets(r, blocks);
    const auto prepared = r.Prepare();
    QCOMPARE(int(prepared->pages.size()), stripsPerPage.size());
    // Runs on over the page breaks, so a strip that was lost, doubled or moved at a break shows up
    // as a wrong range.
    int nextStart = 1;
    for (int p = 0; p < stripsPerPage.size(); ++p) {
        const PreparedPage page = prepared->pages[std::size_t(p)];
        QCOMPARE(page.paperWidth.value(), 210.0);
        QCOMPARE(page.paperHeight.value(), 297.0);
        const int headers = countBold(page);
        QCOMPARE(headers, headersPerPage[p]);
        // A tie strip is 4 titles, 10 cells and 10 positions, 24 boxes. Anything beyond that and
        // the headers would be a stray box.
        QCOMPARE(int(page.boxes.size()) - headers, stripsPerPage[p] * 24);
        // Strips keep their order and stay inside the printable area.
        for (const QString& line : sheetText(page)) {
            // Header lines carry no position range and must not advance the expected start.
            if (line.startsWith('#'))
                continue;
            QVERIFY2(line.endsWith(QString(" ; %1-%2").arg(nextStart).arg(nextStart + 9)), qPrintable(line));
            nextStart += 10;
        }
        for (const auto& b : page.boxes)
            QVERIFY(b.box.Top + b.box.Height <= units::mm(277) + 1e-9);
    }
}

void TestBlocks::headerOnlyWhereTextChanges()
{
    // Case matters; a header that returns after another is printed again.
    const TBlockList blocks = blocksUnder({{"Side A", 1}, {"Side A", 1}, {"side A", 1}, {"Side A", 1}});
    report::Report r;
    LayoutBlockSheets(r, blocks);
    // The prepared report is a temporary that lasts to the end of this statement, which is enough
    // because sheetText returns strings of its own.
    const QStringList lines = sheetText(*r.Prepare()->pages.begin());
    QStringList headers;
    for (const QString& l : lines)
        if (l.startsWith('#'))
            headers << l;
    QCOMPARE(headers, (QStringList{"# Side A", "# side A", "# Side A"}));
    // Three headers and four strips: the first two runs have the same text and share one header.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[1], QString("TIE|CABLE|RACK|TIE ; _ _ _ _ _ _ _ _ _ _ ; 1-10"));
}

void TestBlocks::buildShowsThePreview()
{
    TReport host;
    // Attached before the first run, so that both runs are counted.
    PreviewRecorder preview(host);
    host.showPages([](report::Report& r) { LayoutBlockSheetsAndFree(r, blocksUnder({{"A", 2}})); });
    host.showPages([](report::Report& r) { LayoutBlockSheetsAndFree(r, {}); });
    // Each run clears what the one before left; an empty list still gives a sheet.
    QCOMPARE(preview.shows(), 2);
    // The second run has no strips; boxes on this page would mean that the first run's two strips
    // had stayed.
    QCOMPARE(preview.pageCount(), 1);
    QVERIFY(preview.last()->pages.front().boxes.empty());
    QCOMPARE(preview.last()->pages.front().paperHeight.value(), 297.0);
}

QTEST_GUILESS_MAIN(TestBlocks)
#include "test_blocks.moc"
