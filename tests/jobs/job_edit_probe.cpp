// Opens the main window, adds a run through its dialog as a user does, says "edited" on
// standard output and waits to be killed: what the next start finds is what a crash leaves.
#include "DialogDriver.h"
#include "uMain.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The names the test runs under, so that both find one recovery file.
    if (argc == 3) {
        QCoreApplication::setOrganizationName(QString::fromLocal8Bit(argv[1]));
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[2]));
    }
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    executeWhile([&w] { w.action("act_ATNShelf")->trigger(); return 0; }, [](QDialog* d) {
        typeInto(d, "edt_NodeID", QStringLiteral("ATN7"));
        typeInto(d, "edt_NodeIP", QStringLiteral("10.0.0.7"));
        click(d, "btn_Ok");
    });
    std::printf("edited %d\n", int(w.Job.job().runs.size()));
    std::fflush(stdout);
    return app.exec();
}
