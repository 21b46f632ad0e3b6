#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// The JSON that prepared-output files are made of, read and written in a stream: a strict
// RFC 8259 scanner over bytes in memory that builds nothing it is not asked for, and a
// writer that goes straight to a device. Only PreparedFile.cpp uses them.
namespace report::json {

// Where a scanner's bytes come from when they are not all in memory.
class Source {
public:
    virtual ~Source() = default;
    // Up to `n` bytes into `to`; 0 at the end (or after a fault the source remembers).
    virtual qsizetype read(char* to, qsizetype n) = 0;
};

// Reads values one token at a time; the first fault sets failed() and every later call
// does nothing. Nesting is bounded, so no input recurses deeply. Over a source it holds a
// window of the bytes, not all of them: a token is kept whole, everything before it goes.
class Scanner {
public:
    Scanner(const char* begin, const char* end) : FPos(begin), FEnd(end) {}
    explicit Scanner(Source* source) : FSource(source) {}
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    bool failed() const { return FFailed; }
    void fail() { FFailed = true; }
    bool atEnd();   // only blanks are left

    // The next token's first character (blanks skipped), 0 at the end.
    char peek();
    // Takes `c` as the next token; false (and not failed) when it is another.
    bool take(char c);
    void expect(char c);

    // Containers: begin, then more() before each element (or key) until it says false.
    void beginArray() { expect('['); FFirst = true; }
    void beginObject() { expect('{'); FFirst = true; }
    bool more(char close);

    // A string: its length in UTF-16 code units, checked as UTF-8 and for lone surrogates;
    // decoded only when `out` is given and its length is at most `maxLength`.
    qsizetype string(QString* out = nullptr, qsizetype maxLength = 0);
    // An object key, compared with the names of a table; -1 for a key it does not hold.
    int key(const char* const* names, int count);
    double number();
    bool boolean();
    void skipValue(int depth = 0);

private:
    // Our files hold no blanks between tokens: most calls return at once.
    void blanks()
    {
        if (FPos < FEnd && !(*FPos == ' ' || *FPos == '\n' || *FPos == '\r' || *FPos == '\t'))
            return;
        skipBlanks();
    }
    void skipBlanks();
    unsigned codeUnitEscape();
    // At least `n` bytes from the position on, reading more when there is a source; false
    // when the input ends before.
    bool ensure(std::size_t n) { return std::size_t(FEnd - FPos) >= n || refill(n); }
    bool refill(std::size_t n);

    const char* FPos = nullptr;
    const char* FEnd = nullptr;
    bool FFailed = false;
    bool FFirst = false;
    Source* FSource = nullptr;
    std::vector<char> FBuffer;
    const char* FMark = nullptr;   // the start of a token being read, kept across refills
    bool FSourceEnded = false;
    const char* const* FLastKeys = nullptr;   // the table of the last key found, and its index
    int FLastKey = -1;
};

// Writes JSON through a buffer to a device, or only counts its bytes when there is none.
class Writer {
public:
    explicit Writer(QIODevice* out) : FOut(out) {}
    ~Writer();

    void raw(const char* text);
    void key(const char* name);   // "name": (with the comma before it where needed)
    void string(const QString& s);
    void number(double d);
    void integer(std::int64_t i);
    void boolean(bool b) { raw(b ? "true" : "false"); }
    void beginArray() { raw("["); FFirst = true; }
    void beginObject() { raw("{"); FFirst = true; }
    void endArray() { raw("]"); FFirst = false; }
    void endObject() { raw("}"); FFirst = false; }
    // Before each array element.
    void element();

    // Writes what is buffered; false when the device refused any of it.
    bool finish();
    qint64 bytes() const { return FBytes; }

private:
    void append(const char* data, qsizetype n);
    void flushBuffer();

    QIODevice* FOut = nullptr;
    QByteArray FBuffer;
    qint64 FBytes = 0;
    bool FFailed = false;
    bool FFirst = false;
};

} // namespace report::json
