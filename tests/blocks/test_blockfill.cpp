// The fill pass and each block dialog's strips, without widgets.
#include "BlockFill.h"

#include <QtTest>

#include <limits>

namespace {

// Writes a strip as one comparable line: header, the four titles in brackets, first and last
// position, then the ten cells. A failed comparison thus shows the whole strip instead of a single
// field.
QStringList describe(const TBlockList& blocks)
{
    QStringList out;
    for (const auto& b : blocks) {
        QStringList cells;
        // The undrawn test must come before the empty one. The two middle cells of a shared
        // RXI/TXO strip hold no text either, so in the other order they would read "_" and pass
        // for drawn blanks.
        for (int i = 0; i < 10; ++i)
            cells << (!b->cellDrawn(i) ? QStringLiteral("x") : b->Cells[std::size_t(i)].isEmpty() ? QStringLiteral("_") : b->Cells[std::size_t(i)]);
        // The eight strings go into a single arg call, which replaces the markers in one pass;
        // chained calls would also replace a "%1" that came in with a title.
        out << QStringLiteral("%1 [%2|%3|%4|%5] %6-%7 : %8")
                   .arg(b->Header, b->Title[0], b->Title[1], b->Title[2], b->Title[3], b->Positions[0], b->Positions[9],
                        cells.join(' '));
    }
    return out;
}

// Sets only the names and the block type. Counts, card and first positions stay at the record's
// own defaults, which e1Defaults relies on to pin them down.
TRec_E1sGeneral e1(std::uint8_t blockType)
{
    TRec_E1sGeneral rec;
    rec.SysName = "HZL+001";
    rec.SysPos = "2A4S6";
    rec.BlockType = blockType;
    return rec;
}

} // namespace

// The tests go from the single fill pass to the dialogs' fill functions built on strips of the
// same kind. Counts of zero or less and counts above kMaxBlockPositions are tried at both levels.
class TestBlockFill : public QObject {
    Q_OBJECT
private slots:
    void pass_data();
    void pass();
    void passBound();
    void e1Defaults_data();
    void e1Defaults();
    void e1Shared();
    void e1Numbering_data();
    void e1Numbering();
    void e1EmptyCounts_data();
    void e1EmptyCounts();
    void ties();
    void martis_data();
    void martis();
    void hugeCountsLayNothing();
    void countMessage();
};

// A pass lays at least one strip: a count of zero or less gives one strip with nothing written.
// Above that the number of strips is the count divided by the strip's capacity, rounded up.
void TestBlockFill::pass_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("strips");
    QTest::addColumn<int>("lastCount");
    QTest::newRow("none") << int(bkTie) << 0 << 1 << 0;
    QTest::newRow("negative") << int(bkTie) << -7 << 1 << 0;
    // The smallest int has no positive counterpart in 32 bits, so a pass that negated the count or
    // took its absolute value would overflow here.
    QTest::newRow("most negative") << int(bkTie) << std::numeric_limits<int>::min() << 1 << 0;
    QTest::newRow("one") << int(bkTie) << 1 << 1 << 1;
    QTest::newRow("exactly full") << int(bkTie) << 10 << 1 << 10;
    QTest::newRow("one over") << int(bkTie) << 11 << 2 << 1;
    // A shared strip takes four values, not ten: 8 values fill two strips, and a ninth opens a
    // third that holds one.
    QTest::newRow("rxi/txo full") << int(bkRxiTxo) << 8 << 2 << 4;
    QTest::newRow("rxi/txo one over") << int(bkRxiTxo) << 9 << 3 << 1;
    // The bound itself is still accepted. It divides by four without remainder, hence the full
    // last strip.
    QTest::newRow("at the bound") << int(bkRxiTxo) << kMaxBlockPositions << kMaxBlockPositions / 4 << 4;
}

