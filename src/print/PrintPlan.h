#pragma once

#include <QString>

#include <vector>

// How the pages of a run are split into print jobs.
namespace printing {

struct PlannedJob {
    std::vector<int> pages;   // page indices in print order, copies included
};

// Pages in print order for a number of copies: collated copies repeat the whole run
// (1 2 3 1 2 3), uncollated ones each page (1 1 2 2 3 3).
std::vector<int> pagesWithCopies(const std::vector<int>& pages, int copies, bool collate);

// One job of every page where the printer keeps each page's own size within a job;
// otherwise one job per printed label.
std::vector<PlannedJob> planJobs(const std::vector<int>& pages, int copies, bool collate,
                                 bool sizePerPageInOneJob);

// Page indices from a from-to range (1-based, inclusive, clamped to the report).
std::vector<int> pageRange(int pageCount, int from, int to);

} // namespace printing
