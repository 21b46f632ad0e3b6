// The command line: its arguments, and the program run as a process of its own, making the
// same pages as Simple Labels does for the same lines.
#include "CliRunner.h"
#include "CommandLine.h"
#include "CommandLine.Table.h"
#include "PtouchDevice.h"
#include "DialogDriver.h"
#include "LabelLayout.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "Renderer.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "uSimple_Labels.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines that lay out nearly alike, an empty one, blanks at an end, spreadsheet cells, CR LF
// and text beyond ASCII.
const QByteArray kList = "ODF-1 TRAY 1\nODF-1 TRAY 11\nODF-1 TRAY 1 \n\nSKN\t001\r\nKABEL \xc3\x98 5 MM\nIIIIIIII\nWWWWWWWW\n";
// What pdfPageTexts reads from the eight labels of kList, one per line. The tab has become a
// blank, the CR is gone and the empty line keeps a label of its own. The third text looks like the
// first because pdfPageTexts trims it; the blank at its end still makes the label wider, as
// pdfMatchesDialog checks.
const QStringList kTexts{"ODF-1 TRAY 1", "ODF-1 TRAY 11", "ODF-1 TRAY 1", "", "SKN 001",
                         QString::fromUtf8("KABEL \xc3\x98 5 MM"), "IIIIIIII", "WWWWWWWW"};

// The pages Simple Labels makes when the list is pasted into it, as a user would.
std::shared_ptr<const report::PreparedReport> dialogRun(const QByteArray& list, bool twelve, int margin)
{
    // Gives the pages of the last preview, or null when the dialog could not be shown active, so
    // callers check the result before they use it.
    RunSeams seams;
    TSimple_Labels d(seams.host);
    if (!showActive(d))
        return nullptr;
    QApplication::clipboard()->setText(QString::fromUtf8(list));
    control<QAction>(&d, "act_Paste")->trigger();
    // For the other tape the dialog is left at its own choice, which callers compare with --tape
    // 9; a different default in the dialog would make them fail.
    if (twelve)
        chooseItem(&d, "cb_PrintEnds", QStringLiteral("12mm"));
    typeInto(control(&d, "spin_TextMargin"), QString::number(margin));
    click(&d, "btn_Ok");
    // A message does not end the run here; it is logged so that a null or odd result can be
    // explained.
    if (!seams.messages.entries().isEmpty())
        qWarning("the dialog said: %s", qPrintable(seams.messages.texts().join(' ')));
    return seams.preview.last();
}

// Page sizes in mm from pdfinfo's "W x H pts".
QList<QSizeF> sizesMm(const QStringList& pdfinfoSizes)
{
    QList<QSizeF> out;
    for (const QString& s : pdfinfoSizes) {
        // "72 x 36 pts" splits into 72, x, 36 and pts, so the numbers are parts 0 and 2. At 72
        // points to the inch that is 25.4 by 12.7 mm. A missing part reads as 0.
        const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        out << QSizeF(parts.value(0).toDouble() * 25.4 / 72, parts.value(2).toDouble() * 25.4 / 72);
    }
    return out;
}

// The data rows are built before the test has its temporary folder, so they write %DIR% and the
// test fills it in. A plain replace leaves other percent signs alone, such as the %1 in one of the
// file names, which QString::arg would take for its own.
QString placeholders(QString arg, const QTemporaryDir& dir)
{
    return arg.replace(QStringLiteral("%DIR%"), dir.path());
}

QStringList placeholders(QStringList args, const QTemporaryDir& dir)
{
    for (QString& a : args)
        a = placeholders(a, dir);
    return args;
}

} // namespace

// Some tests call cli::parseArguments, cli::usage or cli::run in this process; the others start
// the binary through runTagwright and look at exit code, streams and files. The exit codes they
// hold it to are 0 for done, 1 for an output that could not be written, and 2 for arguments or
// input that were refused. The reference pages come from the dialog, driven in this process by
// dialogRun.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so dialogRun cannot paste a text left
    // over from an earlier one.
    void init() { QApplication::clipboard()->clear(); }
    void parse_data();
    void parse();
    void help();
    void helpNamesEveryOption();
    void everyNameReadsOneWay();
    void readmeShowsTheUsage();
    void version();
    void deviceRun_data();
    void deviceRun();
    void longTextsAreQuotedShort();
    void badArguments_data();
    void badArguments();
    void badInput_data();
    void badInput();
    void pdfMatchesDialog_data();
    void pdfMatchesDialog();
    void pngMatchesDialog();
    void savedRun();
    void mixedTapesAreNotPrinted();
    void unwritableOutput_data();
    void unwritableOutput();
    void fullDisk();
    void fifoInput();
    void noDisplayNeeded();
    void noPdfOntoATerminal();
    void listNamedAsOutput_data();
    void listNamedAsOutput();
};

// Each row gives a command line and all the settings it must lead to, including those it does not
// mention, so a changed default shows up here as well.
void TestCli::parse_data()
{
    using O = cli::Options::Output;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("twelve");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("output");   // -1: a PDF on standard output
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("dpi");
    const QString simple = QStringLiteral("--simple"), open = QStringLiteral("--open");
    QTest::newRow("defaults") << QStringList{"--simple"} << simple << false << 1 << -1 << "" << "" << 300;
    // Every value differs from the defaults row. Margin 0 here and 50 in the next row are the two
    // ends of the range that badArguments_data gives.
    QTest::newRow("everything") << QStringList{"--simple", "--tape", "12", "--margin", "0", "--png", "out", "--dpi", "600", "list.txt"}
                                << simple << true << 0 << int(O::Png) << "out" << "list.txt" << 600;
    // A value may follow its option after = as well as in an argument of its own, and the task
    // flag need not come first. The lone dash is kept as the input's name.
    QTest::newRow("with =") << QStringList{"--tape=12", "--pdf=a.pdf", "--margin=50", "--simple", "-"}
                            << simple << true << 50 << int(O::Pdf) << "a.pdf" << "-" << 300;
    // After -- an argument is a file name even if it begins with dashes.
    QTest::newRow("a list named like an option") << QStringList{"--simple", "--", "--odd.txt"}
                                                 << simple << false << 1 << -1 << "" << "--odd.txt" << 300;
    QTest::newRow("open and print") << QStringList{"--open", "run.tgp", "--print", "P700"}
                                    << open << false << 1 << int(O::Print) << "P700" << "run.tgp" << 300;
}