void TestBlockFill::pass()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, strips);
    QFETCH(int, lastCount);
    TBlockList blocks;
    // Puts a strip at index 0 before the pass, so the strips under test start at index 1 below.
    blocks.push_back(TBlock::Create(bkRxi, 500, "EARLIER", "", ""));   // a previous pass stays
    TFillPass pass{TBlockKind(kind), "H", "T1", "T2", 7, count};
    std::vector<std::int32_t> asked;
    // The callback gets the zero-based index within the pass, not the position number, and
    // supplies what goes into the cell. Recording the indices shows that it is asked once per
    // value and in rising order.
    QVERIFY(FillBlockPass(blocks, pass, [&asked](std::int32_t k) {
        asked.push_back(k);
        return TBlockCell{k, -1};
    }));
    QCOMPARE(int(blocks.size()), strips + 1);
    QCOMPARE(blocks.front()->Header, QString("EARLIER"));
    // For a negative count the callback must not be asked at all, so the expected number is cut
    // off at zero.
    QCOMPARE(int(asked.size()), std::max(0, count));
    for (std::size_t k = 0; k < asked.size(); ++k)
        QCOMPARE(asked[k], std::int32_t(k));
    // Positions advance by ten per strip whatever the capacity. Nine values on shared strips start
    // at 7, 17 and 27, though each strip takes at most four of them.
    for (int s = 1; s <= strips; ++s) {
        const TBlock& b = *blocks[std::size_t(s)];
        QCOMPARE(b.Positions[0], QString::number(7 + 10 * (s - 1)));
        QCOMPARE(b.Header, QString("H"));
        QCOMPARE(b.Title[1], QString("T1"));
        QCOMPARE(b.Title[2], QString("T2"));
        QCOMPARE(b.Count, s == strips ? lastCount : b.Capacity);
    }
}

// One value above the bound is refused as a whole: the pass returns false before it lays a strip
// or asks for a cell, so the caller's list is untouched.
void TestBlockFill::passBound()
{
    TBlockList blocks;
    TFillPass pass{bkTie, "H", "", "", 1, kMaxBlockPositions + 1};
    bool asked = false;
    QVERIFY(!FillBlockPass(blocks, pass, [&asked](std::int32_t) { asked = true; return TBlockCell{}; }));
    QVERIFY(blocks.empty());
    QVERIFY(!asked);
}

void TestBlockFill::e1Defaults_data()
{
    QTest::addColumn<int>("blockType");
    QTest::newRow("Krone") << 0;
    QTest::newRow("Quante") << 2;
}

// With the record's defaults, 32 ports are numbered from 1/1 with 16 to a card. Block types 0 and
// 2 keep RXI and TXO on separate strips.
void TestBlockFill::e1Defaults()
{
    QFETCH(int, blockType);
    TBlockList blocks;
    QVERIFY(FillE1Blocks(blocks, e1(std::uint8_t(blockType))));
    // Cards and strips break independently: port 17 is 2/1 and stands in the seventh cell of the
    // second strip. The 32 ports leave eight blank cells on the fourth.
    const QStringList rxi{
        "RXI T&P Labels [RXI|HZL+001|2A4S6|] 1-10 : 1/1 1/2 1/3 1/4 1/5 1/6 1/7 1/8 1/9 1/10",
        "RXI T&P Labels [RXI|HZL+001|2A4S6|] 11-20 : 1/11 1/12 1/13 1/14 1/15 1/16 2/1 2/2 2/3 2/4",
        "RXI T&P Labels [RXI|HZL+001|2A4S6|] 21-30 : 2/5 2/6 2/7 2/8 2/9 2/10 2/11 2/12 2/13 2/14",
        "RXI T&P Labels [RXI|HZL+001|2A4S6|] 31-40 : 2/15 2/16 _ _ _ _ _ _ _ _",
    };
    // The RXI strips come first as a group, then the TXO strips with the same cells and positions.
    // The loop takes a copy of each string because replace changes it in place, in both header and
    // title.
    QStringList want = rxi;
    for (QString s : rxi)
        want << s.replace("RXI", "TXO");
    QCOMPARE(describe(blocks), want);
}

