/*
 * Turns the rows of a schedule file into labels, with a dialog in which the user says which column
 * fills which field. The static Execute overloads ask for a path and pass it to executeFile, which
 * reads the file and runs the dialog on it. A change of sheet or header row goes through
 * sheetChanged, which picks the sheet, fills the edits from a remembered or proposed mapping and
 * refreshes the preview. On OK, accept either hands the request to the caller's Take or tries the
 * import on a spare report before the host shows it.
 */
#include "uImport_Schedule.h"

#include "Messages.h"
#include "ScreenFit.h"
#include "ScheduleFile.h"
#include "uReport.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

using labelimport::TImportType;

namespace {

// A column's name as a mapping writes it: bare where it can be, quoted otherwise.
QString sourceFor(const schedule::FieldSource& source, const schedule::Columns& columns)
{
    QStringList parts;
    for (const auto& p : source.parts) {
        // A negative column marks fixed text. It is put in double quotes with inner quotes
        // doubled, so 5" is written as "5""".
        if (p.column < 0) {
            parts << u'"' + QString(p.text).replace(u'"', QStringLiteral("\"\"")) + u'"';
            continue;
        }
        // Without headers the column goes by the name that shown() gives it.
        QString name = columns.headers.isEmpty() ? columns.shown(p.column) : columns.headers.value(p.column);
        // These characters have a meaning in a mapping, so a header Rack+Shelf is written
        // 'Rack+Shelf' to keep it from reading as two columns. Outer spaces need the quotes
        // because mapping() trims the text.
        if (name.contains(u'+') || name.contains(u',') || name.contains(u'"') || name.contains(u'\'') || name != name.trimmed())
            name = u'\'' + name + u'\'';
        parts << name;
    }
    // Column A, the fixed text - and column B come out as A+"-"+B.
    return parts.join(u'+');
}

} // namespace

TImport_Schedule::TImport_Schedule(TReport& host, schedule::Schedule file, TImportType type, QWidget* parent, Take take)
    : QDialog(parent), FHost(host), FFile(std::move(file)), FType(type), FFields(labelimport::importFieldNames(type)),
      FTake(std::move(take))
{
    // FFile is held by the dialog because FSheet points into its list of sheets; that list must
    // not change while the dialog is in use.
    setObjectName(QStringLiteral("ImportSchedule"));
    setWindowTitle(QStringLiteral("Import %1").arg(QString::fromUtf16(labelimport::importTypeInfo(type).name)));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    FSheets = new QComboBox(this);
    FSheets->setObjectName(QStringLiteral("cb_Sheet"));
    for (const auto& sheet : FFile.sheets)
        FSheets->addItem(sheet.name.isEmpty() ? QStringLiteral("(the file)") : sheet.name);
    // The distance from the start of the list is the index, so the third sheet gives 2. This
    // relies on sheet() returning a pointer into the same list.
    if (const auto* first = FFile.sheet())
        FSheets->setCurrentIndex(int(first - FFile.sheets.data()));
    FSheets->setAccessibleName(QStringLiteral("Sheet"));
    top->addRow(QStringLiteral("&Sheet"), FSheets);
    FHeader = new QCheckBox(QStringLiteral("First row holds the &headers"), this);
    FHeader->setObjectName(QStringLiteral("chbx_Header"));
    // Ticked before the signal is connected, so sheetChanged does not run on a half-built dialog.
    FHeader->setChecked(true);
    top->addRow(FHeader);
    layout->addLayout(top);

    auto* fields = new QFormLayout;
    for (const QString& f : FFields) {
        auto* edit = new QLineEdit(this);
        // Spaces are taken out for the object name: a field "Rack A" would get edt_RackA.
        edit->setObjectName(QStringLiteral("edt_") + QString(f).remove(u' '));
        edit->setAccessibleName(f);
        edit->setPlaceholderText(QStringLiteral("column, or A+\"-\"+B"));
        fields->addRow(f, edit);
        // FSources runs parallel to FFields; propose, mapping and refresh depend on equal
        // positions.
        FSources.push_back(edit);
        // refresh needs both FSheet and FPreview, which are not set yet. Nothing may change an
        // edit's text before sheetChanged runs at the end of the constructor.
        connect(edit, &QLineEdit::textChanged, this, &TImport_Schedule::refresh);
    }
    layout->addLayout(fields);

    FPreview = new QTableWidget(this);
    FPreview->setObjectName(QStringLiteral("tbl_Preview"));
    FPreview->setAccessibleName(QStringLiteral("The first rows as they will come out"));
    FPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of stepping through its cells.
    FPreview->setTabKeyNavigation(false);
    layout->addWidget(FPreview, 1);
    FSkip = new QCheckBox(QStringLiteral("S&kip refused rows"), this);
    FSkip->setObjectName(QStringLiteral("chbx_Skip"));
    layout->addWidget(FSkip);
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(FButtons);
    // Done after the button box is made, so that OK and Cancel are found along with the check
    // boxes.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        b->setAccessibleName(b->text());
    connect(FButtons, &QDialogButtonBox::accepted, this, &TImport_Schedule::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FSheets, &QComboBox::currentIndexChanged, this, &TImport_Schedule::sheetChanged);
    connect(FHeader, &QCheckBox::toggled, this, &TImport_Schedule::sheetChanged);
    // Sets FSheet for the first time, then fills the edits and the preview.
    sheetChanged();
    ScreenFit::keepButtonsOnScreen(this, FButtons->button(QDialogButtonBox::Ok));
}