void TestCli::parse()
{
    QFETCH(QStringList, args);
    QFETCH(QString, task);
    QFETCH(bool, twelve);
    QFETCH(int, margin);
    QFETCH(int, output);
    QFETCH(QString, target);
    QFETCH(QString, input);
    QFETCH(int, dpi);
    // Only the arguments are read here, so list.txt, run.tgp and the queue P700 need not exist.
    const cli::ParseResult r = cli::parseArguments(args);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The task is checked before the next line follows it to its flag.
    QVERIFY(r.options.task);
    QCOMPARE(r.options.task->flag, task);
    QCOMPARE(r.options.tape == LabelLayout::TapeWidth::Tape12mm, twelve);
    QCOMPARE(r.options.marginMm, margin);
    // An output that was not given maps to -1, the number the rows use for it.
    QCOMPARE(r.options.output ? int(*r.options.output) : -1, output);
    QCOMPARE(r.options.target, target);
    QCOMPARE(r.options.input, input);
    QCOMPARE(r.options.dpi, dpi);
}

void TestCli::help()
{
    const CliRun r = runTagwright({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // Help that was asked for is a result, not an error: it goes to standard output and standard
    // error stays empty.
    QVERIFY(r.err.isEmpty());
    QVERIFY(r.out.startsWith("Usage:\n  tagwright --simple [--tape MEDIUM] [--margin MM]"));
    QVERIFY(r.out.contains("--open RUN.tgp"));
}

// Every option a task takes is in its usage line (an output's in the output line) and has a
// line of its own below, so that --help cannot leave one out.
void TestCli::helpNamesEveryOption()
{
    const QString help = cli::usage();
    const QStringList lines = help.split(u'\n');
    // The choice of outputs runs over several lines of the help, one with the label and others
    // that begin with a bar under it. They are joined so that one search covers them all. If that
    // layout changes, the text comes out empty and the check below fails, rather than each option
    // in turn.
    const QString outputLine = lines.filter(QStringLiteral("  output: ")).value(0) + lines.filter(QStringLiteral("          | ")).join(u' ');
    QVERIFY(!outputLine.isEmpty());
    // An option counts as described when a line begins with two blanks, its name and another
    // blank. The last blank keeps a longer name with the same beginning from counting.
    const auto described = [&](const QString& name) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(QStringLiteral("  ") + name + u' '); });
    };
    for (const cli::Task& task : cli::tasks()) {
        const QString usage = task.synopsis;
        QVERIFY2(usage.contains(task.flag), qPrintable(task.flag));
        QVERIFY2(described(task.flag), qPrintable(task.flag));
        // alsoTakes holds bare names and options holds whole rows; both are checked in the same
        // way, so they go into one list of names.
        QStringList names = task.alsoTakes;
        for (const cli::OptionRow& row : task.options)
            names << row.name;
        for (const QString& name : names) {
            // The name must end where it is found. The word boundary rejects --tape inside
            // --tapes, and the look-ahead rejects it inside --tape-end, where the dash would pass
            // for a boundary.
            QVERIFY2(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("\\b(?!-)")).match(usage).hasMatch(),
                     qPrintable(task.flag + " does not show " + name));
            QVERIFY2(described(name), qPrintable(name));
        }
    }
    for (const cli::OptionRow& row : cli::outputOptions()) {
        // An option with a value must be shown together with it, a blank between the two; a plain
        // flag is looked for by its name alone.
        QVERIFY2(outputLine.contains(row.name + (row.value.isEmpty() ? QString() : u' ' + row.value)), qPrintable(row.name));
        QVERIFY2(described(row.name), qPrintable(row.name));
    }
}

// An option is found by its name before the task is known: two rows of one name (a new label
// type's --count beside the patch panel's) would store one's value in the other's settings.
void TestCli::everyNameReadsOneWay()
{
    // Task flags belong in the list too, since they share the command line with the options.
    // alsoTakes is left out: it holds names, not rows, and would count a name again for each task
    // that takes it.
    QStringList names;
    for (const cli::Task& task : cli::tasks()) {
        names << task.flag;
        for (const cli::OptionRow& row : task.options)
            names << row.name;
    }
    // These rows are added once, outside the loop over the tasks.
    for (const cli::OptionRow& row : cli::sharedOptions() + cli::outputOptions())
        names << row.name;
    // A name finds itself, so a count of 1 means that it is unique.
    for (const QString& name : names)
        QVERIFY2(names.count(name) == 1, qPrintable(name + " is the name of two rows"));
}

// The README's usage under "Command line" is the program's own.
void TestCli::readmeShowsTheUsage()
{
    const QString readme = QString::fromUtf8(readFile(QStringLiteral(TW_README)));
    // The line breaks on both sides make this match the whole heading only, not the same words
    // inside a sentence or a longer heading.
    const qsizetype section = readme.indexOf(QStringLiteral("\n## Command line\n"));
    QVERIFY(section >= 0);
    // The 4 steps over the three backticks and their line break, so the block starts with the
    // first line inside the fence. The fence carries no language name, or this search would pass
    // it by.
    const qsizetype open = readme.indexOf(QStringLiteral("```\n"), section) + 4;
    const QString block = readme.mid(open, readme.indexOf(QStringLiteral("```\n"), open) - open);
    // The usage lines are those before the first empty line of the help, without the "Usage:" line
    // at their head.
    QStringList usage = cli::usage().section(QStringLiteral("\n\n"), 0, 0).split(u'\n').mid(1);
    // The help indents these lines by two blanks and the README does not.
    for (QString& line : usage)
        line = line.mid(2);
    // The block still has the line break before its closing fence, which join does not put after
    // the last line.
    QCOMPARE(block, usage.join(u'\n') + u'\n');
}