// Block types 1 and 3 put both directions on one strip, so 8 ports need two strips of four.
void TestBlockFill::e1Shared()
{
    for (std::uint8_t type : {std::uint8_t(1), std::uint8_t(3)}) {
        TRec_E1sGeneral rec = e1(type);
        rec.TotalPorts = 8;
        rec.PortsPerCard = 4;
        rec.PortsCountFrom = 0;
        rec.Card = 3;
        // Only this start counts for shared strips; the second strip follows at 31, ten positions
        // on, although four ports were written.
        rec.FirstRxiPos = 21;
        rec.FirstTxoPos = 900;   // not used by the shared types
        TBlockList blocks;
        QVERIFY(FillE1Blocks(blocks, rec));
        // The port with index 5 is on card 3 + 5 / 4 = 4 and has number 0 + 5 % 4 = 1, so it reads
        // 4/1. It appears in the second cell and again six cells to the right.
        QCOMPARE(describe(blocks), (QStringList{
            "RXI/TXO T&P Labels [RXI|HZL+001|2A4S6|TXO] 21-30 : 3/0 3/1 3/2 3/3 x x 3/0 3/1 3/2 3/3",
            "RXI/TXO T&P Labels [RXI|HZL+001|2A4S6|TXO] 31-40 : 4/0 4/1 4/2 4/3 x x 4/0 4/1 4/2 4/3",
        }));
    }
}

// Port index i gets card + i / perCard and countFrom + i % perCard, with perCard taken as at least
// 1.
void TestBlockFill::e1Numbering_data()
{
    QTest::addColumn<int>("countFrom");
    QTest::addColumn<int>("perCard");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("ports");
    QTest::addColumn<QString>("cells");
    QTest::newRow("from 0, 16 per card") << 0 << 16 << 1 << 18
        << "1/0 1/1 1/2 1/3 1/4 1/5 1/6 1/7 1/8 1/9 1/10 1/11 1/12 1/13 1/14 1/15 2/0 2/1";
    QTest::newRow("from 1, 16 per card") << 1 << 16 << 1 << 18
        << "1/1 1/2 1/3 1/4 1/5 1/6 1/7 1/8 1/9 1/10 1/11 1/12 1/13 1/14 1/15 1/16 2/1 2/2";
    // Seven ports at two a card run over cards -2, -2, -1, -1, 0, 0, 1. Negative cards are left
    // out of the text, while card 0 is printed.
    QTest::newRow("card below 0") << 1 << 2 << -2 << 7 << "1 2 1 2 0/1 0/2 1/1";
    // Zero or fewer ports per card counts as one, so there is no division by zero and the card
    // rises with every port.
    QTest::newRow("no ports per card") << 1 << 0 << 1 << 3 << "1/1 2/1 3/1";
    QTest::newRow("negative ports per card") << 0 << -4 << 5 << 3 << "5/0 6/0 7/0";
    QTest::newRow("one port per card from 0") << 0 << 1 << 0 << 3 << "0/0 1/0 2/0";
    // Card and port numbers near the top of the range count on, never wrap to negative.
    QTest::newRow("last card of the range") << 1 << 1 << 2147483647 << 2 << "2147483647/1 2147483648/1";
    QTest::newRow("widest card") << 1 << 2147483647 << 1 << 2 << "1/1 1/2";
}

void TestBlockFill::e1Numbering()
{
    QFETCH(int, countFrom);
    QFETCH(int, perCard);
    QFETCH(int, card);
    QFETCH(int, ports);
    QFETCH(QString, cells);
    TRec_E1sGeneral rec = e1(0);
    rec.PortsCountFrom = countFrom;
    rec.PortsPerCard = perCard;
    rec.Card = card;
    rec.TotalPorts = ports;
    TBlockList blocks;
    QVERIFY(FillE1Blocks(blocks, rec));
    QStringList rxi, txo;
    // Sorts the cells by direction and drops the strip boundaries, so a row can state the
    // numbering as one run. Reading up to Count leaves out the blanks of the last strip.
    for (const auto& b : blocks)
        for (int i = 0; i < b->Count; ++i)
            (b->Kind == bkRxi ? rxi : txo) << b->Cells[std::size_t(i)];
    QCOMPARE(rxi.join(' '), cells);
    QCOMPARE(txo, rxi);
}

