// Writes the revision history table of the source tree in the current directory:
//   githis <output file>
// Run by the build from the top of the source tree. Outside a git checkout (or without git)
// the table is empty. The output is rewritten only when its content changes, so an unchanged
// history does not rebuild the program.

#include "HistoryStream.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
static const char* const kQuiet = " 2>NUL";
static const char* const kMode = "rb";
#else
static const char* const kQuiet = " 2>/dev/null";
static const char* const kMode = "r";
#endif

namespace {

// Runs a fixed git command line (nothing from outside goes into it); false when it fails.
bool runGit(const std::string& args, std::string& output)
{
    output.clear();
    const std::string command = "git " + args + kQuiet;
    FILE* pipe = popen(command.c_str(), kMode);
    if (!pipe)
        return false;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        output.append(buf, n);
    return pclose(pipe) == 0;
}

std::vector<history::Entry> readHistory()
{
    std::string out;
    // Only the top of a checkout counts: a source tree unpacked inside some other repository
    // must not take that repository's history.
    if (!runGit("rev-parse --show-prefix", out) || !(out.empty() || out == "\n" || out == "\r\n")) {
        std::cout << "githis: not the top of a git checkout; the revision history is empty\n";
        return {};
    }
    if (!runGit("log -z --no-show-signature --encoding=UTF-8 --format=%H%x00%an%x00%aI%x00%B", out)) {
        std::cout << "githis: no git history; the revision history is empty\n";
        return {};
    }
    std::vector<history::Commit> commits;
    if (!history::parseGitLog(out, commits)) {
        std::cerr << "githis: git log gave output of an unexpected shape\n";
        return {};
    }
    return history::entriesFromCommits(commits);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: githis <output file>\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes = history::write(readHistory());
    const std::string path = argv[1];
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            const std::vector<char> have((std::istreambuf_iterator<char>(old)),
                                         std::istreambuf_iterator<char>());
            if (have.size() == bytes.size() && std::equal(have.begin(), have.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
                return 0;
        }
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            std::cerr << "githis: cannot write " << tmp << "\n";
            return 1;
        }
    }
    std::remove(path.c_str());
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << "githis: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