// On its own, with or without a window system; the same line from the command line's own run.
void TestCli::version()
{
    CliOptions bare;
    // Without a display or a chosen platform, a program that set up a window first would fail here
    // or complain on standard error.
    bare.bareEnvironment = true;
    const CliRun r = runTagwright({QStringLiteral("--version")}, bare);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // The pattern covers the whole output: the name, four numbers with dots between them and a
    // line break, with nothing before or after.
    QVERIFY2(QRegularExpression(QStringLiteral("^Tagwright \\d+\\.\\d+\\.\\d+\\.\\d+\n$")).match(QString::fromUtf8(r.out)).hasMatch(),
             r.out.constData());
    QBuffer out;
    // The buffer has to be open for writing before the run gets it as its output stream.
    out.open(QIODevice::WriteOnly);
    cli::Streams streams;
    streams.out = &out;
    QCOMPARE(cli::run({QStringLiteral("--version")}, streams), int(cli::ExitOk));
    // Both ways must give the same bytes, so the child's output serves as the expected text and no
    // version number is written here.
    QCOMPARE(out.data(), r.out);
}

// Each row is a command line that must be refused and the exact sentence for it. The sentences are
// part of what is tested, so a change of wording in the program has to be made here as well.
void TestCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sentence");
    // The ending for a missing value, an unknown option or a missing task, where the user may not
    // know what exists. Rows about a wrong value or a wrong combination do without it, since the
    // sentence itself says what is allowed.
    const QString help = QStringLiteral("; see tagwright --help.");
    QTest::newRow("tape 7") << QStringList{"--simple", "--tape", "7"} << "The tape must be 3.5, 6, 9, 12, 18, 24 or 36 (mm) or a tube, hse-5.8, hse-8.8, hse-11.7, hse-17.7, hse-23.6, hse3-5.2, hse3-9, hse3-11.2 or hse3-21, not \"7\".";
    QTest::newRow("margin 51") << QStringList{"--simple", "--margin", "51"}
                               << "The margin must be a whole number from 0 to 50 (mm), not \"51\".";
    // The = ties the value to its option, although the value begins with a dash itself.
    QTest::newRow("margin -1") << QStringList{"--simple", "--margin=-1"}
                               << "The margin must be a whole number from 0 to 50 (mm), not \"-1\".";
    QTest::newRow("margin 1.5") << QStringList{"--simple", "--margin", "1.5"}
                                << "The margin must be a whole number from 0 to 50 (mm), not \"1.5\".";
    QTest::newRow("dpi 20") << QStringList{"--simple", "--png", "d", "--dpi", "20"}
                            << "The resolution must be a whole number from 36 to 2400 (dpi), not \"20\".";
    // 300 is also the default, as parse_data shows. The option is refused because it was given at
    // all, not because it would change something.
    QTest::newRow("dpi without png") << QStringList{"--simple", "--pdf", "a.pdf", "--dpi", "300"} << "--dpi applies only to --png.";
    QTest::newRow("two outputs") << QStringList{"--simple", "--pdf", "a.pdf", "--png", "d"}
                                 << "Choose one output: --pdf, --png, --print or --device.";
    QTest::newRow("value missing") << QStringList{"--simple", "--pdf"} << "--pdf needs a value" + help;
    QTest::newRow("empty value") << QStringList{"--simple", "--pdf="} << "--pdf needs a value" + help;
    QTest::newRow("unknown") << QStringList{"--simple", "--colour", "red"} << "Unknown option --colour" + help;
    QTest::newRow("short unknown") << QStringList{"-x"} << "Unknown option -x" + help;
    // An output and a list are both there, but neither says which kind of label to make.
    QTest::newRow("no mode") << QStringList{"--pdf", "a.pdf", "list.txt"}
                             << "Say what to make: --simple, --patch-panel, --wrap, --data FILE, --open RUN.tgp or --job SITE.tgj" + help;
    QTest::newRow("both modes") << QStringList{"--simple", "--open", "r.tgp", "--pdf", "a.pdf"}
                                << "Choose one of --simple, --patch-panel, --wrap, --data, --open and --job.";
    QTest::newRow("two lists") << QStringList{"--simple", "a.txt", "b.txt"}
                               << "Give at most one label list; \"b.txt\" is one too many.";
    // --simple may leave the output open, as the defaults row of parse_data does; a saved run has
    // to name one.
    QTest::newRow("open without output") << QStringList{"--open", "r.tgp"}
                                         << "Say where the labels of r.tgp go: --pdf, --png, --print or --device.";
    // Which of the two a script would have wanted cannot be told: neither is done.
    const QString versionAlone = QStringLiteral("--version takes no other arguments; run tagwright --version on its own.");
    QTest::newRow("version with a run") << QStringList{"--simple", "--version", "--pdf", "a.pdf"} << versionAlone;
    QTest::newRow("version first") << QStringList{"--version", "--simple"} << versionAlone;
    // A second --version counts as another argument too.
    QTest::newRow("version twice") << QStringList{"--version", "--version"} << versionAlone;
    // Values are read as typed: nothing around the digits, no sign, no exponent.
    QTest::newRow("margin with a blank") << QStringList{"--simple", "--margin", " 5"}
                                         << "The margin must be a whole number from 0 to 50 (mm), not \" 5\".";
    QTest::newRow("margin with a plus") << QStringList{"--simple", "--margin", "+5"}
                                        << "The margin must be a whole number from 0 to 50 (mm), not \"+5\".";
    QTest::newRow("dpi with a unit") << QStringList{"--simple", "--png", "d", "--dpi", "300dpi"}
                                     << "The resolution must be a whole number from 36 to 2400 (dpi), not \"300dpi\".";
    QTest::newRow("pitch as an exponent") << QStringList{"--patch-panel", "--pitch", "1e1", "--first", "P1", "--count", "2"}
                                          << "--pitch must be a number of mm, not \"1e1\".";
    QTest::newRow("pitch with a blank") << QStringList{"--patch-panel", "--pitch", "16 ", "--first", "P1", "--count", "2"}
                                        << "--pitch must be a number of mm, not \"16 \".";
    QTest::newRow("tape twice") << QStringList{"--simple", "--tape", "9", "--tape", "12"} << "Give --tape only once.";
    QTest::newRow("open twice") << QStringList{"--open", "a.tgp", "--open", "b.tgp", "--pdf", "a.pdf"} << "Give --open only once.";
    // A task flag takes no value, so the text is not split at the = and is quoted whole as an
    // unknown option.
    QTest::newRow("a flag with a value") << QStringList{"--simple=yes"} << "Unknown option --simple=yes" + help;
    // A long text is quoted by its beginning only, with its full length after it in groups of
    // three digits, so the refusal stays readable.
    QTest::newRow("a long value") << QStringList{"--simple", "--tape", QString(100000, u'9')}
                                  << "The tape must be 3.5, 6, 9, 12, 18, 24 or 36 (mm) or a tube, hse-5.8, hse-8.8, hse-11.7, hse-17.7, hse-23.6, hse3-5.2, hse3-9, hse3-11.2 or hse3-21, not \"9999999999999999999999999...\" (100 000 characters).";
    // The length counts the two dashes: 100000 letters and 2 make 100 002.
    QTest::newRow("a long option") << QStringList{"--simple", "--" + QString(100000, u'x')}
                                   << "Unknown option \"--xxxxxxxxxxxxxxxxxxxxxxx...\" (100 002 characters)" + help;
    // 5000 characters is past the limit of 4096, so the name is refused while the arguments are
    // read, before any file is tried.
    QTest::newRow("a long file name") << QStringList{"--simple", "--pdf", QString(5000, u'a')}
                                      << "The name \"aaaaaaaaaaaaaaaaaaaaaaaaa...\" (5 000 characters) is longer than the 4096 characters a file name can have.";
    QTest::newRow("a list after a run") << QStringList{"--open", "r.tgp", "--pdf", "a.pdf", "list.txt"}
                                        << "--open takes no label list; \"list.txt\" is not an option.";
    // --status stands without a task here. A list and a print setting, as in the next row, get the
    // same answer.
    QTest::newRow("status with a list") << QStringList{"--device", "usb", "--status", "list.txt"}
                                        << "--status only asks the printer; it takes no labels and no print settings.";
    QTest::newRow("status with an output") << QStringList{"--device", "usb", "--status", "--cut", "end"}
                                           << "--status only asks the printer; it takes no labels and no print settings.";
    QTest::newRow("from on a queue") << QStringList{"--simple", "--print", "P700", "--from", "3"} << "--from applies only to --device.";
    QTest::newRow("quiet into a PDF") << QStringList{"--simple", "--pdf", "a.pdf", "--quiet"} << "--quiet applies only to --device.";
    QTest::newRow("trace into a PDF") << QStringList{"--simple", "--trace", "t.log"} << "--trace applies only to --device.";
    // Labels are counted from 1, so 0 is no label of the run.
    QTest::newRow("from 0") << QStringList{"--simple", "--device", "usb", "--from", "0"}
                            << "--from must be the number of a label of the run, 1 for the first, not \"0\".";
    QTest::newRow("from a name") << QStringList{"--simple", "--device", "usb", "--from", "P07"}
                                 << "--from must be the number of a label of the run, 1 for the first, not \"P07\".";
    // The two refusals for saved runs name different tasks: a tape can be set for three kinds of
    // label, a margin for --simple only.
    QTest::newRow("open with tape") << QStringList{"--open", "r.tgp", "--tape", "12", "--pdf", "a.pdf"}
                                    << "A saved run keeps its own tape; --tape applies only to --simple, --patch-panel or --wrap.";
    QTest::newRow("open with margin") << QStringList{"--open", "r.tgp", "--margin", "2", "--pdf", "a.pdf"}
                                      << "A saved run keeps its own margins; --margin applies only to --simple.";
}

void TestCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    CliOptions o;
    // Relative names in the rows, such as a.pdf or the folder d, would be made in this folder,
    // where the last check of the test finds them.
    o.workDir = dir.path();
    // One good label is on offer, so an empty input cannot be the cause of the refusal.
    o.input = "A\n";
    const CliRun r = runTagwright(args, o);
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errText(), sentence);
    QVERIFY(r.out.isEmpty());
    // Nothing is written when the arguments are refused.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QString>("sentence");
    // Each row asks for the same PDF, and badInput checks that it was not made. In the rows, %DIR%
    // and %LONG% stand for what is known only once the test runs.
    const QStringList pdf{"--pdf", "%DIR%/out.pdf"};
    QTest::newRow("missing") << (QStringList{"--simple", "%DIR%/none.txt"} + pdf) << QByteArray()
                             << "\"%DIR%/none.txt\" could not be opened (No such file or directory).";
    QTest::newRow("folder") << (QStringList{"--simple", "%DIR%/sub"} + pdf) << QByteArray()
                            << "\"%DIR%/sub\" is a folder, not a label list.";
    // The device reports no size and never ends, so the limit has to hold while reading; looking
    // up the size beforehand would not stop it.
    QTest::newRow("link to /dev/zero") << (QStringList{"--simple", "%DIR%/zero.txt"} + pdf) << QByteArray()
                                       << "\"%DIR%/zero.txt\" is larger than 4 MB, too large for a label list.";
    QTest::newRow("megabytes of text") << (QStringList{"--simple", "%DIR%/big.txt"} + pdf) << QByteArray()
                                       << "\"%DIR%/big.txt\" is larger than 4 MB, too large for a label list.";
    // One line over the limit of 10000; badInput writes the lines P0 to P10000.
    QTest::newRow("one line too many") << (QStringList{"--simple", "%DIR%/many.txt"} + pdf) << QByteArray()
                                       << "\"%DIR%/many.txt\" holds 10001 lines, more than the 10000 labels of one run.";
    // A name with what looks like a placeholder in it is shown as it is.
    QTest::newRow("a name with %1 in it") << (QStringList{"--simple", "%DIR%/rack %1.txt"} + pdf) << QByteArray()
                                          << "\"%DIR%/rack %1.txt\" holds 10001 lines, more than the 10000 labels of one run.";
    // A line is held to what Simple Labels would make of it, on the tape and margin asked for.
    QTest::newRow("a line past 10000 characters") << (QStringList{"--simple", "%DIR%/wide.txt"} + pdf) << QByteArray()
        << "Line 2 of \"%DIR%/wide.txt\" holds more than 10000 characters, more than a label can carry.";
    // The first two labels are fine; the message has to count lines and name the third. On the
    // narrower default tape the length would be another one, so the row sets 12 mm and badInput
    // measures for the same tape.
    QTest::newRow("a label past 10 m") << (QStringList{"--simple", "--tape", "12"} + pdf)
                                       << ("A\nB\n" + QByteArray(1200, 'W') + "\n")
                                       << "Line 3 of standard input would make a label %LONG% m long, longer than the 10 m a label can be.";
    // The length is given because the text ends in two zero bytes; taken as a C string it would
    // stop before them.
    QTest::newRow("binary") << (QStringList{"--simple", "-"} + pdf) << QByteArray("PK\x03\x04\0\0", 6)
                            << "Standard input is not a text file.";
    // In UTF-8 the byte d8 opens a pair, and the blank after it cannot complete the pair, so the
    // text is invalid.
    QTest::newRow("not UTF-8") << (QStringList{"--simple"} + pdf) << QByteArray("KABEL \xd8 5\n")
                               << "Standard input is not UTF-8 text.";
    QTest::newRow("empty") << (QStringList{"--simple"} + pdf) << QByteArray() << "Standard input holds no labels.";
    // This file has the ending of a saved run but holds the plain list, so it has to be recognised
    // by its content.
    QTest::newRow("not a saved run") << (QStringList{"--open", "%DIR%/list.tgp"} + pdf) << QByteArray()
                                     << "The file \"list.tgp\" is not a Tagwright prepared output file.";
    QTest::newRow("no saved run") << (QStringList{"--open", "%DIR%/none.tgp"} + pdf) << QByteArray()
                                  << "The file \"%DIR%/none.tgp\" could not be opened (No such file or directory).";
}

void TestCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.txt"))));
    QByteArray big;
    // Lines of 1000 bytes are added until the size has passed the limit, by 1000 bytes at most. At
    // 4 MB that is a little over 4000 lines of 999 characters, within the limits for lines and for
    // characters, so only the size can be the cause.
    while (big.size() <= cli::kMaxInputBytes)
        big += QByteArray(999, 'X') + '\n';
    writeFile(dir.filePath(QStringLiteral("big.txt")), big);
    QByteArray many;
    // The <= gives one line more than the limit allows.
    for (int i = 0; i <= LabelLayout::kMaxSimpleLabelsPerRun; ++i)
        many += "P" + QByteArray::number(i) + "\n";
    writeFile(dir.filePath(QStringLiteral("many.txt")), many);
    writeFile(dir.filePath(QStringLiteral("rack %1.txt")), many);
    writeFile(dir.filePath(QStringLiteral("list.tgp")), kList);
    // The second line is one character over the limit of 10000, and the short first line makes the
    // number in the message worth checking.
    writeFile(dir.filePath(QStringLiteral("wide.txt")), "A\n" + QByteArray(10001, 'I') + "\n");
    // Measured at run time, because the length depends on the fonts in use. The 1200 letters and
    // the tape must stay the same as in the row "a label past 10 m".
    const double longMm = LabelLayout::tapeLabelLengthMm(QString(1200, u'W'), LabelLayout::simpleLabelFontSize(LabelLayout::TapeWidth::Tape12mm));

    CliOptions o;
    o.input = stdinData;
    const CliRun r = runTagwright(placeholders(args, dir), o);
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 2);
    // The message gives metres with two decimals, so 12340 mm would read 12.34. Sentences without
    // %LONG% pass through unchanged.
    QCOMPARE(r.errText(), placeholders(sentence, dir).replace("%LONG%", QString::number(longMm / 1000, 'f', 2)));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

// The rows pair each way of handing over list and PDF with a margin of its own, one of them on the
// other tape.
void TestCli::pdfMatchesDialog_data()
{
    QTest::addColumn<bool>("twelve");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("how");   // file, stdin, stdout
    QTest::newRow("9 mm from a file") << false << 1 << "file";
    QTest::newRow("12 mm, 5 mm margin, standard input") << true << 5 << "stdin";
    QTest::newRow("9 mm, no margin, standard output") << false << 0 << "stdout";
}