// No ports still gives an empty strip per direction, or a single one for the shared types.
void TestBlockFill::e1EmptyCounts_data()
{
    QTest::addColumn<int>("blockType");
    QTest::addColumn<int>("ports");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("Krone 0") << 0 << 0 << QStringList{"RXI", "TXO"};
    QTest::newRow("Quante -3") << 2 << -3 << QStringList{"RXI", "TXO"};
    QTest::newRow("Krone (NC) 0") << 1 << 0 << QStringList{"RXI"};
    QTest::newRow("Quante (NC) most negative") << 3 << std::numeric_limits<int>::min() << QStringList{"RXI"};
}

void TestBlockFill::e1EmptyCounts()
{
    QFETCH(int, blockType);
    QFETCH(int, ports);
    QFETCH(QStringList, kinds);
    TRec_E1sGeneral rec = e1(std::uint8_t(blockType));
    rec.TotalPorts = ports;
    // Differs from the RXI start, which stays at its default of 1, so the positions below tell
    // whether the second empty strip used its own start.
    rec.FirstTxoPos = 41;
    TBlockList blocks;
    QVERIFY(FillE1Blocks(blocks, rec));
    QCOMPARE(int(blocks.size()), kinds.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        QCOMPARE(blocks[i]->Title[0], kinds[int(i)]);
        QCOMPARE(blocks[i]->Count, 0);
        QCOMPARE(blocks[i]->Positions[0], i == 0 ? QString("1") : QString("41"));
    }
}

// The titles cross over: the strips of side A name rack B and those of side B name rack A, so each
// end says where the cable goes. The block type makes no difference to the strips.
void TestBlockFill::ties()
{
    TRec_TieCable rec;
    rec.RackA = "2A4S6V1";
    rec.RackB = "3B1S2V4";
    rec.CableName = "TC-01";
    rec.NumTies = 25;
    rec.PosA = 1;
    rec.PosB = 101;
    for (int type : {0, 1}) {
        rec.BlockType = type;
        TBlockList blocks;
        QVERIFY(FillTieCableBlocks(blocks, rec, 1));
        QCOMPARE(describe(blocks), (QStringList{
            "Side A Labels [TIE|TC-01|3B1S2V4|TIE] 1-10 : 1 2 3 4 5 6 7 8 9 10",
            "Side A Labels [TIE|TC-01|3B1S2V4|TIE] 11-20 : 11 12 13 14 15 16 17 18 19 20",
            "Side A Labels [TIE|TC-01|3B1S2V4|TIE] 21-30 : 21 22 23 24 25 _ _ _ _ _",
            "Side B Labels [TIE|TC-01|2A4S6V1|TIE] 101-110 : 1 2 3 4 5 6 7 8 9 10",
            "Side B Labels [TIE|TC-01|2A4S6V1|TIE] 111-120 : 11 12 13 14 15 16 17 18 19 20",
            "Side B Labels [TIE|TC-01|2A4S6V1|TIE] 121-130 : 21 22 23 24 25 _ _ _ _ _",
        }));
    }
    rec.NumTies = 3;
    TBlockList blocks;
    // The last argument is the number of the first tie. It changes the cells on both sides, not
    // the positions, which still start at PosA and PosB.
    QVERIFY(FillTieCableBlocks(blocks, rec, 5));
    QCOMPARE(describe(blocks), (QStringList{
        "Side A Labels [TIE|TC-01|3B1S2V4|TIE] 1-10 : 5 6 7 _ _ _ _ _ _ _",
        "Side B Labels [TIE|TC-01|2A4S6V1|TIE] 101-110 : 5 6 7 _ _ _ _ _ _ _",
    }));
    rec.NumTies = -4;
    // Filling appends to the list, so the strips of the previous case have to go before the count
    // below means anything.
    blocks.clear();
    QVERIFY(FillTieCableBlocks(blocks, rec, 1));
    QCOMPARE(blocks.size(), std::size_t(2));
    QCOMPARE(blocks[0]->Count + blocks[1]->Count, 0);
}

