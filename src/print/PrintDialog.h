#pragma once

#include "PreparedReport.h"
#include "PrintRun.h"
#include "PrinterInfo.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
namespace Ui { class PrintDialog; }

namespace printing {

// Where the dialog finds its printers: the print system, or a stand-in in tests.
struct PrinterSource {
    std::function<QStringList(QString* defaultName)> names;
    std::function<std::optional<PrinterInfo>(const QString& name, QString* error)> info;
    static PrinterSource cups();
};

// Asks for the printer, copies, pages and the driver's own options (cut, chain printing,
// margins ... as the driver offers them), shows what tape the printer has loaded against the
// run, and warns before printing what would come out wrong. In setup mode (no report) it
// only sets the printer and its driver options for later prints.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const report::PreparedReport* report, PrinterSource source, QWidget* parent = nullptr);
    ~PrintDialog() override;

    // The chosen printer as it reported itself; nullptr when none could be asked.
    const PrinterInfo* printer() const { return FPrinter ? &*FPrinter : nullptr; }
    PrintSettings settings() const;
    QStringList warnings() const { return FWarnings; }
    // The drop-down of one driver option, by its keyword; nullptr when the driver has none.
    QComboBox* driverOption(const QByteArray& keyword) const;

    void accept() override;

private:
    void loadPrinter(const QString& name);
    void btn_AddPrinterClick();
    void updateChecks();
    std::vector<std::pair<QByteArray, QByteArray>> driverChoices() const;

    std::unique_ptr<Ui::PrintDialog> ui;
    const report::PreparedReport* FReport = nullptr;
    PrinterSource FSource;
    std::optional<PrinterInfo> FPrinter;
    std::vector<QComboBox*> FOptionBoxes;
    QStringList FWarnings;
};

} // namespace printing
