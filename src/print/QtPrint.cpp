/*
 * Shows Qt's print dialog and draws the chosen pages on the printer as images, each on a page of
 * its own size.
 */
#include "QtPrint.h"

#include "Renderer.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace printing {

bool qtPrintWithDialog(QWidget* parent, const report::PreparedReport& rep)
{
    if (rep.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, int(rep.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    auto pageSizeOf = [](const report::PreparedPage& p) {
        return QPageSize(QSizeF(p.paperWidth.value(), p.paperHeight.value()), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    // Qt counts pages from 1, the report from 0: a range of 2 to 4 prints indices 1 to 3.
    int from = 0;
    int to = int(rep.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(0, printer.fromPage() - 1);
        to = std::min(to, printer.toPage() - 1);
    }
    // Puts the origin at the paper's corner instead of inside the margins, as the image covers the
    // whole page.
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(rep.pages[std::size_t(from)]));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            // The size must be set before newPage, which starts the page with it.
            printer.setPageSize(pageSizeOf(rep.pages[std::size_t(i)]));
            printer.newPage();
        }
        painter.drawImage(QPointF(0, 0), report::renderPage(rep.pages[std::size_t(i)], dpi));
    }
    painter.end();
    return true;
}

void qtPageSetup(QWidget* parent)
{
    QPrinter printer;
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

} // namespace printing
