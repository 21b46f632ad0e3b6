#include "ReportPrinter.h"

#include "CupsPrinters.h"
#include "DirectRun.h"
#include "DirectRunDialog.h"
#include "Messages.h"
#include "PrintDialog.h"
#include "PrintRun.h"
#include "WinPrint.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QThread>

namespace printing {

bool printWithDialog(QWidget* parent, const report::PreparedReport& rep)
{
    if (rep.pages.empty())
        return false;
#ifdef _WIN32
    return win::printWithDialog(parent, rep);
#else
    // Our own dialog even with no queue and no USB printer: a network printer is added there,
    // and a PDF is the preview's export (each page its label's size, its text searchable).
    PrintDialog dialog(&rep, PrinterSource::cups(), parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.printer())
        return false;
    if (!dialog.printer()->directDevice.isEmpty()) {
        // The dialog has warned about the medium it read; the run waits until the printer
        // reports the run's own medium loaded, whichever was loaded when it started.
        ptouch::DirectRunHooks hooks;
        hooks.cassette = ptouch::CassetteWait{};
        hooks.offerResume = [&](const QString& why, int from, int labels, const QString& text) {
            return askResume(parent, why, from, labels, text);
        };
        hooks.tracePath = QSettings().value(QLatin1String(ptouch::kTraceSetting)).toString();
        const PrinterInfo printer = *dialog.printer();
        const PrintSettings settings = dialog.settings();
        const PrintOutcome outcome = runWithProgress(parent, [&](const ptouch::DirectRunHooks& h) {
            return ptouch::printOnDirectPrinter(rep, printer, settings, h);
        }, hooks);
        if (!outcome.ok) {
            Messages::ShowError(outcome.error, parent);
            return false;
        }
        return true;
    }
    // Not done until the print system has taken the jobs through its filters: a filter
    // error or a stopped queue must reach the user, not pass as printed.
    FollowOptions follow;
    follow.pause = [](int ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, ms);
        QThread::msleep(ulong(ms));
    };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintOutcome outcome = followJobs(*dialog.printer(), printRun(rep, *dialog.printer(), dialog.settings(), cups::submit),
                                            cups::jobStatus, follow);
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.ok) {
        Messages::ShowError(outcome.error, parent);
        return false;
    }
    return true;
#endif
}

void pageSetup(QWidget* parent)
{
#ifdef _WIN32
    win::pageSetup(parent);
#else
    PrintDialog dialog(nullptr, PrinterSource::cups(), parent);
    dialog.exec();
#endif
}

} // namespace printing
