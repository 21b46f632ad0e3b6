/*
 * Expands a page list by its copies into print order, then cuts that order into jobs, so collation
 * also decides the sequence of single-label jobs.
 */
#include "PrintPlan.h"

#include <algorithm>

namespace printing {

std::vector<int> pagesWithCopies(const std::vector<int>& pages, int copies, bool collate)
{
    // Zero or negative copies count as one, which also keeps the casts to size_t below from
    // wrapping.
    copies = std::max(1, copies);
    std::vector<int> out;
    out.reserve(pages.size() * std::size_t(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages)
            out.insert(out.end(), std::size_t(copies), p);
    }
    return out;
}

std::vector<PlannedJob> planJobs(const std::vector<int>& pages, int copies, bool collate,
                                 bool sizePerPageInOneJob)
{
    const std::vector<int> order = pagesWithCopies(pages, copies, collate);
    if (order.empty())
        return {};
    if (sizePerPageInOneJob)
        return {PlannedJob{order}};
    std::vector<PlannedJob> jobs;
    jobs.reserve(order.size());
    for (int p : order)
        jobs.push_back(PlannedJob{{p}});
    return jobs;
}

std::vector<int> pageRange(int pageCount, int from, int to)
{
    // With 10 pages, 3 to 12 is clamped to 3 to 10 and gives indices 2 to 9.
    from = std::max(1, from);
    to = std::min(pageCount, to);
    std::vector<int> out;
    for (int p = from; p <= to; ++p)
        out.push_back(p - 1);
    return out;
}

} // namespace printing