QStringList TImport_Schedule::sources() const
{
    QStringList out;
    for (const QLineEdit* e : FSources)
        out << e->text();
    return out;
}

QString TImport_Schedule::settingsKey() const
{
    const schedule::Columns columns = schedule::columnsOf(*FSheet, FHeader->isChecked());
    // A separator that is unlikely in a header keeps different header rows apart: "A", "BC" and
    // "AB", "C" would otherwise join to the same text.
    const QByteArray headers = columns.headers.join(QChar(0x1f)).toUtf8();
    // The key depends on the import type and the header texts, not on the file name, so next
    // month's file with the same columns finds the same mapping. The first 16 hex digits of the
    // hash keep it short. Sheets without headers share one key per type.
    return QStringLiteral("Import/%1/%2")
        .arg(QString::fromUtf16(labelimport::importTypeInfo(FType).key),
             QString::fromLatin1(QCryptographicHash::hash(headers, QCryptographicHash::Sha1).toHex().left(16)));
}

void TImport_Schedule::propose()
{
    const schedule::Columns columns = schedule::columnsOf(*FSheet, FHeader->isChecked());
    QSettings settings;
    const QStringList kept = settings.value(settingsKey()).toStringList();
    // A remembered list is used only if it has one entry per field; otherwise every edit is
    // cleared, which also removes the mapping of the sheet shown before.
    for (std::size_t i = 0; i < FSources.size(); ++i) {
        // Blocked so that the preview is not rebuilt for each edit; sheetChanged refreshes once
        // after propose.
        const QSignalBlocker block(FSources[i]);
        FSources[i]->setText(kept.size() == qsizetype(FSources.size()) ? kept[qsizetype(i)] : QString());
    }
    // A remembered mapping wins over a proposal, and without headers there are no names to match.
    if (kept.size() == qsizetype(FSources.size()) || columns.headers.isEmpty())
        return;
    const auto proposed = schedule::proposeMapping(labelimport::importFieldHeaderNames(FType), columns);
    for (const auto& m : proposed) {
        // The proposal names its field, and the position of that name in FFields leads to the
        // edit. A name that matches no field is passed over, and a field without a proposal stays
        // empty.
        const auto it = std::find_if(FFields.begin(), FFields.end(),
                                     [&](const QString& f) { return f.compare(m.field, Qt::CaseInsensitive) == 0; });
        if (it == FFields.end())
            continue;
        QLineEdit* edit = FSources[std::size_t(it - FFields.begin())];
        const QSignalBlocker block(edit);
        edit->setText(sourceFor(m.source, columns));
    }
}

void TImport_Schedule::sheetChanged()
{
    // An index of -1 is taken as the first sheet. There has to be one, which executeFile makes
    // sure of before it opens the dialog.
    FSheet = &FFile.sheets[std::size_t(qMax(0, FSheets->currentIndex()))];
    // The edits have to be filled first, since the preview is built from their text.
    propose();
    refresh();
}

// Reads the edits into a mapping. No value means that an edit could not be parsed, with the reason
// in error; an empty list means that all edits were blank. Callers treat the two differently.
std::optional<std::vector<schedule::FieldMapping>> TImport_Schedule::mapping(QString* error) const
{
    const schedule::Columns columns = schedule::columnsOf(*FSheet, FHeader->isChecked());
    std::vector<schedule::FieldMapping> out;
    for (std::size_t i = 0; i < FSources.size(); ++i) {
        const QString text = FSources[i]->text().trimmed();
        if (text.isEmpty())
            continue;
        QString why;
        auto source = schedule::parseFieldSource(text, columns, &why);
        // The first bad edit ends the reading, and its field name is put before the reason so the
        // user knows where to look.
        if (!source) {
            *error = QStringLiteral("%1: %2").arg(FFields[qsizetype(i)], why);
            return std::nullopt;
        }
        out.push_back({FFields[qsizetype(i)], std::move(*source)});
    }
    return out;
}