void TestCli::pdfMatchesDialog()
{
    QFETCH(bool, twelve);
    QFETCH(int, margin);
    QFETCH(QString, how);
    QTemporaryDir dir;
    const auto fromDialog = dialogRun(kList, twelve, margin);
    QVERIFY(fromDialog);
    const int n = int(fromDialog->pages.size());
    QCOMPARE(n, kTexts.size());
    const QString dialogPdf = dir.filePath(QStringLiteral("dialog.pdf"));
    // The dialog's pages go through exportPdf as well, so a difference between the two files comes
    // from the pages, not from two ways of writing them.
    QCOMPARE(report::exportPdf(*fromDialog, dialogPdf), QString());

    const QString listFile = dir.filePath(QStringLiteral("list.txt"));
    writeFile(listFile, kList);
    const QString cliPdf = dir.filePath(QStringLiteral("cli.pdf"));
    QStringList args{"--simple", "--tape", twelve ? "12" : "9", "--margin", QString::number(margin)};
    CliOptions o;
    // The comma in the lower branches makes two steps one statement, so both belong to the branch
    // without braces. In the last one no output is named: the PDF goes to standard output, which
    // is redirected into cliPdf so that the checks below are the same for all rows.
    if (how == QStringLiteral("file"))
        args << "--pdf" << cliPdf << listFile;
    else if (how == QStringLiteral("stdin"))
        args << "--pdf" << cliPdf << "-", o.input = kList;
    else
        args << listFile, o.stdoutFile = cliPdf;
    const CliRun r = runTagwright(args, o);
    // Compared before the exit code, so that a failing run shows its own sentence in the test log
    // and not just a number.
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);

    // Only pages 1 to n are asked for, so extra pages would not show here; the comparison of texts
    // below reads the whole file and would find them.
    const QStringList cliSizes = pdfPageSizes(cliPdf, n);
    QCOMPARE(cliSizes.size(), n);
    QCOMPARE(cliSizes, pdfPageSizes(dialogPdf, n));
    const QList<QSizeF> mm = sizesMm(cliSizes);
    for (int i = 0; i < n; ++i) {
        const report::PreparedPage page = fromDialog->pages[std::size_t(i)];
        // 0.01 mm is about 0.03 pt, which leaves room for rounding on the way through points.
        QVERIFY2(std::abs(mm[i].width() - page.paperWidth.value()) < 0.01 && std::abs(mm[i].height() - page.paperHeight.value()) < 0.01,
                 qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(cliSizes[i])));
    }
    // Nearly alike lines still make labels of their own lengths.
    QVERIFY(mm[1].width() > mm[0].width() && mm[2].width() > mm[0].width());
    // The first comparison shows that both ways agree, the second that what they agree on is
    // right.
    QCOMPARE(pdfPageTexts(cliPdf), pdfPageTexts(dialogPdf));
    QCOMPARE(pdfPageTexts(cliPdf), kTexts);
}

void TestCli::pngMatchesDialog()
{
    QTemporaryDir dir;
    const auto fromDialog = dialogRun(kList, true, 1);
    QVERIFY(fromDialog);
    const QString listFile = dir.filePath(QStringLiteral("rack3.txt"));
    writeFile(listFile, kList);
    const QString out = dir.filePath(QStringLiteral("png/new"));   // made as needed
    const CliRun r = runTagwright({"--simple", "--tape", "12", "--png", out, "--dpi", "150", listFile});
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    // With eight files each number has a single digit, so the order by name is the order of the
    // pages and the loop can pair them by index.
    const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), kTexts.size());
    // The files take the list's name without its ending and count from 1.
    QCOMPARE(names.front(), QStringLiteral("rack3-1.png"));
    for (int i = 0; i < names.size(); ++i) {
        const QImage png(QDir(out).filePath(names[i]));
        const QImage expected = report::renderPage(fromDialog->pages[std::size_t(i)], 150);
        QCOMPARE(png.size(), expected.size());
        // An image read from a PNG can have another pixel format than a freshly rendered one, and
        // QImage compares such images as different. In one common format only the pixels count.
        QVERIFY2(png.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32),
                 qPrintable(names[i]));
    }
}

void TestCli::savedRun()
{
    // A run saved from the preview prints again without the dialog.
    QTemporaryDir dir;
    const auto fromDialog = dialogRun(kList, false, 2);
    QVERIFY(fromDialog);
    const QString tgp = dir.filePath(QStringLiteral("run.tgp"));
    // The run is saved and exported from the same pages, so dialog.pdf shows what the saved file
    // has to give back.
    QCOMPARE(report::savePreparedFile(*fromDialog, tgp), QString());
    const QString dialogPdf = dir.filePath(QStringLiteral("dialog.pdf"));
    QCOMPARE(report::exportPdf(*fromDialog, dialogPdf), QString());

    const QString cliPdf = dir.filePath(QStringLiteral("again.pdf"));
    CliRun r = runTagwright({"--open", tgp, "--pdf", cliPdf});
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    const int n = int(fromDialog->pages.size());
    QCOMPARE(pdfPageSizes(cliPdf, n), pdfPageSizes(dialogPdf, n));
    QCOMPARE(pdfPageTexts(cliPdf), kTexts);

    // The folder exists already and holds run.tgp and both PDFs; the images are put beside them
    // under the name of the saved run.
    r = runTagwright({"--open", tgp, "--png", dir.path(), "--dpi", "100"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("run-8.png"))));
    // run-4 is page 3 counted from 0, the label of the empty line, which must come out as an image
    // of its full size too.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("run-4.png"))).size(), report::renderPage(fromDialog->pages[3], 100).size());
}

void TestCli::mixedTapesAreNotPrinted()
{
    // A saved run whose labels need two tapes is refused before any printer is asked.
    QTemporaryDir dir;
    report::Report rep;
    // Each call lays out its labels for a single tape, so two calls on one report are what makes a
    // mixed run.
    LabelLayout::AddSimpleLabelPages(rep, {"NINE"}, LabelLayout::TapeWidth::Tape9mm, 1);
    LabelLayout::AddSimpleLabelPages(rep, {"TWELVE"}, LabelLayout::TapeWidth::Tape12mm, 1);
    const QString tgp = dir.filePath(QStringLiteral("mixed.tgp"));
    QCOMPARE(report::savePreparedFile(*rep.Prepare(), tgp), QString());
    // No such queue has to exist: the refusal over the tapes comes before the name matters. Exit
    // code 2 puts the blame on the run, not on the output.
    const CliRun r = runTagwright({"--open", tgp, "--print", "ANY_QUEUE"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.errText().startsWith(QStringLiteral("These labels need tapes of different widths")), qPrintable(r.errText()));
}

void TestCli::unwritableOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stdoutFile");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("no such folder") << QStringList{"--pdf", "%DIR%/gone/out.pdf"} << ""
                                    << "The folder \"%DIR%/gone\" does not exist.";
    QTest::newRow("a folder as file name") << QStringList{"--pdf", "%DIR%/sub"} << ""
                                           << "\"%DIR%/sub\" is a folder, not a file name.";
    QTest::newRow("png into a file") << QStringList{"--png", "%DIR%/old.pdf"} << ""
                                     << "\"%DIR%/old.pdf\" is a file, not a folder.";
    // A folder cannot be made below a file whatever the user's rights, so this row also holds when
    // the tests run as root.
    QTest::newRow("png folder not made") << QStringList{"--png", "%DIR%/old.pdf/inner"} << ""
                                         << "The folder \"%DIR%/old.pdf/inner\" could not be made.";
    // On Linux each write to /dev/full fails as if the disk were full. The dash asks for standard
    // output by name.
    QTest::newRow("standard output full") << QStringList{"--pdf", "-"} << "/dev/full"
                                          << "The PDF could not be written to standard output.";
}

