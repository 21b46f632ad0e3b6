#pragma once

#include "PreparedReport.h"
#include "Units.h"

#include <QStringList>

#include <cmath>
#include <map>

// Reads a prepared sheet back into lines a test can compare: "# header" for a group header,
// and for a strip "T0|T1|T2|T3 ; c0 c1 ... c9 ; first-last", an empty cell as "_" and an
// undrawn cell as "x".
inline QStringList sheetText(const report::PreparedPage& page)
{
    const double cell = report::units::mm(10.3);
    const double row = report::units::mm(3.66);
    QStringList out;
    std::size_t i = 0;
    const auto& boxes = page.boxes;
    while (i < boxes.size()) {
        const report::MemoView& b = boxes[i].box;
        if (b.Font.bold()) {
            out << QStringLiteral("# ") + b.Text;
            ++i;
            continue;
        }
        const double top = b.Top;
        QStringList titles;
        while (i < boxes.size() && titles.size() < 4 && std::abs(boxes[i].box.Top - top) < 1e-6)
            titles << boxes[i++].box.Text;
        std::map<int, QString> cells;
        while (i < boxes.size() && std::abs(boxes[i].box.Top - (top + row)) < 1e-6) {
            const int k = int(std::lround(boxes[i].box.Left / cell));
            cells[k] = boxes[i].box.Text.isEmpty() ? QStringLiteral("_") : boxes[i].box.Text;
            ++i;
        }
        QStringList cellTexts;
        for (int k = 0; k < 10; ++k)
            cellTexts << (cells.count(k) ? cells[k] : QStringLiteral("x"));
        QStringList positions;
        while (i < boxes.size() && std::abs(boxes[i].box.Top - (top + 2 * row)) < 1e-6
               && positions.size() < 10)
            positions << boxes[i++].box.Text;
        const QString range = positions.isEmpty() ? QString()
                                                  : positions.front() + QLatin1Char('-') + positions.back();
        out << titles.join(QLatin1Char('|')) + QStringLiteral(" ; ") + cellTexts.join(QLatin1Char(' '))
                   + QStringLiteral(" ; ") + range;
    }
    return out;
}

inline QStringList reportText(const report::PreparedReport& r)
{
    QStringList out;
    for (std::size_t p = 0; p < r.pages.size(); ++p) {
        out << QStringLiteral("== page %1").arg(p + 1);
        out << sheetText(r.pages[p]);
    }
    return out;
}

// The sheets of the last preview, read back as text.
template <class Recorder>
QStringList shownSheets(const Recorder& preview)
{
    return preview.last() ? reportText(*preview.last()) : QStringList{};
}
