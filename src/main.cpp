#include "Allocator.h"
#include "Application.h"
#include "CommandLine.h"
#include "Style.h"
#include "uMain.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before the window system is touched, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qPrintable(cli::versionLine()));
        return 0;
    }
    report::tuneAllocator();
    // With other arguments the labels are made without a window (see CommandLine.h).
    if (cli::requested(argc, argv)) {
        cli::prepareHeadless();
        QGuiApplication app(argc, argv);
        return cli::runProcess();
    }
    // Forms scale with the screen's DPI; fractional factors are kept as they are.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    TagwrightApplication app(argc, argv);
    style::followDesktopColorScheme(app);

    TMain mainWindow;
    mainWindow.show();
    return app.exec();
}
