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
// One cassette of TZe tape; a longer run needs the cassette changed on the way.
inline constexpr double kCassetteMm = 8000.0;

struct PrinterSource {
    std::function<QStringList(QString* defaultName)> names;
    std::function<std::optional<PrinterInfo>(const QString& name, QString* error)> info;
    // What the dialog should say about its list (part of a saved list left unread), if anything.
    std::function<QString()> notes = {};
    static PrinterSource cups();
};

// Asks for the printer, copies, pages and the driver's own options (cut, chain printing,
// margins ... as the driver offers them), shows what tape the printer has loaded against the
// run, and warns before printing what would come out wrong or take more than one cassette.
// Brother tape printers on the network are added (and tried at once) and removed here. In setup mode (no report) it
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
    void btn_RemovePrinterClick();
    std::optional<double> runTapeMm() const;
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