void TImport_Schedule::refresh()
{
    // clear() drops the headers along with the cells, so both are set again on each refresh.
    FPreview->clear();
    QStringList headers = FFields;
    headers << QStringLiteral("Refused");
    FPreview->setColumnCount(int(headers.size()));
    FPreview->setHorizontalHeaderLabels(headers);
    QString error;
    const auto m = mapping(&error);
    if (!m) {
        // A mapping that can't be read leaves one row, with the error in the last column. This is
        // the usual state while the user is halfway through typing a source, so no message box is
        // shown.
        FPreview->setRowCount(1);
        FPreview->setItem(0, int(FFields.size()), new QTableWidgetItem(error));
        return;
    }
    // The skip flag is always on here, whatever FSkip says, so ticking that box needs no new
    // preview.
    labelimport::TImportRequest request{FSheet, schedule::columnsOf(*FSheet, FHeader->isChecked()), *m, true};
    const auto rows = labelimport::previewRows(FType, request, kPreviewRows);
    FPreview->setRowCount(int(rows.size()));
    QStringList rowNames;
    for (int r = 0; r < int(rows.size()); ++r) {
        // Rows count from zero inside and from one on the screen: row 4 is labelled 5.
        rowNames << QString::number(rows[std::size_t(r)].row + 1);
        // value() gives an empty cell when the row has fewer values than there are fields.
        for (int c = 0; c < int(FFields.size()); ++c)
            FPreview->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)].values.value(c)));
        auto* refusal = new QTableWidgetItem(rows[std::size_t(r)].refusal);
        FPreview->setItem(r, int(FFields.size()), refusal);
        // Colours the whole row, the refusal included. Each cell must have its item by now,
        // because item() returns null for a cell that was never set.
        if (!rows[std::size_t(r)].refusal.isEmpty())
            for (int c = 0; c <= int(FFields.size()); ++c)
                FPreview->item(r, c)->setForeground(palette().color(QPalette::Link));
    }
    FPreview->setVerticalHeaderLabels(rowNames);
}

void TImport_Schedule::remember() const
{
    QSettings settings;
    // Stores the texts as typed, under the key of the current sheet and header choice. propose
    // reads them back in the same field order.
    settings.setValue(settingsKey(), sources());
}

void TImport_Schedule::accept()
{
    QString error;
    const auto m = mapping(&error);
    if (!m) {
        Messages::ShowMessage(error + u'.', this);
        return;
    }
    // A readable but empty mapping would fill no field, so it is stopped here with its own
    // message.
    if (m->empty()) {
        Messages::ShowMessage(QStringLiteral("Say which column fills which field."), this);
        return;
    }
    labelimport::TImportRequest request{FSheet, schedule::columnsOf(*FSheet, FHeader->isChecked()), *m, FSkip->isChecked(), {}};
    // With a Take the caller handles the request itself. True remembers the mapping and closes the
    // dialog; false leaves it open for another try. The host's pages and FMade are not touched on
    // this path.
    if (FTake) {
        if (FTake(request, this)) {
            remember();
            QDialog::accept();
        }
        return;
    }
    // Checked before the preview is cleared: a refused import leaves the last run shown.
    report::Report trial;
    // The import runs twice: here into a report that is thrown away, to learn about errors,
    // warnings and refused rows, and again below into the host's report.
    const labelimport::TImportOutcome outcome = labelimport::importRows(trial, FType, request);
    if (!outcome.ok()) {
        Messages::ShowMessage(outcome.error, this);
        return;
    }
    if (!confirmOutcome(outcome, this))
        return;
    // Saved only after the user has agreed, so a refused or declined import does not replace the
    // remembered mapping.
    remember();
    QDialog::accept();
    // The same request as in the trial, whose outcome has already been shown, so the result is
    // dropped.
    FHost.showPages([&](report::Report& r) { (void)labelimport::importRows(r, FType, request); });
    // Called last, after the pages have been handed to the host.
    if (FMade)
        FMade(FType, request);
}

bool TImport_Schedule::confirmOutcome(const labelimport::TImportOutcome& outcome, QWidget* parent)
{
    // Warnings come first, then the skipped rows, so the cut at twenty drops the skipped ones
    // before the warnings.
    QStringList notes;
    for (const QString& w : outcome.warnings)
        notes << w;
    for (const QString& r : outcome.refused)
        notes << QStringLiteral("Skipped: ") + r;
    // Nothing to report means no question: the import goes ahead.
    if (notes.isEmpty())
        return true;
    // A box holds a screenful: the first twenty, and how many more there are.
    QString text = notes.mid(0, 20).join(u'\n');
    // With 23 notes the box shows twenty lines and then "(3 more)".
    if (notes.size() > 20)
        text += QStringLiteral("\n(%1 more)").arg(notes.size() - 20);
    return Messages::Confirm(QStringLiteral("Confirm"), text + QStringLiteral("\n\nMake the labels?"), parent);
}

