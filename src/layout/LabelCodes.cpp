#include "LabelCodes.h"

#include "Media.h"
#include "OutputLimits.h"
#include "QuotedText.h"
#include "Units.h"

#include <QHash>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LabelLayout {
namespace {

// What the print path keeps clear inside the printable band of the table of media.
constexpr double kBandSafetyMm = 0.15;

// One symbol size of a kind: the encoder's symbology and size option, and its modules.
struct Candidate {
    int symbology = 0;
    int version = 0;   // the encoder's size option; 0 lets it choose
    int rows = 0;      // 0: as the encoder makes it
    int columns = 0;
    int quiet = 0;     // quiet zone in modules
    bool bars = false; // a one-row bar code, its bars as high as the band
};

std::vector<Candidate> makeCandidates(TCodeKind kind)
{
    std::vector<Candidate> out;
    switch (kind) {
    case TCodeKind::QR:
        // Micro QR first: on narrow tape only it fits; a full QR where the tape allows it.
        for (int v = 1; v <= 4; ++v)
            out.push_back({BARCODE_MICROQR, v, 9 + 2 * v, 9 + 2 * v, 2, false});
        for (int v = 1; v <= 40; ++v)
            out.push_back({BARCODE_QRCODE, v, 17 + 4 * v, 17 + 4 * v, 4, false});
        break;
    case TCodeKind::DataMatrix: {
        // ECC 200 sizes by the encoder's option: squares 1 to 24, rectangles 25 to 30.
        constexpr int squares[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40,
                                   44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
        for (int i = 0; i < 24; ++i)
            out.push_back({BARCODE_DATAMATRIX, i + 1, squares[i], squares[i], 1, false});
        constexpr int rects[][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
        for (int i = 0; i < 6; ++i)
            out.push_back({BARCODE_DATAMATRIX, 25 + i, rects[i][0], rects[i][1], 1, false});
        // Shortest along the tape first, then the lower.
        std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
            return a.columns != b.columns ? a.columns < b.columns : a.rows < b.rows;
        });
        break;
    }
    case TCodeKind::Code128:
        out.push_back({BARCODE_CODE128, 0, 1, 0, 10, true});
        break;
    case TCodeKind::None:
        break;
    }
    return out;
}

// Made once a kind: a label's code is fitted more than once a run.
const std::vector<Candidate>& candidates(TCodeKind kind)
{
    static const std::vector<Candidate> all[] = {makeCandidates(TCodeKind::None), makeCandidates(TCodeKind::QR),
                                                 makeCandidates(TCodeKind::DataMatrix), makeCandidates(TCodeKind::Code128)};
    return all[int(kind)];
}

struct Deleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The modules of the text in one symbol size, or nullopt when it does not hold the text.
std::optional<report::CodeModules> encode(const Candidate& c, const QByteArray& utf8)
{
    std::unique_ptr<zint_symbol, Deleter> s(ZBarcode_Create());
    if (!s)
        return std::nullopt;
    s->symbology = c.symbology;
    s->input_mode = UNICODE_MODE;
    // Beyond Latin-1 the encoder would pick a code page of its own (ISO 8859-7 for "€"),
    // which readers decode wrongly or not at all: such a text goes as UTF-8, the one every
    // reader that knows ECIs reads. Micro QR has no ECIs; it takes what Shift JIS holds.
    const bool beyondLatin1 = std::any_of(utf8.begin(), utf8.end(), [](char b) { return quint8(b) >= 0xC4; });
    if (beyondLatin1 && (c.symbology == BARCODE_DATAMATRIX || c.symbology == BARCODE_QRCODE))
        s->eci = 26;
    if (c.version)
        s->option_2 = c.version;
    const int status = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                       int(utf8.size()));
    if (status >= ZINT_ERROR || s->rows <= 0 || s->width <= 0)
        return std::nullopt;
    if ((c.rows && s->rows != c.rows) || (c.columns && s->width != c.columns))
        return std::nullopt;
    report::CodeModules m(s->width, s->rows);
    for (int row = 0; row < s->rows; ++row)
        for (int col = 0; col < s->width; ++col)
            if ((s->encoded_data[row][col >> 3] >> (col & 7)) & 1)
                m.setDark(col, row);
    return m;
}

// The medium whose page is exactly this high; a page of no medium's height gets no code.
const report::Medium* bandFor(double tapeMm)
{
    const report::Medium* m = report::mediumOfPaper(report::Mm(tapeMm));
    return m && std::abs(m->paperHeight.value() - tapeMm) < 0.01 ? m : nullptr;
}

} // namespace

QStringList codeChoices()
{
    return {QStringLiteral("None"), QStringLiteral("QR"), QStringLiteral("Data Matrix"), QStringLiteral("Code 128")};
}

QString codeKindName(TCodeKind kind)
{
    return codeChoices().value(int(kind));
}

QString codeSentenceName(TCodeKind kind)
{
    return kind == TCodeKind::Code128 ? QStringLiteral("Code 128 bar code") : codeKindName(kind) + QStringLiteral(" code");
}