void TestCli::unwritableOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stdoutFile);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The file is in the way for two of the rows, and for all of them its content shows afterwards
    // whether anything was overwritten.
    writeFile(dir.filePath(QStringLiteral("old.pdf")), "old");
    CliOptions o;
    // The list is a good one, so the output alone can be the reason for the failure.
    o.input = kList;
    o.stdoutFile = stdoutFile;
    const CliRun r = runTagwright(QStringList{"--simple"} + placeholders(args, dir), o);
    QVERIFY(!r.crashed);
    QCOMPARE(r.errText(), placeholders(sentence, dir));
    QCOMPARE(r.exitCode, 1);
    // The folder must hold just the two entries made above. Hidden names are listed too, so a
    // temporary file left behind would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"old.pdf", "sub"}));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("old.pdf"))), QByteArray("old"));
}

void TestCli::fullDisk()
{
    // A small RAM disk that fills up mid-write.
    const SmallDisk mountPoint(64);
    TW_REQUIRE_SMALL_DISK(mountPoint);
    const QString pdf = mountPoint.filePath(QStringLiteral("labels.pdf"));
    writeFile(pdf, "old");
    QByteArray list;
    // 3000 labels stay well below the 10000 of one run, so the list itself is accepted, while the
    // PDF with its many different texts outgrows the small disk.
    for (int i = 0; i < 3000; ++i)
        list += "PATCH PANEL " + QByteArray::number(i) + " PORT " + QByteArray::number(i * 7) + "\n";
    CliOptions o;
    o.input = list;
    const CliRun r = runTagwright({"--simple", "--tape", "12", "--pdf", pdf}, o);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errText(), QStringLiteral("There is not enough room on the disk for \"%1\", so it was not written.").arg(pdf));
    // The file under the chosen name is the one that was there; nothing else is left.
    QCOMPARE(readFile(pdf), QByteArray("old"));
    // Hidden names are included so that a half-written temporary file would be noticed even under
    // a name with a leading dot.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"labels.pdf"});
}

void TestCli::fifoInput()
{
    // A named pipe another program writes the list into, a little at a time.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("list.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QProcess writer;
    // The path is passed as $0, so the shell script needs no quoting of its own for it. The
    // redirection covers the whole loop: the pipe is opened once and ends after the third line.
    // The pauses make the lines arrive apart, so a reader that stopped at the first short read
    // would miss two labels.
    writer.start(QStringLiteral("sh"), {"-c", "for i in 1 2 3; do echo \"FIFO $i\"; sleep 0.1; done > \"$0\"", fifo});
    QVERIFY(writer.waitForStarted());
    // Opening a named pipe for writing blocks until someone reads it, so the writer has to be
    // running already and may be waited for only after this run. Waiting for it first would hang.
    const CliRun r = runTagwright({"--simple", "--pdf", pdf, fifo});
    QVERIFY(writer.waitForFinished());
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(pdfPageTexts(pdf), (QStringList{"FIFO 1", "FIFO 2", "FIFO 3"}));
}

void TestCli::noDisplayNeeded()
{
    // No display, no platform chosen: still no window and nothing but the labels.
    QTemporaryDir dir;
    CliOptions o;
    o.bareEnvironment = true;
    o.input = "SHELF 2\n";
    const QString pdf = dir.filePath(QStringLiteral("shelf.pdf"));
    const CliRun r = runTagwright({"--simple", "--pdf", pdf}, o);
    // An empty standard error also rules out complaints from the toolkit about a missing display.
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(pdfPageTexts(pdf), QStringList{"SHELF 2"});
    // Without an output option the PDF goes to standard output...
    const CliRun piped = runTagwright({"--simple", "--margin", "2"}, o);
    // The same options serve again, so the same label arrives on standard input; only the output
    // option is gone.
    QCOMPARE(piped.exitCode, 0);
    QVERIFY(piped.out.startsWith("%PDF-"));
}

