// The window icon: the program's windows carry the same artwork as the installed icon.
#include "Application.h"
#include "TestFiles.h"
#include "uMain.h"

#include <QPainter>
#include <QtTest>

// Checks that the icon the application sets, the one its main window carries and the one handed to
// the platform window all have the same pixels as the PNG files in the source tree. The images
// compared pass through one conversion first, so a difference means different artwork and not
// different storage. The last test also paints a screenshot into the test output folder for a
// person to look at. The program's own application object must exist before the tests run, because
// nothing here sets an icon.
class TestWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsTheInstalledArtwork_data();
    void everySizeIsTheInstalledArtwork();
    void mainWindowShowsIt();
};

// QImage's comparison treats images of different formats as unequal, so both sides are brought to
// one format before they are compared.
static QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TestWindowIcon::everySizeIsTheInstalledArtwork_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestWindowIcon::everySizeIsTheInstalledArtwork()
{
    QFETCH(int, size);
    const QIcon icon = QApplication::windowIcon();
    QVERIFY2(!icon.isNull(), "The application has no window icon");
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QStringLiteral("No %1 px icon").arg(size)));
    // TW_SOURCE_DIR must name the source tree; when it is unset the path starts at /data and the
    // null check below reports the file.
    const QString file = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/data/icons/tagwright-%1.png").arg(size);
    const QImage installed(file);
    QVERIFY2(!installed.isNull(), qPrintable("Cannot read " + file));
    QCOMPARE(argb(icon.pixmap(QSize(size, size)).toImage()), argb(installed));
}

void TestWindowIcon::mainWindowShowsIt()
{
    TMain w;
    w.resize(928, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage expected = argb(QApplication::windowIcon().pixmap(QSize(32, 32)).toImage());
    QCOMPARE(argb(w.windowIcon().pixmap(QSize(32, 32)).toImage()), expected);
    // The platform window exists once the widget has been shown, so this has to follow show().
    QVERIFY(w.windowHandle());
    QCOMPARE(argb(w.windowHandle()->icon().pixmap(QSize(32, 32)).toImage()), expected);

    // The offscreen platform draws no frame: the screenshot puts a title bar of the window's
    // own icon and caption above the window, and the icon's sizes beside each other below it.
    const QImage window = w.grab().toImage();
    const int bar = 40;
    const int strip = 256 + 16;
    QImage shot(window.width(), bar + window.height() + strip, QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter p(&shot);
    p.fillRect(QRect(0, 0, shot.width(), bar), QColor(0x3c, 0x3f, 0x41));
    p.drawPixmap(4, 4, w.windowIcon().pixmap(QSize(32, 32)));
    p.setPen(Qt::white);
    p.drawText(QRect(44, 0, shot.width() - 48, bar), Qt::AlignVCenter, w.windowTitle());
    p.drawImage(0, bar, window);
    int x = 8;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // Adding 256 - size lines the icons up along their lower edges: the 16 px icon starts 240
        // px lower than the 256 px one.
        p.drawPixmap(x, bar + window.height() + 8 + (256 - size), QApplication::windowIcon().pixmap(QSize(size, size)));
        x += size + 16;
    }
    p.end();
    const QString path = testOutputDir(QStringLiteral("package")) + QStringLiteral("/main-window-icon.png");
    QVERIFY2(shot.save(path), qPrintable("Cannot write " + path));
}

int main(int argc, char** argv)
{
    TagwrightApplication app(argc, argv);
    TestWindowIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_icon.moc"