// Positions start at TpPos and tie numbers at StartTie, and the two run on separately: from 21 and
// 101, the twelfth tie is 112 at position 32.
void TestBlockFill::martis_data()
{
    QTest::addColumn<int>("tpPos");
    QTest::addColumn<int>("startTie");
    QTest::addColumn<int>("ties");
    QTest::addColumn<QStringList>("strips");
    const QString t = "T&P Subs Ties [TIE|NODE|MDF|TIE] ";
    QTest::newRow("defaults") << 1 << 1 << 50 << QStringList{
        t + "1-10 : 1 2 3 4 5 6 7 8 9 10", t + "11-20 : 11 12 13 14 15 16 17 18 19 20",
        t + "21-30 : 21 22 23 24 25 26 27 28 29 30", t + "31-40 : 31 32 33 34 35 36 37 38 39 40",
        t + "41-50 : 41 42 43 44 45 46 47 48 49 50"};
    QTest::newRow("from 21, tie 101, 12 ties") << 21 << 101 << 12 << QStringList{
        t + "21-30 : 101 102 103 104 105 106 107 108 109 110", t + "31-40 : 111 112 _ _ _ _ _ _ _ _"};
    QTest::newRow("no ties") << 5 << 1 << 0 << QStringList{t + "5-14 : _ _ _ _ _ _ _ _ _ _"};
    QTest::newRow("negative ties") << 5 << 1 << -1 << QStringList{t + "5-14 : _ _ _ _ _ _ _ _ _ _"};
    // Both sequences cross 2147483647 here, so they must be computed in more than 32 bits.
    QTest::newRow("top of the range") << 2147483640 << 2147483646 << 3 << QStringList{
        t + "2147483640-2147483649 : 2147483646 2147483647 2147483648 _ _ _ _ _ _ _"};
}

// As with tie cables, both block types must give identical strips.
void TestBlockFill::martis()
{
    QFETCH(int, tpPos);
    QFETCH(int, startTie);
    QFETCH(int, ties);
    QFETCH(QStringList, strips);
    TRec_MartisSubs rec;
    rec.Node = "NODE";
    rec.MdfPos = "MDF";
    rec.TpPos = tpPos;
    rec.StartTie = startTie;
    rec.NumTies = ties;
    for (int type : {0, 1}) {
        rec.BlockType = type;
        TBlockList blocks;
        QVERIFY(FillMartisSubsBlocks(blocks, rec));
        QCOMPARE(describe(blocks), strips);
    }
}

// The three fills share one list, so the final check shows that none of them left a strip behind
// when it refused.
void TestBlockFill::hugeCountsLayNothing()
{
    TRec_E1sGeneral rec = e1(0);
    rec.TotalPorts = 2000000000;
    TRec_TieCable tie;
    tie.NumTies = kMaxBlockPositions + 1;
    TRec_MartisSubs subs;
    subs.NumTies = std::numeric_limits<int>::max();
    TBlockList blocks;
    QVERIFY(!FillE1Blocks(blocks, rec));
    QVERIFY(!FillTieCableBlocks(blocks, tie, 1));
    QVERIFY(!FillMartisSubsBlocks(blocks, subs));
    QVERIFY(blocks.empty());
}

// The message is empty for the counts a fill accepts, negative ones included, and appears from the
// first count above the bound.
void TestBlockFill::countMessage()
{
    QCOMPARE(BlockCountMessage("Number of Ports", kMaxBlockPositions), QString());
    QCOMPARE(BlockCountMessage("Number of Ports", -5), QString());
    QCOMPARE(BlockCountMessage("Number of Ports", kMaxBlockPositions + 1),
             QString("Number of Ports cannot be more than 100000"));
}

// No application object is created, so a test that needs widgets or an event loop cannot be added
// here as it stands.
QTEST_APPLESS_MAIN(TestBlockFill)
#include "test_blockfill.moc"
