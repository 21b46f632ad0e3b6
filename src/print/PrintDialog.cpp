/*
 * Runs the print dialog, which doubles as the page setup when it is given no report. Picking a
 * printer goes through loadPrinter, which asks the source about it, rebuilds the driver drop-downs
 * and ends in updateChecks. updateChecks reads the controls back through settings() and refreshes
 * the run line and FWarnings. accept() then puts those warnings to the user one stage at a time,
 * and stores the printer and its choices only when nothing stopped it. FPrinter is the shared
 * state: while it is empty there are no option boxes, and accept() refuses.
 */
#include "PrintDialog.h"

#include "ui_PrintDialog.h"

#include "CupsPrinters.h"
#include "DirectRun.h"
#include "DriverChoices.h"
#include "Messages.h"
#include "PrintPlan.h"
#include "RunPolicy.h"
#include "ScreenFit.h"
#include "TapeMedia.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace printing {
namespace {

// Dynamic property that ties a drop-down to its driver option; loadPrinter sets it, driverOption
// and driverChoices read it back.
const char* kKeywordProperty = "driverKeyword";

// Room a window manager takes beside the title: the icon and three buttons at either end.
constexpr int kTitleRoomPx = 160;

// A window whose title is drawn whole, not elided, however narrow its controls are.
void fitTitle(QWidget* window)
{
    const int needed = window->fontMetrics().horizontalAdvance(window->windowTitle()) + kTitleRoomPx;
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
}

// The cassettes a run of `mm` takes: 8000 mm one, 8000.1 mm two.
int cassettesFor(double mm)
{
    // The tiny subtraction absorbs floating-point noise: 16000.000001 mm divides to just over 2,
    // drops just below 2 and rounds up to 2 cassettes, not 3.
    return int(std::ceil(mm / kCassetteMm - 1e-9));
}

// What the run takes: the labels printed, copies included, and the tape they need.
QString runText(const report::PreparedReport& report, const std::vector<int>& pages, int copies)
{
    const RunInfo run = describeRun(report, pages);
    // A copy count below one is taken as one; 3 pages in 2 copies make 6 labels.
    const int n = int(pages.size()) * std::max(1, copies);
    switch (run.kind) {
    case RunKind::Tape:
        return QStringLiteral("%1 on %2 tape: %3 mm of tape")
            .arg(n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n), tapeText(run.tapeWidth),
                 QLocale::c().toString((run.tapeLength * std::max(1, copies)).value(), 'f', 1));
    case RunKind::Sheet:
        return n == 1 ? QStringLiteral("1 sheet") : QStringLiteral("%1 sheets").arg(n);
    default:
        return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n);
    }
}

// A value shown beside its caption: screen readers take the caption as the label's name
// and its text as the description, kept current with what is shown.
void showValue(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

QString mediaText(const PrinterInfo& p)
{
    // The most exact report wins: a recognised medium, then a bare width, then "not reported".
    QString text;
    if (p.loadedMedium) {
        text = ptouch::mediumSentence(*p.loadedMedium);   // by the table's name: a tube is no tape
    } else if (p.loadedWidth) {
        // Anything wider than the widest tape is described as sheet media, by its name if it has
        // one and by its dimensions otherwise.
        if (*p.loadedWidth <= kMaxTapeWidth)
            text = QStringLiteral("%1 tape").arg(tapeText(*p.loadedWidth));
        else
            text = p.loadedMediaName.isEmpty() ? QStringLiteral("%1 x %2").arg(mmText(*p.loadedWidth), mmText(p.loadedLength.value_or(report::Mm(0))))
                                               : p.loadedMediaName;
    } else {
        text = QStringLiteral("not reported");
    }
    if (!p.description.isEmpty())
        text += QStringLiteral(" (%1)").arg(p.description);
    return text;
}

} // namespace

