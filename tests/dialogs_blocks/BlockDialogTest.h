#pragma once

// The checks and sheets tests every block dialog has: the dialog opens on its default record,
// the row's values are entered and OK pressed. The tests differ only in their rows and in
// which control each value goes to.
#include "../blocks/SheetText.h"
#include "DialogDriver.h"

#include <functional>

// A block dialog on its default record, `entries` entered and OK pressed, with what it told
// the user and showed.
template <class Dialog>
struct OkPressed {
    MessageRecorder messages;
    TReport host;
    PreviewRecorder preview{host};
    Dialog d{host};
    bool active = false;

    explicit OkPressed(const Entries& entries)
    {
        d.LoadControls();
        active = showActive(d);
        if (!active)
            return;
        enterAll(&d, entries);
        click(&d, "btn_Ok");
    }
};

// Input the dialog refuses: the row's "message" and "focus" columns say what the user is told
// and where the cursor goes; no sheet is shown and nothing is stored.
template <class Dialog>
void checkRefusedRow(const Entries& entries)
{
    const OkPressed<Dialog> run(entries);
    QVERIFY(run.active);
    checkRefused(run.d, run.messages, run.preview, column("message"), column("focus"), {});
}

// Input the dialog takes: it closes and the preview shows the row's "sheets" column; `more`
// checks what the dialog stored.
template <class Dialog>
void checkSheetsRow(const Entries& entries, const std::function<void(const Dialog&)>& more = {})
{
    const OkPressed<Dialog> run(entries);
    QVERIFY(run.active);
    QCOMPARE(run.messages.texts(), QStringList{});
    QCOMPARE(run.preview.shows(), 1);
    QCOMPARE(shownSheets(run.preview), column<QStringList>("sheets"));
    QCOMPARE(run.d.result(), int(QDialog::Accepted));
    QVERIFY(!run.d.isVisible());
    if (more)
        more(run.d);
}

// The row's "message" and "focus" columns: refused with them, or, for an empty message,
// taken (the preview shown, nothing said).
template <class Dialog>
void checkRefusedOrTakenRow(const Entries& entries)
{
    if (!column("message").isEmpty()) {
        checkRefusedRow<Dialog>(entries);
        return;
    }
    const OkPressed<Dialog> run(entries);
    QVERIFY(run.active);
    QCOMPARE(run.messages.texts(), QStringList{});
    QCOMPARE(run.preview.shows(), 1);
    QCOMPARE(run.d.result(), int(QDialog::Accepted));
}

// The dialog loaded with `rec` as the user sees it, saved under the test output folder.
template <class Dialog>
void checkScreenshot(const std::remove_cvref_t<decltype(Dialog::Rec)>& rec, const QString& name)
{
    TReport host;
    Dialog d(host);
    d.Rec = rec;
    d.LoadControls();
    QVERIFY(showActive(d));
    const QImage shot(screenshot(d, QStringLiteral("dialogs_blocks"), name));
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), d.size() * d.devicePixelRatioF());
}
