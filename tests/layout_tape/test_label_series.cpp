// Numbered series: the texts, their widths and the refusals.
#include "LabelLayout.h"
#include "LabelSeries.h"

#include <QtTest>

using LabelLayout::LabelSeries;
using LabelLayout::numberedSeries;

// Every case calls numberedSeries() with a first text, a count and a step. A series is either
// complete, with Fault::None, or refused with a sentence, the argument at fault and no texts.
class TestLabelSeries : public QObject {
    Q_OBJECT
private slots:
    void series_data();
    void series();
    void refused_data();
    void refused();
    void countsLikeIncTrailingNumber_data();
    void countsLikeIncTrailingNumber();
};

void TestLabelSeries::series_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("expected");   // all texts, or first and last when longer

    // The digits of the first text set the least width: 9 is written "09" because "P09" has two
    // digits.
    QTest::newRow("zeros keep the width") << "P09" << 3 << 1 << QStringList{"P09", "P10", "P11"};
    QTest::newRow("001 to 024") << "001" << 24 << 1 << QStringList{"001", "024"};
    QTest::newRow("grows past the width") << "C099" << 2 << 1 << QStringList{"C099", "C100"};
    // The width is a minimum, not a limit: 998 + 2 = 1000 takes four digits and is not cut to
    // three.
    QTest::newRow("wider than the zeros") << "C998" << 3 << 1 << QStringList{"C998", "C999", "C1000"};
    QTest::newRow("no zeros") << "P1" << 3 << 5 << QStringList{"P1", "P6", "P11"};
    QTest::newRow("minus belongs to the prefix") << "X-9" << 2 << 1 << QStringList{"X-9", "X-10"};
    QTest::newRow("blanks dropped") << " A7 " << 2 << 1 << QStringList{"A7", "A8"};
    QTest::newRow("blank inside kept") << "SHELF 1" << 2 << 1 << QStringList{"SHELF 1", "SHELF 2"};
    // The numbers run 10, 5, 0. Zeros pad them to two digits, and 0 itself is still allowed.
    QTest::newRow("counting down") << "P10" << 3 << -5 << QStringList{"P10", "P05", "P00"};
    QTest::newRow("one") << "2A4S1C201P3" << 1 << 1 << QStringList{"2A4S1C201P3"};
    QTest::newRow("up to the 32-bit limit") << "2147483646" << 2 << 1 << QStringList{"2147483646", "2147483647"};
    // The range is judged by value, not by length: fourteen digits, but the number is 1.
    QTest::newRow("leading zeros do not count against the range")
        << "00000000000001" << 2 << 1 << QStringList{"00000000000001", "00000000000002"};
    // The last number is 1 + 9999 = 10000, which just fills the five digits.
    QTest::newRow("the largest count") << "L00001" << 10000 << 1 << QStringList{"L00001", "L10000"};
}

void TestLabelSeries::series()
{
    QFETCH(QString, first);
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(QStringList, expected);
    const LabelSeries s = numberedSeries(first, count, step);
    // Checked first, so that an unexpected refusal is reported with its sentence and the list is
    // not read while empty.
    QVERIFY2(s.ok(), qPrintable(s.error));
    QCOMPARE(s.fault, LabelSeries::Fault::None);
    QCOMPARE(s.texts.size(), count);
    // Short lists are compared whole. For a longer series the row gives two texts, and only the
    // ends are compared; the size check above covers the number between them.
    if (expected.size() == count)
        QCOMPARE(s.texts, expected);
    else
        QCOMPARE((QStringList{s.texts.front(), s.texts.back()}), expected);
}

void TestLabelSeries::refused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("fault");
    // The faults go through the table as int, a type QtTest can store and print without
    // registration.
    const int first = int(LabelSeries::Fault::First), countF = int(LabelSeries::Fault::Count),
              stepF = int(LabelSeries::Fault::Step);
    const QString noNumber = QStringLiteral("First Text must end in a number");
    const QString range = QStringLiteral("The numbers of the series must stay from 0 to 2147483647");
    QTest::newRow("no number") << "ABC" << 5 << 1 << noNumber << first;
    QTest::newRow("empty") << "" << 5 << 1 << noNumber << first;
    QTest::newRow("blanks only") << "   " << 5 << 1 << noNumber << first;
    QTest::newRow("number not at the end") << "P1A" << 5 << 1 << noNumber << first;
    QTest::newRow("count 0") << "P1" << 0 << 1 << QStringLiteral("Count must be from 1 to 10000") << countF;
    QTest::newRow("count negative") << "P1" << -3 << 1 << QStringLiteral("Count must be from 1 to 10000") << countF;
    QTest::newRow("count 10001") << "P1" << 10001 << 1 << QStringLiteral("Count must be from 1 to 10000") << countF;
    QTest::newRow("step 0") << "P1" << 5 << 0 << QStringLiteral("Step must not be 0") << stepF;
    // The third number would be 2147483648, one past the limit. The first text is in range, so the
    // count is blamed.
    QTest::newRow("past 32 bits") << "2147483646" << 3 << 1 << range << countF;
    // With a count of 1 nothing is added, so the first text alone is out of range and gets the
    // blame.
    QTest::newRow("first too large") << "A99999999999" << 1 << 1 << range << first;
    // 10 - 2 * 6 = -2: a series that falls below 0 has its own sentence and blames the step.
    QTest::newRow("below 0") << "P10" << 3 << -6 << QStringLiteral("The series would go below 0") << stepF;
    // The last number would be 1 + 9999 * 2147483647, about 2.1e13. A product taken in 32 bits
    // would overflow and could appear to be in range.
    QTest::newRow("huge step") << "P1" << 10000 << 2147483647 << range << countF;
}

void TestLabelSeries::refused()
{
    QFETCH(QString, first);
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(QString, error);
    QFETCH(int, fault);
    const LabelSeries s = numberedSeries(first, count, step);
    QVERIFY(!s.ok());
    QCOMPARE(s.error, error);
    QCOMPARE(int(s.fault), fault);
    QVERIFY(s.texts.isEmpty());
}

void TestLabelSeries::countsLikeIncTrailingNumber_data()
{
    // The first texts are chosen to cross widths within 1200 numbers: "P08" runs to "P1207",
    // through two, three and four digits, while "C0995" loses its leading zero at "C1000".
    QTest::addColumn<QString>("first");
    QTest::newRow("P08") << "P08";
    QTest::newRow("C0995") << "C0995";
    QTest::newRow("7") << "7";
    QTest::newRow("X-98") << "X-98";
}

void TestLabelSeries::countsLikeIncTrailingNumber()
{
    // Step 1 gives what advancing the text one at a time gives.
    QFETCH(QString, first);
    const LabelSeries s = numberedSeries(first, 1200, 1);
    QVERIFY(s.ok());
    for (qsizetype i = 1; i < s.texts.size(); ++i)
        QCOMPARE(s.texts[i], LabelLayout::IncTrailingNumber(s.texts[i - 1]));
}

// No application object is made; these tests handle nothing but strings.
QTEST_APPLESS_MAIN(TestLabelSeries)
#include "test_label_series.moc"