void TestCli::noPdfOntoATerminal()
{
    // ... but not onto a terminal. `script` (util-linux, in every Debian) gives the program one.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    QVERIFY2(!script.isEmpty(), "script is missing (Debian package bsdutils)");
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    writeFile(list, "SHELF 2\n");
    QProcess p;
    // Of the options, -q drops the start and end messages of script itself, -e makes it return the
    // exit code of the command and -c names that command, which a shell runs, hence the quotes
    // around both paths. The record script keeps goes to /dev/null.
    p.start(script, {"-qec", QStringLiteral("'%1' --simple '%2'").arg(QStringLiteral(TW_TAGWRIGHT_BINARY), list), "/dev/null"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    // On a terminal both streams of the program arrive as one, so its error sentence is read from
    // the standard output of script. Trimming takes off the line end the terminal adds.
    const QString shown = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    QCOMPARE(shown, QStringLiteral("Say where the labels go (--pdf, --png, --print or --device); a PDF is not written to a terminal."));
}

void TestCli::deviceRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("host");   // empty: USB
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("trace");
    // Port 9100 is what a device has when none is named, and the row expects it for USB as well.
    QTest::newRow("usb, the defaults") << QStringList{"--simple", "--device", "usb"} << "" << 9100 << 1 << false << "";
    QTest::newRow("network, from label 7, quietly")
        << QStringList{"--simple", "--device=tcp:10.0.0.5:9101", "--model", "PT-P750W", "--from", "7", "--quiet"} << "10.0.0.5" << 9101 << 7
        << true << "";
    // The brackets keep the colons of an IPv6 address apart from the one before a port. They are
    // not part of the host, and without a port after them the default holds.
    QTest::newRow("a saved run, traced") << QStringList{"--open", "r.tgp", "--trace", "wire.log", "--device", "tcp:[fe80::1]", "--model", "PT-P900W"}
                                         << "fe80::1" << 9100 << 1 << false << "wire.log";
    // Asking for the status needs neither a task nor labels.
    QTest::newRow("status, traced") << QStringList{"--device", "tcp:printer.lan", "--status", "--trace=t"} << "printer.lan" << 9100 << 1 << false << "t";
}

void TestCli::deviceRun()
{
    QFETCH(QStringList, args);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, from);
    QFETCH(bool, quiet);
    QFETCH(QString, trace);
    // The arguments are only read, so no printer or host is contacted.
    const cli::ParseResult r = cli::parseArguments(args);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Compared as an optional, so an output that was not set fails the check instead of being
    // read.
    QCOMPARE(r.options.output, std::optional(cli::Options::Output::Device));
    using Kind = printing::ptouch::DeviceAddress::Kind;
    QCOMPARE(r.options.device.kind, host.isEmpty() ? Kind::Usb : Kind::Tcp);
    QCOMPARE(r.options.device.host, host);
    QCOMPARE(int(r.options.device.port), port);
    QCOMPARE(r.options.from, from);
    QCOMPARE(r.options.quiet, quiet);
    QCOMPARE(r.options.trace, trace);
}

// Whatever option a megabyte is typed into, a refusal stays a sentence of a line or two.
void TestCli::longTextsAreQuotedShort()
{
    // All digits, so an option that reads a number cannot refuse it at the first character; it has
    // to deal with the length.
    const QString huge(1000000, u'7');
    QList<cli::OptionRow> rows = cli::outputOptions();
    for (const cli::Task& task : cli::tasks())
        rows << task.options;
    rows << cli::sharedOptions();
    int refused = 0;
    for (const cli::OptionRow& row : rows) {
        if (row.value.isEmpty())
            continue;
        // The long text is tried as the whole value, as the port of a network address and as its
        // host, since each of these may be quoted by a different refusal.
        for (const QString& value : {huge, QStringLiteral("tcp:h:") + huge, QStringLiteral("tcp:") + huge}) {
            const cli::ParseResult r = cli::parseArguments({QStringLiteral("--simple"), row.name, value});
            // An option may also accept the value, as one that takes free text can; the error is
            // then empty and passes.
            QVERIFY2(r.error.size() < 300, qPrintable(row.name + ": " + r.error.left(300)));
            refused += r.ok() ? 0 : 1;
        }
    }
    // A label list has no option name, so its refusal is tested apart: the second list is the one
    // quoted.
    const cli::ParseResult list = cli::parseArguments({QStringLiteral("--simple"), QStringLiteral("a.txt"), huge});
    QVERIFY(!list.ok());
    QVERIFY2(list.error.size() < 300, qPrintable(list.error.left(300)));
    // At least one value must have been refused, or the limit on the length would not have been
    // tried at all.
    QVERIFY(refused > 0);
}

// With the labels on standard input, --pdf naming a list is taken for the list it names.
void TestCli::listNamedAsOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("givenList");   // a list named as well: both were meant
    QTest::addColumn<QString>("sentence");   // empty: the PDF replaces the file
    // The case that is refused: the file holds something, does not begin like a PDF, is not named
    // like one, and no other list is given. Each of the next rows changes one of these and lets
    // the run go ahead.
    QTest::newRow("a list") << "list.txt" << QByteArray("SHELF 1\n") << false
                            << "\"%DIR%/list.txt\" is not a PDF and would be replaced by one; the labels come from standard input, "
                               "so name the list after the output: --pdf OUT.pdf %DIR%/list.txt.";
    // An empty file has no list in it that could be lost.
    QTest::newRow("an empty file") << "list.txt" << QByteArray() << false << "";
    QTest::newRow("an old PDF") << "list.txt" << QByteArray("%PDF-1.5\n") << false << "";
    // The ending counts in capitals too, and it is enough even though the file holds a list.
    QTest::newRow("named as a PDF") << "out.PDF" << QByteArray("SHELF 1\n") << false << "";
    QTest::newRow("a list read from a file") << "list.txt" << QByteArray("SHELF 1\n") << true << "";
}

void TestCli::listNamedAsOutput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(bool, givenList);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    writeFile(target, before);
    // Made in all rows, but named on the command line only where the row asks for a second list.
    writeFile(dir.filePath(QStringLiteral("other.txt")), "SHELF 2\n");
    CliOptions o;
    o.input = "SHELF 3\n";
    QStringList args{QStringLiteral("--simple"), QStringLiteral("--pdf"), target};
    if (givenList)
        args << dir.filePath(QStringLiteral("other.txt"));
    const CliRun r = runTagwright(args, o);
    // After a refusal the file must still hold exactly the bytes it had; the checks for a written
    // PDF do not apply, so the test ends here.
    if (!sentence.isEmpty()) {
        QCOMPARE(r.errText(), placeholders(sentence, dir));
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(readFile(target), before);
        return;
    }
    QVERIFY2(r.exitCode == 0, qPrintable(r.errText()));
    QVERIFY(readFile(target).startsWith("%PDF-"));
}

// With the widgets module this starts a QApplication, which dialogRun needs for the dialog and
// init for the clipboard.
QTEST_MAIN(TestCli)
#include "test_cli.moc"
