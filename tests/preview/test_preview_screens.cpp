// Screenshots of the preview for people to look at: a run of tape labels, an A4 sheet,
// the find highlight, and the dark style. Written to <build>/test-output/preview/.
#include "PageView.h"
#include "PreviewDialog.h"
#include "ReportFixtures.h"
#include "Style.h"
#include "TestFiles.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The screens are saved for people to look at and compared with nothing; a test fails here when a
// window is not exposed or a picture cannot be saved.
class TestPreviewScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screens();

private:
    QTemporaryDir FTmp;
};

void TestPreviewScreens::initTestCase()
{
    // Settings go to a temporary folder, so what the user has saved neither changes the pictures
    // nor gets overwritten. This has to come before the first dialog is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FTmp.path());
}

void TestPreviewScreens::screens()
{
    const QString out = testOutputDir(QStringLiteral("preview"));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString tag = scale == QLatin1String("1") ? QString() : QStringLiteral("@") + scale + QStringLiteral("x");
    // Shows the preview, sets it up as a user would, and saves what it looks like.
    auto grab = [&](PreviewDialog& d, const QString& name, const std::function<void()>& setUp) {
        d.resize(1100, 640);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Zooming and scrolling wait until the window is exposed, because they work on the size
        // the view has on screen.
        setUp();
        QVERIFY(d.grab().save(out + QLatin1Char('/') + name + tag + QStringLiteral(".png")));
    };
    const auto tapes = fixtures::tapeRun({QStringLiteral("SHELF 2"), QStringLiteral("SKN+001"), QStringLiteral("IP 192.168.1.91"),
                                          QStringLiteral("ROUTE-A TF 1234"), QStringLiteral("W"), QStringLiteral("NODE SHELF 3")});
    {
        PreviewDialog d(tapes);
        grab(d, QStringLiteral("tape-run"), [&] {
            d.pageView()->setZoom(2.0);
            d.pageView()->scrollToPage(2);
        });
    }
    {
        PreviewDialog d(fixtures::blockSheets(2, 36, 20));
        grab(d, QStringLiteral("a4-sheet"), [&] { d.act_ZoomWholePageExecute(); });
    }
    {
        PreviewDialog d(tapes);
        grab(d, QStringLiteral("find-highlight"), [&] {
            d.pageView()->setZoom(2.0);
            d.act_FindExecute();
            d.findChild<QLineEdit*>(QStringLiteral("edt_Find"))->setText(QStringLiteral("shelf"));
            d.act_FindNextExecute();
            d.act_FindNextExecute();
        });
    }
    // The style belongs to the whole application, so the dark picture comes last; set earlier, it
    // would colour the other pictures too.
    style::applyStyle(*qApp, style::ColorScheme::Dark);
    {
        PreviewDialog d(tapes);
        grab(d, QStringLiteral("dark"), [&] {
            d.pageView()->setZoom(2.0);
            d.act_FindExecute();
            d.findChild<QLineEdit*>(QStringLiteral("edt_Find"))->setText(QStringLiteral("SKN"));
            d.act_FindNextExecute();
        });
    }
}

QTEST_MAIN(TestPreviewScreens)
#include "test_preview_screens.moc"
