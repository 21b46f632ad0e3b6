// libFuzzer targets for the prepared-output file reader: any bytes must give either a
// message or a report that writes back to a file which reads back the same.
//
// Built with TW_FUZZ_RECIPES, every input is a recipe instead: a few bytes that make a file
// of up to several MB (many pages, boxes of many laid lines, long texts, counts just past
// the limits, codes of many modules), with some of its bytes then overwritten, so that the limits meet the
// sanitizers while the fuzzer still mutates only a short input.
#include "OutputLimits.h"
#include "PreparedFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Several MB, and still well inside the fuzzer's time-out per input under the sanitizers.
constexpr qsizetype kMaxGenerated = 3 * 1024 * 1024;

// The same bytes opened as a file, which is read in pieces: the same result as in memory.
void checkAsFile(const QByteArray& bytes, const report::PreparedFileResult& inMemory)
{
    static const QString folder = QDir(QDir::tempPath()).filePath(
        QStringLiteral("tagwright-fuzz-%1").arg(QCoreApplication::applicationPid()));
    static const bool made = QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/fuzz.tgp");
    QFile f(path);
    if (!made)
        return;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return;
    f.close();
    const report::PreparedFileResult opened = report::openPreparedFile(path);
    QFile::remove(path);
    if (opened.problem != inMemory.problem || opened.message != inMemory.message)
        std::abort();
    if (opened.ok() && !(*opened.report == *inMemory.report))
        std::abort();
}

void check(const QByteArray& bytes)
{
    const report::PreparedFileResult first = report::parsePrepared(bytes, QStringLiteral("fuzz.tgp"));
    checkAsFile(bytes, first);
    if (!first.ok()) {
        if (first.report || first.message.isEmpty())
            std::abort();
        return;
    }
    if (!report::preparedLimitProblem(*first.report).isEmpty())
        std::abort();   // what opens must save
    const QByteArray written = report::serializePrepared(*first.report);
    const report::PreparedFileResult second = report::parsePrepared(written, QStringLiteral("fuzz.tgp"));
    if (!second.ok() || !(*second.report == *first.report))
        std::abort();
    if (report::serializePrepared(*second.report) != written)
        std::abort();
}

class Recipe {
public:
    Recipe(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    unsigned byte() { return FPos < FSize ? FData[FPos++] : 0; }
    unsigned word() { return byte() << 8 | byte(); }
    bool more() const { return FPos + 4 <= FSize; }

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FPos = 0;
};

QByteArray generate(Recipe& r)
{
    using namespace report::limits;
    const unsigned flags = r.byte();
    const bool indented = flags & 1;     // as earlier versions wrote
    const bool foreignText = flags & 2;  // escapes and characters outside ASCII
    const bool tooManyPages = flags & 4; // one page past the limit, as empty objects
    const bool codes = flags & 8;        // every box draws a code
    const bool codeDigitOff = flags & 16;   // its modules one digit short
    const qsizetype pages = 1 + r.word() % 20000;
    const qsizetype boxes = 1 + r.byte() % 64;
    const qsizetype lines = qsizetype(r.word()) * 2;          // up to 131 070: past the limit
    const qsizetype textLength = qsizetype(r.word()) * 16;    // up to 1 048 560: past the limit
    const char* const gap = indented ? "\n        " : "";

    QByteArray text;
    if (foreignText) {
        const QByteArray unit = "\\u00e9\xc3\xa9\xf0\x9f\x98\x80\\ud83d\\ude00\\n";   // 8 UTF-16 units
        while (text.size() < textLength / 8 * qsizetype(unit.size()))
            text += unit;
    } else {
        text = QByteArray(textLength, 'W');
    }
    QByteArray code;
    if (codes) {
        // Up to 65 535 x 16 modules: past the limit of modules a code may have.
        const qint64 columns = 1 + r.word(), rows = 1 + r.byte() % 16;
        const qint64 digits = (columns * rows + 3) / 4 - (codeDigitOff ? 1 : 0);
        code = "\"code\":{\"columns\":" + QByteArray::number(columns) + ",\"modules\":\""
               + QByteArray(std::min<qint64>(digits, kMaxGenerated), '5') + "\",\"rows\":" + QByteArray::number(rows) + "},";
    }
    QByteArray box = QByteArray("{\"align\":\"center\",\"bold\":true,") + code + "\"fontSize\":16,\"frame\":15,\"frameWidth\":0.5,"
                     + gap + "\"gapX\":1,\"gapY\":1,\"hAlign\":\"center\",\"height\":26.45,\"left\":-3.5,"
                     + "\"lineSpacing\":2,\"lines\":[";
    for (qsizetype i = 0; i < lines && box.size() < kMaxGenerated; ++i)
        box += i ? ",[0,1,2.5,13.25,40.125]" : "[0,1,2.5,13.25,40.125]";
    box += QByteArray("],") + gap + "\"name\":\"Memo1\",\"text\":\"" + text
           + "\",\"top\":0,\"vAlign\":\"bottom\",\"width\":100,\"wordWrap\":false}";
    QByteArray page = "{\"boxes\":[";
    for (qsizetype i = 0; i < boxes && page.size() < kMaxGenerated; ++i)
        page += (i ? "," : "") + box;
    page += QByteArray("],") + gap + "\"margins\":[1,1,1,1],\"orientation\":\"landscape\",\"paperHeight\":9,"
            "\"paperWidth\":" + QByteArray::number(kMaxPaperMm - 0.5) + "}";

    QByteArray out = "{\"format\":\"Tagwright prepared output\",\"pages\":[";
    if (tooManyPages) {
        out.reserve(3 * kMaxPages + 64);
        for (qsizetype i = 0; i <= kMaxPages; ++i)
            out += i ? ",{}" : "{}";
    } else {
        for (qsizetype i = 0; i < pages && out.size() + page.size() < kMaxGenerated; ++i)
            out += (i ? "," : "") + page;
    }
    out += "],\"version\":1}";
    // Then some bytes overwritten, anywhere in the file.
    while (r.more()) {
        const unsigned at = r.byte() << 16 | r.word();
        out[qsizetype(std::uint64_t(at) * std::uint64_t(out.size()) >> 24)] = char(r.byte());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#ifdef TW_FUZZ_RECIPES
    Recipe recipe(data, size);
    check(generate(recipe));
#else
    check(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
#endif
    return 0;
}
