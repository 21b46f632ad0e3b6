#include "Application.h"
#include "PreviewDialog.h"
#include "Style.h"
#include "uMain.h"
#include "uReport.h"

int main(int argc, char** argv)
{
    // Forms scale with the screen's DPI; fractional factors are kept as they are.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    TagwrightApplication app(argc, argv);
    style::applyStyle(app, style::desktopColorScheme());

    TMain mainWindow;
    Main = &mainWindow;
    TReport reportHost;
    Report = &reportHost;
    report::Report::setPreviewHandler(&PreviewDialog::showModal);

    mainWindow.show();
    const int rc = app.exec();
    report::Report::setPreviewHandler({});
    Report = nullptr;
    Main = nullptr;
    return rc;
}
