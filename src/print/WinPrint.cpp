#include "WinPrint.h"

#ifdef _WIN32

#include "Messages.h"
#include "PrintPdf.h"
#include "PrintPlan.h"
#include "PrintRun.h"
#include "Renderer.h"
#include "TapeMedia.h"
#include "Units.h"

#include <QWidget>

#include <windows.h>
#include <commdlg.h>

#include <cmath>
#include <vector>

namespace printing::win {
namespace {

// The printer and its device mode (driver settings included) chosen last, shared by the
// page setup and the print dialog while the program runs.
struct Chosen {
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
};

Chosen& chosen()
{
    static Chosen c;
    return c;
}

HWND ownerOf(QWidget* parent)
{
    return parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
}

// A private copy of a device mode, public part and the driver's own settings after it.
std::vector<unsigned char> copyDevMode(HGLOBAL handle)
{
    std::vector<unsigned char> out;
    if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(handle))) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(dm);
        out.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
        GlobalUnlock(handle);
    }
    return out;
}

QString deviceName(HGLOBAL devNames)
{
    QString name;
    if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(devNames))) {
        name = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset);
        GlobalUnlock(devNames);
    }
    return name;
}

PrinterInfo describe(HDC dc, const QString& name, const DEVMODEW* dm)
{
    PrinterInfo info;
    info.name = name;
    info.sizePerPageInOneJob = true;   // ResetDC between pages
    // The current paper: the Brother drivers set it to the loaded tape.
    const report::Mm width = report::Mm::fromDots(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, LOGPIXELSX));
    const report::Mm height = report::Mm::fromDots(GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, LOGPIXELSY));
    if (width > report::Mm(0)) {
        info.loadedWidth = std::min(width, height);
        info.loadedLength = std::max(width, height);
        info.tapePrinter = *info.loadedWidth <= kMaxTapeWidth;
    }
    const std::wstring device = name.toStdWString();
    // Smallest paper the driver takes, in tenths of a millimetre (width, length).
    const DWORD minExtent = DeviceCapabilitiesW(device.c_str(), nullptr, DC_MINEXTENT, nullptr, dm);
    if (minExtent != DWORD(-1) && minExtent != 0)
        info.minLength = report::Mm(HIWORD(minExtent) / 10.0);
    return info;
}

bool drawImage(HDC dc, const QImage& source, int destWidth, int destHeight)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = img.width();
    bmi.bmiHeader.biHeight = -img.height();   // top-down rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // The page's origin is the paper's corner; the device's is its printable area's.
    const int offX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    return StretchDIBits(dc, -offX, -offY, destWidth, destHeight, 0, 0, img.width(), img.height(),
                         img.constBits(), &bmi, DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR);
}

} // namespace

bool printWithDialog(QWidget* parent, const report::PreparedReport& rep)
{
    if (rep.pages.empty())
        return false;
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = ownerOf(parent);
    pd.hDevMode = chosen().devMode;
    pd.hDevNames = chosen().devNames;
    pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION;
    pd.nMinPage = 1;
    pd.nMaxPage = WORD(std::min<std::size_t>(rep.pages.size(), 0xFFFF));
    pd.nFromPage = 1;
    pd.nToPage = pd.nMaxPage;
    if (!PrintDlgW(&pd)) {
        if (CommDlgExtendedError() != 0)
            Messages::ShowError(QStringLiteral("The print dialog could not be opened."), parent);
        return false;
    }
    chosen().devMode = pd.hDevMode;
    chosen().devNames = pd.hDevNames;
    HDC dc = pd.hDC;

    std::vector<unsigned char> dmBytes = copyDevMode(pd.hDevMode);
    auto* dm = reinterpret_cast<DEVMODEW*>(dmBytes.data());
    PrintSettings settings;
    settings.pages = (pd.Flags & PD_PAGENUMS) ? pageRange(int(rep.pages.size()), pd.nFromPage, pd.nToPage)
                                              : allPages(rep);
    // Copies are repeated here, so that each keeps its own length too.
    settings.copies = dm ? std::max<int>(1, dm->dmCopies) : 1;
    settings.collate = dm ? dm->dmCollate == DMCOLLATE_TRUE : true;
    if (dm) {
        dm->dmCopies = 1;
        dm->dmFields |= DM_COPIES;
    }
    const PrinterInfo printer = describe(dc, deviceName(pd.hDevNames), dm);

    const QString blocker = printBlocker(rep, settings.pages);
    if (!blocker.isEmpty()) {
        Messages::ShowError(blocker, parent);
        DeleteDC(dc);
        return false;
    }
    const QStringList warnings = printWarnings(rep, settings.pages, printer);
    if (!warnings.isEmpty()
        && !Messages::Confirm(QStringLiteral("Confirm"), warnings.join(QLatin1Char(' ')) + QStringLiteral(" Print anyway?"), parent)) {
        DeleteDC(dc);
        return false;
    }

    const RunInfo run = describeRun(rep, settings.pages);
    const auto spec = tapeSpecFor(run.tapeWidth);
    const std::vector<int> order = pagesWithCopies(settings.pages, settings.copies, settings.collate);
    DOCINFOW di{};
    di.cbSize = sizeof di;
    di.lpszDocName = run.kind == RunKind::Tape ? L"Tagwright labels" : L"Tagwright sheets";
    bool ok = StartDocW(dc, &di) > 0;
    for (std::size_t i = 0; ok && i < order.size(); ++i) {
        const report::PreparedPage page = rep.pages[std::size_t(order[i])];
        const auto label = tapeLabelOf(page);
        if (dm) {
            // The page's own paper: for a tape label the tape width across and the label's
            // length down, portrait; the driver cuts each page at its length.
            const bool tape = run.kind == RunKind::Tape && label;
            const report::Mm w = tape ? run.tapeWidth : page.paperWidth;
            const report::Mm h = tape ? label->length : page.paperHeight;
            dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
            dm->dmPaperSize = DMPAPER_USER;
            dm->dmOrientation = DMORIENT_PORTRAIT;
            dm->dmPaperWidth = short(std::lround(w.value() * 10));   // tenths of a millimetre
            dm->dmPaperLength = short(std::lround(h.value() * 10));
            ok = ResetDCW(dc, dm) != nullptr;
        }
        ok = ok && StartPage(dc) > 0;
        if (!ok)
            break;
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
        const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        const QImage img = run.kind == RunKind::Tape && label
                               ? tapePageImage(page, run.tapeWidth, spec ? spec->printable : run.tapeWidth,
                                               printer.turn, dpiY)
                               : report::renderPage(page, dpiY);
        ok = drawImage(dc, img, int(std::lround(img.width() * double(dpiX) / dpiY)), img.height());
        ok = EndPage(dc) > 0 && ok;
    }
    if (ok)
        ok = EndDoc(dc) > 0;
    else
        AbortDoc(dc);
    DeleteDC(dc);
    if (!ok)
        Messages::ShowError(QStringLiteral("Printing on \"%1\" failed.").arg(printer.name), parent);
    return ok;
}

void pageSetup(QWidget* parent)
{
    // The classic print setup: printer, paper and the driver's own properties (cut, chain
    // printing, half cut, margins of the Brother drivers).
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = ownerOf(parent);
    pd.hDevMode = chosen().devMode;
    pd.hDevNames = chosen().devNames;
    pd.Flags = PD_PRINTSETUP;
    if (PrintDlgW(&pd)) {
        chosen().devMode = pd.hDevMode;
        chosen().devNames = pd.hDevNames;
    }
}

} // namespace printing::win

#endif // _WIN32
