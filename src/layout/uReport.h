#pragma once

#include "ReportModel.h"

// The report host: the one report every label run clears, fills and previews. Created at
// start-up after the main window, it lives until the program ends.
class TReport {
public:
    report::Report frxReport;
};

// The program's report host; set up by main() (and by tests).
extern TReport* Report;