namespace {

std::map<const TReport*, TImport_Schedule::Made>& madeByHost()
{
    // Created at the first call and shared by all dialogs. The key is the host's address, so an
    // entry should be taken out, by setMadeFor with an empty callback, before that host goes away.
    static std::map<const TReport*, TImport_Schedule::Made> made;
    return made;
}

} // namespace

void TImport_Schedule::setMadeFor(const TReport& host, Made made)
{
    // A second callback for the same host replaces the first; an empty one removes the entry.
    if (made)
        madeByHost()[&host] = std::move(made);
    else
        madeByHost().erase(&host);
}

bool TImport_Schedule::executeFile(TReport& host, const QString& path, TImportType type, QWidget* parent, const Take& take,
                                   const Made& made)
{
    QString error;
    auto file = schedule::readScheduleFile(path, {}, &error);
    // Two failures end here: an unreadable file, which brings its own error text, and a file that
    // was read but has no sheet. The dialog needs at least one sheet.
    if (!file || file->sheets.empty()) {
        Messages::ShowMessage(file ? QStringLiteral("The file holds no sheet.") : error, parent);
        return false;
    }
    TImport_Schedule dialog(host, std::move(*file), type, parent, take);
    // A callback given for this call goes before the one registered for the host.
    if (made) {
        dialog.onMade(made);
    } else if (const auto it = madeByHost().find(&host); it != madeByHost().end()) {
        dialog.onMade(it->second);
    }
    // The dialog's result is not passed on: true means that the file could be opened, even if the
    // user then cancelled.
    dialog.exec();
    return true;
}

void TImport_Schedule::Execute(TReport& host, TImportType type, QWidget* parent, const Take& take)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import a schedule"), QString(),
                                                      QStringLiteral("Schedules (*.csv *.tsv *.txt *.xlsx *.ods);;All files (*)"));
    // An empty path means that the file choice was cancelled.
    if (!path.isEmpty())
        (void)executeFile(host, path, type, parent, take);
}

void TImport_Schedule::Execute(TReport& host, QWidget* parent, const Made& made)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import a schedule"), QString(),
                                                      QStringLiteral("Schedules (*.csv *.tsv *.txt *.xlsx *.ods);;All files (*)"));
    if (path.isEmpty())
        return;
    // The names are listed in the order of importTypes(), so the position of the chosen name is
    // also the position of its type: the third name gives index 2.
    QStringList names;
    for (const auto& t : labelimport::importTypes())
        names << QString::fromUtf16(t.name);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QStringLiteral("Import a schedule"), QStringLiteral("&Labels to make:"),
                                                 names, 0, false, &ok);
    // ok is false when the list was cancelled; the returned text alone would not show that.
    if (!ok)
        return;
    (void)executeFile(host, path, labelimport::importTypes()[std::size_t(names.indexOf(chosen))].type, parent, {}, made);
}

QPushButton* TImport_Schedule::addImportButton(QWidget* dialog, QPushButton* anchor, TReport& host, TImportType type,
                                              TPlace where, Take take)
{
    // Shares the anchor's parent, so it can go into the same layout.
    auto* button = new QPushButton(QStringLiteral("Import..."), anchor->parentWidget());
    button->setObjectName(QStringLiteral("btn_Import"));
    button->setAccessibleName(button->text());
    // Keeps Enter in the dialog from opening the import by way of this button.
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("Make the labels from the rows of a schedule (CSV, TSV, XLSX, ODS)"));
    // The button goes into the layout that holds `anchor`, right behind it.
    const auto place = [&](QLayout* layout, const auto& self) -> bool {
        // Searches the layouts depth first. The lambda gets itself as an argument because it can't
        // refer to its own name while it is being defined; an item that holds no layout passes
        // null and ends that branch.
        if (!layout)
            return false;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == anchor) {
                // Only a box layout can take a widget at a position. With the anchor at 2, After
                // inserts at 3, while Before inserts at 2 and moves the anchor to 3. In another
                // kind of layout the search gives up.
                if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
                    box->insertWidget(where == TPlace::After ? i + 1 : i, button);
                    return true;
                }
                return false;
            }
            if (self(item->layout(), self))
                return true;
        }
        return false;
    };
    // A button that found no place would float over the other controls, so it is hidden. The
    // caller still gets a valid pointer.
    if (!place(dialog->layout(), place))
        button->hide();
    // The tab order follows the place on the screen.
    if (where == TPlace::After)
        QWidget::setTabOrder(anchor, button);
    else
        QWidget::setTabOrder(button, anchor);
    // The dialog is the context object, so the connection ends with it. The host is captured by
    // reference and must live at least as long, while take is copied.
    QObject::connect(button, &QPushButton::clicked, dialog, [&host, type, dialog, take] { Execute(host, type, dialog, take); });
    return button;
}
