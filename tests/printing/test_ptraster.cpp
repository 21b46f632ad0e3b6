/*
 * Feeds hand-built print jobs to ptraster and compares the pages it returns. The helpers at the
 * top assemble jobs byte by byte: printInfo and packedLine both go through bytes, and the test
 * slots join their output with raw commands before calling parse. One slot tests unpackBits alone;
 * the others cover whole jobs, well-formed ones first, then broken ones that must return an error.
 */
#include "PtRaster.h"

#include <QTest>

namespace {

// Takes ints so that values above 0x7F, such as 0x84, fit a braced list without a narrowing error;
// each is cut to its low byte.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int v : list)
        out.append(char(v));
    return out;
}

// ESC i z: flags, media, width, length, line count (LE 32), page, 0.
QByteArray printInfo(int widthMm, int lines, int pageNo)
{
    // Only the low 16 bits of lines are written, so it must stay below 65536; 4 becomes 04 00 00
    // 00.
    return bytes({0x1B, 'i', 'z', 0x84, 0x00, widthMm, 0x00, lines & 0xFF, (lines >> 8) & 0xFF,
                  0, 0, pageNo, 0x00});
}

// A 16-byte line (128 pins) with pins 40..47 and 88 inked, PackBits-coded:
// 5 x 00 (run), ff (literal), 5 x 00 (run), 80 (literal), 4 x 00 (run).
QByteArray packedLine()
{
    const QByteArray data = bytes({0xFC, 0x00, 0x00, 0xFF, 0xFC, 0x00, 0x00, 0x80, 0xFD, 0x00});
    return bytes({'G', int(data.size()), 0x00}) + data;
}

} // namespace

class TestPtRaster : public QObject {
    Q_OBJECT
private slots:
    void unpacksRunsAndLiterals()
    {
        // 0xFD is -3 as a signed byte, so 0xAA comes 1 + 3 = 4 times; 0x01 then announces two
        // literal bytes.
        const auto out = ptraster::unpackBits(bytes({0xFD, 0xAA, 0x01, 0x11, 0x22}));
        QVERIFY(out);
        QCOMPARE(*out, bytes({0xAA, 0xAA, 0xAA, 0xAA, 0x11, 0x22}));
        QVERIFY(!ptraster::unpackBits(bytes({0x03, 0x11})));   // literal cut short
        QVERIFY(!ptraster::unpackBits(bytes({0xFD})));         // run without its byte
    }

    void readsCompressedJobPerPage()
    {
        QByteArray s(100, '\0');   // invalidate
        s += bytes({0x1B, '@', 0x1B, 'i', 'a', 0x01, 0x1B, 'i', 'M', 0x40, 0x1B, 'i', 'K', 0x08,
                    0x1B, 'i', 'd', 0x00, 0x00, 'M', 0x02});
        s += printInfo(9, 4, 0);
        s += bytes({'Z'}) + packedLine() + packedLine() + bytes({'Z', 0x0C});
        s += printInfo(12, 2, 1);
        s += bytes({'Z', 'Z', 0x1A});

        const ptraster::Stream st = ptraster::parse(s);
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QVERIFY(st.compressed);
        // QCOMPARE leaves the slot on a mismatch, so the indexing below runs only when both pages
        // exist.
        QCOMPARE(st.pages.size(), std::size_t(2));
        const ptraster::Page& p1 = st.pages[0];
        QCOMPARE(p1.lines, 4);
        QCOMPARE(p1.declaredLines.value_or(-1), 4);
        QCOMPARE(p1.tapeWidthMm.value_or(-1), 9);
        QCOMPARE(p1.bytesPerLine, 16);
        QCOMPARE(p1.firstInkedPin, 40);
        QCOMPARE(p1.lastInkedPin, 88);
        QVERIFY(!p1.last);
        QCOMPARE(p1.mode, 0x40);
        QCOMPARE(p1.expandedMode, 0x08);
        const ptraster::Page& p2 = st.pages[1];
        QCOMPARE(p2.lines, 2);
        QCOMPARE(p2.tapeWidthMm.value_or(-1), 12);
        QCOMPARE(p2.firstInkedPin, -1);
        QVERIFY(p2.last);
    }

    void olderMediaCommandHoldsForTheJob()
    {
        // ESC i c once, uncompressed 'g' lines of 3 bytes.
        QByteArray s = bytes({0x1B, '@', 0x1B, 'i', 'c', 0x84, 0x00, 0x09, 0x00, 0x00});
        s += bytes({'g', 0x00, 0x03, 0x00, 0x01, 0x00, 0x0C});
        s += bytes({'g', 0x00, 0x03, 0x80, 0x00, 0x00, 'Z', 0x1A});
        const ptraster::Stream st = ptraster::parse(s);
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QCOMPARE(st.pages.size(), std::size_t(2));
        QCOMPARE(st.pages[0].tapeWidthMm.value_or(-1), 9);
        // Pins count from the high bit, so 0x01 in byte 1 is pin 8 + 7 = 15.
        QCOMPARE(st.pages[0].firstInkedPin, 15);
        QCOMPARE(st.pages[1].tapeWidthMm.value_or(-1), 9);
        // ESC i c brings a width but no line count, so the optional must stay empty.
        QVERIFY(!st.pages[1].declaredLines);
        QCOMPARE(st.pages[1].lines, 2);
        QCOMPARE(st.pages[1].firstInkedPin, 0);
    }

    void badStreamsStopWithAReason_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("pagesKept");
        // Pages closed before the error are kept: 0x0C completes one, then 0x42 stops the parse.
        QTest::newRow("unknown byte") << bytes({'Z', 0x0C, 0x42}) << 1;
        QTest::newRow("raster cut short") << bytes({'G', 0x05, 0x00, 0x01}) << 0;
        QTest::newRow("no page end") << bytes({'Z', 'Z'}) << 0;
        QTest::newRow("print info cut short") << bytes({0x1B, 'i', 'z', 0x84}) << 0;
        // M 02 makes the parser unpack the line, whose 0x05 asks for six literal bytes when only
        // one follows.
        QTest::newRow("bad packed line") << bytes({'M', 0x02, 'G', 0x02, 0x00, 0x05, 0x00}) << 0;
    }
    void badStreamsStopWithAReason()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, pagesKept);
        const ptraster::Stream st = ptraster::parse(stream);
        QVERIFY(!st.error.isEmpty());
        QCOMPARE(int(st.pages.size()), pagesKept);
    }
};

QTEST_GUILESS_MAIN(TestPtRaster)
#include "test_ptraster.moc"
