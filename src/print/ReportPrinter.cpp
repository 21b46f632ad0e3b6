#include "ReportPrinter.h"

#include "Renderer.h"
#include "Units.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace printing {

bool printWithDialog(QWidget* parent, const report::PreparedReport& rep)
{
    if (rep.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, int(rep.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    auto pageSizeOf = [](const report::PreparedPage& p) {
        return QPageSize(QSizeF(p.paperWidth, p.paperHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(rep.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dpi = printer.resolution();
    for (std::size_t i = 0; i < rep.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageSize(pageSizeOf(rep.pages[i]));
            printer.newPage();
        }
        painter.drawImage(QPointF(0, 0), report::renderPage(rep.pages[i], dpi));
    }
    painter.end();
    return true;
}

void pageSetup(QWidget* parent)
{
    QPrinter printer;
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

} // namespace printing
