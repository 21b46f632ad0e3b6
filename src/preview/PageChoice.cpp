/*
 * Turns row ranges picked in a page list into page indices, a smaller run and the words shown for
 * them. chosenPages produces the ascending, duplicate-free list that chosenRun and the text
 * functions take. The texts share two helpers: kindOf looks at the pages to pick a noun, and
 * counted joins it to the number in singular or plural. Nothing is kept between calls.
 */
#include "PageChoice.h"

#include "TapeMedia.h"

#include <QCoreApplication>

#include <algorithm>

namespace preview {
namespace {

enum class Kind { Tape, Sheet, Both };

// Reads pages only until both kinds have turned up, so a mixed run can end early. An empty list
// counts as Tape. The indices are used unchecked and must lie within the report.
template <class Pages>
Kind kindOf(const report::PreparedReport& report, const Pages& pages)
{
    bool tape = false, sheet = false;
    for (const int i : pages) {
        (printing::tapeLabelOf(report.pages[std::size_t(i)]) ? tape : sheet) = true;
        if (tape && sheet)
            return Kind::Both;
    }
    return sheet ? Kind::Sheet : Kind::Tape;
}

QString counted(Kind kind, int n)
{
    switch (kind) {
    case Kind::Tape:
        return n == 1 ? QCoreApplication::translate("preview", "1 label")
                      : QCoreApplication::translate("preview", "%1 labels").arg(n);
    case Kind::Sheet:
        return n == 1 ? QCoreApplication::translate("preview", "1 sheet")
                      : QCoreApplication::translate("preview", "%1 sheets").arg(n);
    case Kind::Both:
        break;
    }
    return n == 1 ? QCoreApplication::translate("preview", "1 page")
                  : QCoreApplication::translate("preview", "%1 pages").arg(n);
}

// Every page index of the report, without making a list of them.
struct AllPages {
    int count = 0;
    struct It {
        int i;
        int operator*() const { return i; }
        It& operator++() { ++i; return *this; }
        bool operator!=(const It& o) const { return i != o.i; }
    };
    It begin() const { return {0}; }
    It end() const { return {count}; }
};

} // namespace

std::vector<int> chosenPages(const std::vector<std::pair<int, int>>& rows, int pageCount)
{
    std::vector<int> out;
    if (pageCount <= 0)
        return out;
    // Marks rather than a sorted merge: a choice of every page of a long run stays linear.
    std::vector<bool> marked(std::size_t(pageCount), false);
    std::size_t n = 0;
    for (auto [first, last] : rows) {
        if (first > last)
            std::swap(first, last);
        // Clamping leaves a range wholly outside the report empty: with 6 pages, rows 8 to 9
        // become 8 to 5 and the loop does nothing. Rows (4, 2) and (3, 9) together give 2, 3, 4,
        // 5.
        first = std::max(first, 0);
        last = std::min(last, pageCount - 1);
        for (int i = first; i <= last; ++i)
            if (!marked[std::size_t(i)]) {
                marked[std::size_t(i)] = true;
                ++n;
            }
    }
    out.reserve(n);
    for (int i = 0; i < pageCount; ++i)
        if (marked[std::size_t(i)])
            out.push_back(i);
    return out;
}

std::shared_ptr<const report::PreparedReport> chosenRun(const std::shared_ptr<const report::PreparedReport>& whole,
                                                        const std::vector<int>& chosen)
{
    // Only the sizes are compared, so the list must hold no duplicates: three entries for a report
    // of three pages are taken to mean the whole report.
    if (!whole || chosen.empty() || chosen.size() >= whole->pages.size())
        return whole;
    auto run = std::make_shared<report::PreparedReport>();
    run->pages.reserve(chosen.size());
    for (const int i : chosen)
        if (i >= 0 && std::size_t(i) < whole->pages.size())
            run->pages.push_back(whole->pages[std::size_t(i)]);
    return run;
}

QString pageCountText(const report::PreparedReport& report, const std::vector<int>& pages)
{
    return counted(kindOf(report, pages), int(pages.size()));
}

QString printCaption(const report::PreparedReport& report, const std::vector<int>& chosen)
{
    // The noun follows the chosen pages here, while choiceText takes it from the whole run: one
    // label out of a mixed report of 4 gives "Print 1 label…" but "1 of 4 pages chosen".
    if (chosen.empty())
        return QCoreApplication::translate("preview", "Print…");
    return QCoreApplication::translate("preview", "Print %1…").arg(pageCountText(report, chosen));
}

QString choiceText(const report::PreparedReport& report, const std::vector<int>& chosen)
{
    if (chosen.empty())
        return {};
    const int total = int(report.pages.size());
    // "1 of 100 labels": the word of the whole run, which the choice is a part of.
    const QString all = counted(kindOf(report, AllPages{total}), total);
    return QCoreApplication::translate("preview", "%1 of %2 chosen").arg(chosen.size()).arg(all);
}

} // namespace preview
