#pragma once

#include "ReportModel.h"
#include "TextLayout.h"

#include <vector>

namespace report {

// A box as it will be output: its properties with Align resolved into Left, and its lines.
struct PreparedBox {
    MemoView box;
    std::vector<LaidLine> lines;
    friend bool operator==(const PreparedBox&, const PreparedBox&) = default;
};

// A page as it will be output. Sizes in millimetres, boxes in units from the printable
// area's top-left corner.
struct PreparedPage {
    TPrinterOrientation orientation = poPortrait;
    double paperWidth = 210;
    double paperHeight = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    std::vector<PreparedBox> boxes;

    static PreparedPage fromPage(const ReportPage& page);
    // Lays out a box placed on this page (resolves Align, computes the lines).
    void addBox(const MemoView& box);

    double widthUnits() const;
    double heightUnits() const;
    friend bool operator==(const PreparedPage&, const PreparedPage&) = default;
};

// Prepared output: what the preview shows, the printer prints and the exports write.
class PreparedReport {
public:
    std::vector<PreparedPage> pages;
    friend bool operator==(const PreparedReport&, const PreparedReport&) = default;
};

} // namespace report