QString codeMisfitReason(TCodeKind kind, const QString& text, double tapeMm)
{
    if (kind == TCodeKind::None || fitCode(kind, text, tapeMm))
        return {};
    if (kind == TCodeKind::Code128) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() <= 0xFF)
                continue;
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            return QStringLiteral(": %1 is not a Latin-1 character, and a Code 128 carries no other")
                .arg(report::quotedText(text.mid(i, n)));
        }
    }
    // The longest head that fits, found by halving: a refusal is rare, each try one encoding.
    qsizetype fits = 0, fails = text.size();
    while (fails - fits > 1) {
        qsizetype mid = fits + (fails - fits) / 2;
        if (text[mid - 1].isHighSurrogate())
            ++mid;   // never half a character
        if (mid >= fails)
            break;
        (fitCode(kind, text.left(mid), tapeMm) ? fits : fails) = mid;
    }
    if (fits == 0)
        return QStringLiteral(": not even its first character fits");
    return QStringLiteral(": it holds the first %1 of its %2 characters").arg(fits).arg(text.size());
}

double codeBandMm(double tapeMm)
{
    const report::Medium* m = bandFor(tapeMm);
    return m ? mediumBandMm(*m) : 0;
}

double mediumBandMm(const report::Medium& medium)
{
    return medium.printable.value() - kBandSafetyMm;
}

namespace {

std::optional<TCodeFit> fitCodeAnew(TCodeKind kind, const QString& text, double tapeMm)
{
    const report::Medium* band = bandFor(tapeMm);
    if (!band || kind == TCodeKind::None || text.isEmpty())
        return std::nullopt;
    // The whole dots inside the band, and across the whole tape.
    const double edgeMm = (tapeMm - codeBandMm(tapeMm)) / 2;
    const int bandTop = int(std::ceil(edgeMm / kDotMm - 1e-9));
    const int bandBottom = int(std::floor((tapeMm - edgeMm) / kDotMm + 1e-9));
    const int bandDots = bandBottom - bandTop;
    const int tapeDots = int(std::floor(tapeMm / kDotMm + 1e-9));
    const QByteArray utf8 = text.toUtf8();
    // The encoder's own choice of Micro QR size is the smallest that holds the text, module
    // for module what trying each size in turn gives: one encoding instead of up to four.
    std::optional<std::optional<report::CodeModules>> smallestMicro;

    for (const Candidate& c : candidates(kind)) {
        const int minModule = c.bars ? kMinBarModuleDots : kMinMatrixModuleDots;
        // What cannot fit the band at the smallest module is not encoded at all.
        if (!c.bars && (c.rows * minModule > bandDots || (c.rows + 2 * c.quiet) * minModule > tapeDots))
            continue;
        std::optional<report::CodeModules> modules;
        if (c.symbology == BARCODE_MICROQR) {
            if (!smallestMicro)
                smallestMicro = encode({BARCODE_MICROQR, 0, 0, 0, c.quiet, false}, utf8);
            if (*smallestMicro && (*smallestMicro)->columns() == c.columns)
                modules = *smallestMicro;
        } else {
            modules = encode(c, utf8);
        }
        if (!modules)
            continue;
        TCodeFit fit;
        fit.modules = *modules;
        fit.moduleDots = minModule;
        if (c.bars) {
            fit.heightDots = bandDots;
            fit.topDots = bandTop;
        } else {
            const int rows = modules->rows();
            int m = minModule;
            while ((m + 1) * rows <= bandDots && (rows + 2 * c.quiet) * (m + 1) <= tapeDots)
                ++m;
            fit.moduleDots = m;
            fit.heightDots = rows * m;
            fit.topDots = bandTop + (bandDots - fit.heightDots) / 2;
            // Its quiet zone must lie on the tape: beyond the edge may be anything.
            if (fit.topDots < c.quiet * m || tapeDots - (fit.topDots + fit.heightDots) < c.quiet * m)
                continue;
        }
        fit.quietDots = c.quiet * fit.moduleDots;
        return fit;
    }
    return std::nullopt;
}

} // namespace

std::optional<TCodeFit> fitCode(TCodeKind kind, const QString& text, double tapeMm)
{
    // A run fits each label's code when it checks the run and again when it lays it out,
    // and encoding is most of a code's cost: the answers of a whole run are kept (a few
    // hundred bytes each, a run at most kMaxRunPages labels), then dropped all at once.
    // A text longer than any code holds is not kept.
    constexpr qsizetype kMaxKeptText = 160;
    if (text.size() > kMaxKeptText)
        return fitCodeAnew(kind, text, tapeMm);
    thread_local QHash<QString, std::optional<TCodeFit>> known;
    const QString key = QString::number(int(kind)) + u'/' + QString::number(tapeMm, 'g', 17) + u'/' + text;
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= qsizetype(report::limits::kMaxRunPages))
        known.clear();
    return *known.insert(key, fitCodeAnew(kind, text, tapeMm));
}

double codeSlotMm(const TCodeFit& fit, double leadMm)
{
    const double outer = std::max(0.0, fit.quietDots * kDotMm - leadMm);
    return outer + (fit.widthDots() + fit.quietDots + 1) * kDotMm;
}

void addCodeBox(report::ReportPage& page, const TCodeFit& fit, double fromMm)
{
    using report::units::mm;
    const double dot = mm(kDotMm);
    const int start = int(std::ceil(fromMm / kDotMm - 1e-6));
    report::MemoView* box = page.AddMemo();
    box->SetBounds(start * dot - page.LeftMargin.toUnits().value(),
                   fit.topDots * dot - page.TopMargin.toUnits().value(),
                   fit.widthDots() * dot, fit.heightDots * dot);
    box->GapX = 0;
    box->GapY = 0;
    box->Code = report::CodeRef(fit.modules);
}

} // namespace LabelLayout