PrinterSource PrinterSource::cups()
{
    // The queues, then the Brother tape printers spoken to directly.
    return {[](QString* def) { return cups::printerNames(def) + ptouch::directPrinterNames(); },
            [](const QString& name, QString* error) {
                // Both kinds of printer share one list of names, so the name alone decides who is
                // asked.
                if (ptouch::isDirectPrinter(name))
                    return ptouch::directPrinterInfo(name, error);
                return cups::printerInfo(name, error);
            },
            [] {
                // Only the note is wanted here; the list of printers it comes with is dropped.
                QString note;
                (void)ptouch::networkPrinters(&note);
                return note;
            }};
}

PrintDialog::PrintDialog(const report::PreparedReport* report, PrinterSource source, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PrintDialog>())
    , FReport(report)
    , FSource(std::move(source))
{
    ui->setupUi(this);
    QFont bold = ui->lbl_Warnings->font();
    bold.setBold(true);
    ui->lbl_Warnings->setFont(bold);
    ui->buttons->button(QDialogButtonBox::Ok)->setText(FReport ? tr("Print") : tr("OK"));
    ui->buttons->button(QDialogButtonBox::Ok)->setAccessibleName(FReport ? tr("Print") : tr("OK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);

    if (FReport) {
        const int n = int(FReport->pages.size());
        // A report without pages still gets the valid range 1 to 1; accept() checks separately
        // that the chosen range holds a page.
        ui->spin_From->setRange(1, std::max(1, n));
        ui->spin_To->setRange(1, std::max(1, n));
        ui->spin_From->setValue(1);
        ui->spin_To->setValue(std::max(1, n));
        // Connected after the initial values are set, so that filling in the range does not run
        // the checks before a printer is loaded.
        connect(ui->spin_From, &QSpinBox::valueChanged, this, &PrintDialog::updateChecks);
        connect(ui->spin_To, &QSpinBox::valueChanged, this, &PrintDialog::updateChecks);
        connect(ui->spin_Copies, &QSpinBox::valueChanged, this, &PrintDialog::updateChecks);
    } else {
        setWindowTitle(tr("Page setup"));
        ui->grp_Copies->hide();
        ui->lbl_Run->hide();
        ui->lbl_RunCaption->hide();
    }

    // Has to follow the title change for page setup, since the width is measured from the current
    // title.
    fitTitle(this);
    ui->lbl_Network->hide();
    if (FSource.notes) {
        const QString note = FSource.notes();
        showValue(ui->lbl_Network, note);
        ui->lbl_Network->setVisible(!note.isEmpty());
    }

    QString def;
    const QStringList names = FSource.names ? FSource.names(&def) : QStringList{};
    ui->cb_Printer->addItems(names);
    const QString last = rememberedPrinter();
    const int lastIndex = names.indexOf(last);
    const int defIndex = names.indexOf(def);
    // The printer used last comes first, then the system's default, then the top of the list. With
    // the last one gone (-1) and the default at 2 this selects 2; with both missing it selects 0.
    ui->cb_Printer->setCurrentIndex(lastIndex >= 0 ? lastIndex : std::max(0, defIndex));
    // Connected only after the selection above, so the first load happens once, through the direct
    // call below. That call also covers an empty list, where no change of text would trigger it.
    connect(ui->cb_Printer, &QComboBox::currentTextChanged, this, &PrintDialog::loadPrinter);
    connect(ui->btn_AddPrinter, &QPushButton::clicked, this, &PrintDialog::btn_AddPrinterClick);
    connect(ui->btn_RemovePrinter, &QPushButton::clicked, this, &PrintDialog::btn_RemovePrinterClick);
    loadPrinter(ui->cb_Printer->currentText());
    ScreenFit::keepButtonsOnScreen(this, ui->buttons->button(QDialogButtonBox::Ok));
}

// Defined here because the header only forward-declares Ui::PrintDialog, and unique_ptr needs the
// complete type to delete it.
PrintDialog::~PrintDialog() = default;

// Replaces everything that depends on the printer. The old boxes and FPrinter go first, so that a
// printer which cannot be asked leaves no options or state of the previous one behind. An empty
// name is valid and puts the dialog in its "no printer" state.
void PrintDialog::loadPrinter(const QString& name)
{
    for (QComboBox* box : FOptionBoxes) {
        // removeRow deletes the box along with its label, so the pointers in FOptionBoxes are dead
        // until the list is cleared below. Nothing may read driverChoices() in between.
        ui->driverLayout->removeRow(box);
    }
    FOptionBoxes.clear();
    FPrinter.reset();
    // Only network printers saved by the user can be removed; queues belong to the print system.
    ui->btn_RemovePrinter->setEnabled(!name.isEmpty() && ptouch::networkPrinterNamed(name).has_value());
    QString error;
    if (!name.isEmpty() && FSource.info)
        FPrinter = FSource.info(name, &error);
    if (!FPrinter) {
        // The media label also carries the reason a printer could not be asked, and accept() shows
        // that same text as its error.
        showValue(ui->lbl_Media, name.isEmpty() ? tr("No printer is set up: add a network printer, or export a PDF from the preview.") : error);
        ui->grp_Driver->hide();
        updateChecks();
        return;
    }
    showValue(ui->lbl_Media, mediaText(*FPrinter));
    const ChoiceList remembered = rememberedChoices(name, FPrinter->options);
    for (const DriverOption& opt : FPrinter->options) {
        auto* box = new QComboBox(ui->grp_Driver);
        box->setObjectName(QStringLiteral("cb_Driver_%1").arg(QString::fromLatin1(opt.keyword)));
        box->setProperty(kKeywordProperty, opt.keyword);
        box->setAccessibleName(opt.text);
        // The driver's default holds unless a choice was remembered for this keyword.
        QByteArray current = opt.defaultChoice;
        for (const auto& [key, value] : remembered) {
            if (key == opt.keyword)
                current = value;
        }
        // The first item added becomes current by itself, so a box whose wanted choice is not in
        // the list stays on the driver's first one.
        for (const DriverChoice& c : opt.choices) {
            box->addItem(c.text, c.keyword);
            if (c.keyword == current)
                box->setCurrentIndex(box->count() - 1);
        }
        auto* label = new QLabel(opt.text, ui->grp_Driver);
        label->setBuddy(box);
        ui->driverLayout->addRow(label, box);
        FOptionBoxes.push_back(box);
        // Connected after the box is filled, so that adding items does not run the checks on a
        // half-built set of options.
        if (!FPrinter->directDevice.isEmpty())   // margins and chain printing change the tape the run takes
            connect(box, &QComboBox::currentIndexChanged, this, &PrintDialog::updateChecks);
    }
    ui->grp_Driver->setVisible(!FOptionBoxes.empty());
    // Runs last, because the settings it reads include the choice in each box just built.
    updateChecks();
}

// A Brother tape printer on the network, kept per user: its address, then its model (port
// 9100 tells nothing, so the model cannot be asked); tried at once, and what it answered shown.
void PrintDialog::btn_AddPrinterClick()
{
    QInputDialog ask(this);
    ask.setWindowTitle(tr("Add network printer"));
    ask.setLabelText(tr("Address of the printer (HOST or HOST:PORT):"));
    ask.setInputMode(QInputDialog::TextInput);
    fitTitle(&ask);
    if (ask.exec() != QDialog::Accepted)
        return;
    // An address of nothing but spaces ends the whole action quietly, as Cancel does.
    QString address = ask.textValue().trimmed();
    if (address.isEmpty())
        return;
    // The prefix is added only when it is missing, so HOST:9100 becomes tcp:HOST:9100 and an
    // address typed with it is left alone.
    if (!address.startsWith(QStringLiteral("tcp:")))
        address.prepend(QStringLiteral("tcp:"));
    // Only models marked as having a network port are offered.
    QStringList models;
    for (const ptouch::Model& m : ptouch::models())
        if (m.network)
            models << QString::fromLatin1(m.name);
    QInputDialog pick(this);
    pick.setWindowTitle(tr("Add network printer"));
    pick.setLabelText(tr("Model:"));
    pick.setComboBoxItems(models);
    pick.setComboBoxEditable(false);
    fitTitle(&pick);
    if (pick.exec() != QDialog::Accepted)
        return;
    QString error;
    const std::optional<QString> added = ptouch::addNetworkPrinter(address, pick.textValue(), &error);
    // The drop-down has not been touched yet, so a refused address leaves the dialog as it was.
    if (!added) {
        Messages::ShowError(error, this);
        return;
    }
    const auto printer = ptouch::networkPrinterNamed(*added);
    // The wait cursor covers both the trial and the loading below, as each may wait on the
    // network. There is no return before the cursor is restored; one added in between would leave
    // it stuck.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString answer = printer ? ptouch::tryNetworkPrinter(*printer, ptouch::kLimits.connectMs, ptouch::kLimits.snmpMs) : QString();
    // Adding a printer already in the list must not give it a second entry.
    if (ui->cb_Printer->findText(*added) < 0)
        ui->cb_Printer->addItem(*added);
    // Selecting the text that is already current emits no change, so this case has to load the
    // printer itself.
    if (ui->cb_Printer->currentText() == *added)
        loadPrinter(*added);   // the same address again: asked afresh
    else
        ui->cb_Printer->setCurrentText(*added);
    QGuiApplication::restoreOverrideCursor();
    showValue(ui->lbl_Network, answer);
    ui->lbl_Network->setVisible(!answer.isEmpty());
}

void PrintDialog::btn_RemovePrinterClick()
{
    // Read before the item is removed, since the current text then moves on to another printer,
    // and the message below needs the old name.
    const QString name = ui->cb_Printer->currentText();
    if (!ptouch::removeNetworkPrinter(name))
        return;
    ui->cb_Printer->removeItem(ui->cb_Printer->currentIndex());   // the next printer is loaded
    const QString done = tr("%1 was taken out of the list.").arg(name);
    showValue(ui->lbl_Network, done);
    ui->lbl_Network->show();
    // With the list empty, loading an empty name clears FPrinter and shows the hint on how to add
    // a printer.
    if (ui->cb_Printer->count() == 0)
        loadPrinter({});
}

// A snapshot of the controls as they stand. In page setup the page list stays empty, as there is
// no report to take pages from.
PrintSettings PrintDialog::settings() const
{
    PrintSettings s;
    if (FReport)
        s.pages = pageRange(int(FReport->pages.size()), ui->spin_From->value(), ui->spin_To->value());
    s.copies = ui->spin_Copies->value();
    s.collate = ui->chbx_Collate->isChecked();
    s.driverOptions = driverChoices();
    return s;
}

QComboBox* PrintDialog::driverOption(const QByteArray& keyword) const
{
    for (QComboBox* box : FOptionBoxes) {
        if (box->property(kKeywordProperty).toByteArray() == keyword)
            return box;
    }
    return nullptr;
}

// Pairs each option's keyword with the keyword of the selected choice, kept as the item's data;
// the visible text never leaves the dialog. The order is that of the driver's options.
std::vector<std::pair<QByteArray, QByteArray>> PrintDialog::driverChoices() const
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (QComboBox* box : FOptionBoxes)
        out.emplace_back(box->property(kKeywordProperty).toByteArray(), box->currentData().toByteArray());
    return out;
}

// Recomputes the run line and FWarnings from the current controls. accept() asks about the stored
// FWarnings without computing them again, so a control that affects them must be connected to this
// method.
void PrintDialog::updateChecks()
{
    FWarnings.clear();
    const PrintSettings s = settings();
    if (FReport) {
        QString line = FPrinter && !FPrinter->directDevice.isEmpty() ? ptouch::runTapeText(*FReport, s)   // with the printer's margins and leader
                                                                     : runText(*FReport, s.pages, s.copies);
        // Added only beyond one cassette: 20000 mm reads "(3 cassettes of 8 m)".
        if (const auto mm = runTapeMm(); mm && *mm > kCassetteMm)
            line += tr(" (%1 cassettes of %2 m)").arg(cassettesFor(*mm)).arg(kCassetteMm / 1000);
        showValue(ui->lbl_Run, line);
    }
    if (FReport && FPrinter)
        FWarnings = printWarnings(*FReport, s.pages, *FPrinter);
    else if (FPrinter)
        FWarnings = printWarnings({}, {}, *FPrinter);   // page setup: the queue's state only
    showValue(ui->lbl_Warnings, FWarnings.join(QLatin1Char('\n')));
    ui->lbl_Warnings->setVisible(!FWarnings.isEmpty());
}

// The tape the run takes: on a printer spoken to directly with its margins and leader;
// through a queue the labels' own length (the driver's margins are its own).
std::optional<double> PrintDialog::runTapeMm() const
{
    // No value means that there is no tape to count: page setup, a run that is not on tape, or a
    // length that could not be worked out. Callers then skip the cassette question.
    if (!FReport)
        return std::nullopt;
    const PrintSettings s = settings();
    if (FPrinter && !FPrinter->directDevice.isEmpty()) {
        const auto mm = ptouch::runTapeLength(*FReport, s);
        return mm ? std::optional<double>(mm->value()) : std::nullopt;
    }
    const RunInfo run = describeRun(*FReport, s.pages);
    if (run.kind != RunKind::Tape)
        return std::nullopt;
    // Ten copies of a 900 mm run take 9000 mm, which is two cassettes.
    return run.tapeLength.value() * std::max(1, s.copies);
}

// Goes from hard stops to questions: no printer, no pages, a blocker, the general warnings, the
// wrong medium, the change of cassette. Each return leaves the dialog open with its settings
// intact, and only the last line closes it.
void PrintDialog::accept()
{
    // An empty selection means that no printer exists; otherwise the media label holds the reason
    // this one gave no answer.
    if (!FPrinter) {
        Messages::ShowError(ui->cb_Printer->currentText().isEmpty() ? tr("No printer is set up.")
                                                                    : ui->lbl_Media->text(),
                            this);
        ui->cb_Printer->setFocus();
        return;
    }
    if (FReport) {
        const PrintSettings s = settings();
        if (s.pages.empty()) {
            Messages::ShowError(tr("The page range holds no page."), this);
            ui->spin_From->setFocus();
            return;
        }
        // Unlike a warning, a blocker cannot be confirmed away.
        const QString blocker = printBlocker(*FReport, s.pages);
        if (!blocker.isEmpty()) {
            Messages::ShowError(blocker, this);
            return;
        }
        // A printer spoken to directly is waited on until the run's own medium is loaded; a
        // queue prints on whatever it has.
        const QString medium = FPrinter->directDevice.isEmpty() ? QString() : mediumWarning(*FReport, s.pages, *FPrinter);
        QStringList others = FWarnings;
        // The medium gets its own question below, so its text is taken out here and the user is
        // not asked twice. For a queue the medium text is empty, and a warning about the medium
        // stays among the others.
        others.removeAll(medium);
        if (!others.isEmpty()
            && !Messages::Confirm(tr("Confirm"), others.join(QLatin1Char(' ')) + tr(" Print anyway?"), this))
            return;
        if (!medium.isEmpty()
            && !Messages::Confirm(tr("Confirm"),
                                  medium + tr(" Print once the %1 cassette is loaded?")
                                               .arg(ptouch::mediumTextFor(describeRun(*FReport, s.pages).tapeWidth)),
                                  this))
            return;
        // Before a run starts, not when the first cassette runs out in the middle of it.
        if (const auto mm = runTapeMm(); mm && *mm > kCassetteMm
            && !Messages::Confirm(tr("Confirm"),
                                  tr("This run takes %1 m of tape, %2 cassettes of %3 m: the cassette has to be changed during the run. Print it?")
                                      .arg(QLocale::c().toString(*mm / 1000, 'f', 1))
                                      .arg(cassettesFor(*mm))
                                      .arg(kCassetteMm / 1000),
                                  this))
            return;
    }
    // Stored only after the last question, so a print the user backs out of does not change what
    // the next dialog starts from. In page setup this is all that OK does.
    rememberPrinter(FPrinter->name);
    rememberChoices(FPrinter->name, driverChoices());
    QDialog::accept();
}

} // namespace printing
