/*
 * Reads and writes JSON in a single forward pass, without building a tree. Scanner works on a
 * window of bytes between FPos and FEnd, which refill() tops up when there is a source device, and
 * its caller drives it by opening a container, looping on more() and reading a key or value on
 * each turn. The first failure sticks in FFailed and makes more() return false, so loops end by
 * themselves and the caller can test for failure afterwards. Writer gathers its output in FBuffer
 * and hands it to the device in chunks, and finish() has to come last to send the rest and report
 * the outcome.
 */
#include "PreparedJson.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace report::json {
namespace {

// Bounds the recursion of skipValue(), so that deeply nested input fails instead of exhausting the
// stack.
constexpr int kMaxDepth = 64;
// A threshold and not a cap: the append that reaches it is flushed whole, so the buffer may be
// larger for a moment.
constexpr qsizetype kWriteChunk = 256 * 1024;
constexpr std::size_t kReadBlock = 256 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for anything but a hex digit. The decoding pass of string() doesn't test for that,
// because codeUnitEscape() has already checked the same digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Tries to make n bytes readable from FPos and returns false when the source ends first; what did
// arrive stays in the window even then. The bytes may move, so a pointer into the window taken
// before the call is stale after it, apart from FPos, FEnd and FMark, which are set anew here.
bool Scanner::refill(std::size_t n)
{
    if (!FSource || FSourceEnded)
        return false;
    // What is kept moves to the front: the token being read, or nothing before the position.
    const char* const keep = FMark ? FMark : FPos;
    const std::size_t kept = std::size_t(FEnd - keep);
    const std::size_t at = std::size_t(FPos - keep);
    // Room for a full block after the kept bytes, or for the n bytes asked for if that is more.
    const std::size_t size = std::max(kept + kReadBlock, at + n);
    if (FBuffer.size() < size) {
        // At least doubling keeps the copying in proportion to the length when one long token
        // makes the window grow again and again.
        std::vector<char> grown(std::max(size, FBuffer.size() * 2));
        if (kept)
            std::memcpy(grown.data(), keep, kept);
        FBuffer.swap(grown);
    } else if (kept && keep != FBuffer.data()) {
        // Source and target can overlap here, hence memmove.
        std::memmove(FBuffer.data(), keep, kept);
    }
    char* const base = FBuffer.data();
    std::size_t have = kept;
    // A device may deliver less than asked for, so reading goes on until the request is met. An
    // error counts as the end of the input.
    while (have < at + n) {
        const qsizetype got = FSource->read(base + have, qsizetype(FBuffer.size() - have));
        if (got <= 0) {
            FSourceEnded = true;
            break;
        }
        have += std::size_t(got);
    }
    if (FMark)
        FMark = base;
    FPos = base + at;
    FEnd = base + have;
    return have >= at + n;
}

void Scanner::skipBlanks()
{
    while ((FPos < FEnd || refill(1)) && isBlank(*FPos))
        ++FPos;
}

// Blanks after the last value are allowed; anything else left over makes this false.
bool Scanner::atEnd()
{
    blanks();
    return !ensure(1);
}

// Returns the next character after blanks without consuming it, or 0 at the end of the input or
// after a failure.
char Scanner::peek()
{
    if (FFailed)
        return 0;
    blanks();
    return ensure(1) ? *FPos : 0;
}

bool Scanner::take(char c)
{
    if (peek() != c || FFailed)
        return false;
    ++FPos;
    return true;
}

void Scanner::expect(char c)
{
    if (!take(c))
        fail();
}

// Loop condition for both arrays and objects: true when another element should follow, false once
// the closing bracket is consumed or something failed. For "[1,]" it returns true after the comma,
// and the element's reader then fails on the bracket. One FFirst serves all depths, because the
// first call in an inner container clears it before the outer loop goes on.
bool Scanner::more(char close)
{
    if (FFailed)
        return false;
    if (FFirst) {
        FFirst = false;
        return !take(close);
    }
    if (take(','))
        return true;
    expect(close);
    return false;
}

unsigned Scanner::codeUnitEscape()
{
    // After "\u": four hex digits.
    if (!ensure(4)) {
        fail();
        return 0;
    }
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(FPos[i]);
        if (h < 0) {
            fail();
            return 0;
        }
        v = v * 16 + unsigned(h);
    }
    FPos += 4;
    return v;
}

// Returns the length in UTF-16 units, or 0 on failure. A string longer than maxLength is still
// checked to its end and measured, but `out` is left alone, so the caller has to compare the
// returned length with its limit.
qsizetype Scanner::string(QString* out, qsizetype maxLength)
{
    if (FFailed || peek() != '"') {
        fail();
        return 0;
    }
    ++FPos;
    // One pass checks and measures; a second decodes, when asked, into a string of the
    // measured length. Only a string to be decoded is kept whole in the window.
    bool keep = out != nullptr;
    // The mark makes refill() keep the string from its first character. Every way out has to clear
    // it, or later refills would go on keeping these bytes.
    FMark = keep ? FPos : nullptr;
    const auto bad = [this] {
        FMark = nullptr;
        fail();
        return qsizetype(0);
    };
    qsizetype units = 0;
    bool plain = true;   // ASCII without escapes
    for (;;) {
        // Past the limit the text won't be decoded, so the mark is dropped and the window stops
        // growing with the string.
        if (keep && units > maxLength) {
            keep = false;
            FMark = nullptr;
        }
        // Runs of plain ASCII, as most texts are.
        while (FPos < FEnd) {
            const auto a = static_cast<unsigned char>(*FPos);
            if (a < 0x20 || a >= 0x80 || a == '"' || a == '\\')
                break;
            ++FPos;
            ++units;
        }
        if (!ensure(1))
            return bad();
        const auto c = static_cast<unsigned char>(*FPos);
        if (c == '"')
            break;
        if (c < 0x20)
            return bad();
        if (c == '\\') {
            plain = false;
            if (!ensure(2))
                return bad();
            const char e = FPos[1];
            FPos += 2;
            if (e == 'u') {
                const unsigned u = codeUnitEscape();
                if (FFailed)
                    return bad();
                if (u >= 0xDC00 && u <= 0xDFFF)   // a low surrogate alone
                    return bad();
                if (u >= 0xD800 && u <= 0xDBFF) {   // must pair with a low one
                    if (!ensure(2) || FPos[0] != '\\' || FPos[1] != 'u')
                        return bad();
                    FPos += 2;
                    const unsigned low = codeUnitEscape();
                    if (FFailed || low < 0xDC00 || low > 0xDFFF)
                        return bad();
                    ++units;
                }
                ++units;
                continue;
            }
            // strchr also finds the terminating 0 of its list, so a 0 byte has to be excluded
            // separately.
            if (!std::strchr("\"\\/bfnrt", e) || e == 0)
                return bad();
            ++units;
            continue;
        }
        // Reached when the run above stopped at the end of the window and the refill brought
        // another plain character.
        if (c < 0x80) {
            ++FPos;
            ++units;
            continue;
        }
        plain = false;
        // UTF-8, strictly: no overlong forms, no surrogates, nothing past U+10FFFF.
        int n = 0;
        // The range allowed for the first continuation byte; the later ones take 80 to BF. After
        // E0 it starts at A0, since E0 80 80 would be an overlong form, and after ED it ends at
        // 9F, since ED A0 80 would be the surrogate D800.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            return bad();
        }
        if (!ensure(std::size_t(n) + 1))
            return bad();
        for (int i = 1; i <= n; ++i) {
            const auto b = static_cast<unsigned char>(FPos[i]);
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF))
                return bad();
        }
        FPos += n + 1;
        // Four bytes encode a character past U+FFFF, which takes a surrogate pair in UTF-16.
        units += n == 3 ? 2 : 1;
    }
    // The test in the loop runs before each piece, so the last piece may have passed the limit
    // unnoticed.
    if (keep && units > maxLength)
        keep = false;
    // Taken only now, because refills during the loop may have moved the text, and FMark with it.
    const char* const start = FMark;
    const char* const stop = FPos;
    FMark = nullptr;
    ++FPos;   // the closing quote
    if (!keep)
        return units;

    if (plain) {
        *out = QString::fromLatin1(start, stop - start);
        return units;
    }
    // Left uninitialized because the loop fills it exactly. Both passes must count units alike: a
    // change to one without the other would write past the end or leave garbage.
    QString s(units, Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(s.data());
    for (const char* p = start; p < stop;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            const char e = p[1];
            p += 2;
            switch (e) {
            case 'b': *w++ = u'\b'; break;
            case 'f': *w++ = u'\f'; break;
            case 'n': *w++ = u'\n'; break;
            case 'r': *w++ = u'\r'; break;
            case 't': *w++ = u'\t'; break;
            case 'u': {
                unsigned v = 0;
                for (int i = 0; i < 4; ++i)
                    v = v * 16 + unsigned(hexValue(p[i]));
                p += 4;
                *w++ = char16_t(v);
                break;
            }
            // The quote, the backslash and the slash stand for themselves.
            default: *w++ = char16_t(e); break;
            }
        } else if (c < 0x80) {
            *w++ = char16_t(c);
            ++p;
        } else {
            const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // The mask keeps the lead byte's payload bits: 1F, 0F or 07 for n = 1, 2 or 3. E2 82
            // AC has n = 2 and gives 2, then 82, then 20AC in hex.
            char32_t cp = c & (0x3F >> n);
            for (int i = 1; i <= n; ++i)
                cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
            p += n + 1;
            // For U+1F600 the rest is F600: its upper part 3D gives D83D, its lower ten bits 200
            // give DE00.
            if (cp >= 0x10000) {
                *w++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                *w++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                *w++ = char16_t(cp);
            }
        }
    }
    *out = std::move(s);
    return units;
}

// Reads a key and its colon and returns the key's index in `names`. -1 means an unknown key or a
// failure; for an unknown key the value is still to be read, for instance with skipValue().
int Scanner::key(const char* const* names, int count)
{
    constexpr qsizetype kLongestKey = 64;
    // Keys are short and plain: compared as they stand unless they hold an escape.
    if (peek() == '"' && !FFailed) {
        ensure(kLongestKey + 3);   // the quotes and one more; less at the end of the input
        const char* const start = FPos + 1;
        const char* p = start;
        while (p < FEnd && p - start <= kLongestKey && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        if (p < FEnd && *p == '"') {
            FPos = p + 1;
            expect(':');
            if (FFailed)
                return -1;
            const std::size_t n = std::size_t(p - start);
            const auto is = [&](int i) {
                const char* const name = names[i];
                for (std::size_t j = 0; j < n; ++j)
                    if (name[j] != start[j])   // a shorter name ends in a 0 that no key holds
                        return false;
                return name[n] == 0;
            };
            // Our files write keys in the table's order: the one after the last is tried first.
            const int next = names == FLastKeys ? FLastKey + 1 : 0;
            // Only a guess: a key left out or out of order is found by the search below.
            if (next < count && is(next)) {
                FLastKeys = names;
                FLastKey = next;
                return next;
            }
            for (int i = 0; i < count; ++i)
                if (is(i)) {
                    FLastKeys = names;
                    FLastKey = i;
                    return i;
                }
            // Not ours; still checked as a string (UTF-8) below when it holds more than ASCII.
            bool ascii = true;
            for (const char* q = start; q < p; ++q)
                ascii = ascii && static_cast<unsigned char>(*q) < 0x80;
            if (ascii)
                return -1;
            FPos = start - 1;
        }
    }
    QString decoded;
    const qsizetype length = string(&decoded, kLongestKey);
    if (FFailed)
        return -1;
    expect(':');
    // A key over the limit leaves `decoded` empty, so the length is tested before any name is
    // compared.
    if (FFailed || length > kLongestKey)
        return -1;
    for (int i = 0; i < count; ++i)
        if (decoded == QLatin1String(names[i]))
            return i;
    return -1;
}

namespace {

// A JSON number from `p` to `end`, checked and read in one pass; false when it is not one.
// A mantissa below 2^53 is exact in a double, and so is a power of ten up to 10^22, so
// their quotient rounded once is the correctly rounded value: the same as from_chars
// without its cost. Only the rest (exponents, 17 digits above 2^53) goes to from_chars.
bool readNumber(const char* p, const char* end, double& out)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExact = std::uint64_t(1) << 53;
    const char* const begin = p;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    // Goes on counting past 19 although `digits` stops there; a count of 20 or more then rules out
    // the quick path.
    int count = 0;   // significant digits taken, up to 19 (no overflow)
    if (p < end && *p == '0') {
        // No digit may follow a leading zero: "01" stops here and fails at the test for the end.
        ++p;
    } else if (p < end && *p >= '1' && *p <= '9') {
        for (; p < end && isDigit(*p); ++p)
            if (++count <= 19)
                digits = digits * 10 + std::uint64_t(*p - '0');
    } else {
        return false;
    }
    int fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        if (p >= end || !isDigit(*p))
            return false;
        for (; p < end && isDigit(*p); ++p) {
            // In 0.005 the two zeros only raise `fraction`; the 5 then makes it 3 with one digit
            // counted, giving 5 / 1000.
            if (count == 0 && *p == '0') {   // leading zeros of 0.00x carry no digit
                ++fraction;
                continue;
            }
            if (++count <= 19)
                digits = digits * 10 + std::uint64_t(*p - '0');
            ++fraction;
        }
    }
    bool exponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        exponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p != end)
        return false;
    // -12.50 arrives as digits 1250 and fraction 2: 1250 / 100 is 12.5, then negated.
    if (!exponent && count <= 19 && digits <= kExact && fraction <= 22) {
        const double d = double(digits) / kTens[fraction];
        out = negative ? -d : d;
        return true;
    }
    // Starts again from the sign. A number too large for a double, such as 1e999, comes back as an
    // error and is refused.
    const auto [stop, error] = std::from_chars(begin, end, out);
    return error == std::errc() && stop == end;
}

// Only finds where the token ends; readNumber() judges its form, so "1-2" is taken whole and then
// refused.
bool isNumberChar(char c) { return isDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

} // namespace

double Scanner::number()
{
    if (FFailed)
        return 0;
    blanks();
    // The token's characters, read into the window if it reaches the window's end.
    std::size_t length = 0;
    // Indexed from FPos and not by a pointer of its own, because ensure() may move the window
    // while the token is being measured.
    while ((std::size_t(FEnd - FPos) > length || ensure(length + 1)) && isNumberChar(FPos[length]))
        ++length;
    const char* const end = FPos + length;
    double d = 0;
    if (!readNumber(FPos, end, d)) {
        fail();
        return 0;
    }
    FPos = end;
    return d;
}

// Returns false for a failure too, so only the failure state tells that from a real "false".
bool Scanner::boolean()
{
    if (peek() == 't' && ensure(4) && std::memcmp(FPos, "true", 4) == 0) {
        FPos += 4;
        return true;
    }
    if (peek() == 'f' && ensure(5) && std::memcmp(FPos, "false", 5) == 0) {
        FPos += 5;
        return false;
    }
    fail();
    return false;
}

// Passes over a value of any kind, checking its syntax on the way. Strings are read without a
// target, so even long ones aren't kept in the window.
void Scanner::skipValue(int depth)
{
    if (depth > kMaxDepth) {
        fail();
        return;
    }
    switch (peek()) {
    case '"':
        string();
        return;
    case '{':
        beginObject();
        // After a failure inside, more() returns false, so the loop can't go on without advancing.
        while (more('}')) {
            string();
            expect(':');
            skipValue(depth + 1);
        }
        return;
    case '[':
        beginArray();
        while (more(']'))
            skipValue(depth + 1);
        return;
    case 't':
    case 'f':
        boolean();
        return;
    case 'n':
        if (ensure(4) && std::memcmp(FPos, "null", 4) == 0) {
            FPos += 4;
            return;
        }
        fail();
        return;
    // Also takes the end of the input and stray characters, on which number() fails.
    default:
        number();
        return;
    }
}

// Doesn't flush: bytes still in the buffer are lost unless finish() was called.
Writer::~Writer() = default;

// Counts every byte, even with no device or after a failure. Without a device the Writer thus only
// measures the output.
void Writer::append(const char* data, qsizetype n)
{
    FBytes += n;
    if (!FOut || FFailed)
        return;
    FBuffer.append(data, n);
    if (FBuffer.size() >= kWriteChunk)
        flushBuffer();
}

void Writer::flushBuffer()
{
    // A short write counts as a failure, and after one nothing more is sent, so the output never
    // continues past a gap.
    if (FOut && !FFailed && !FBuffer.isEmpty() && FOut->write(FBuffer) != FBuffer.size())
        FFailed = true;
    FBuffer.clear();
}

bool Writer::finish()
{
    flushBuffer();
    return !FFailed;
}

void Writer::raw(const char* text) { append(text, qsizetype(std::strlen(text))); }

// Puts the comma before every element but the first. key() calls it itself; string(), number() and
// integer() don't, so array elements need their own call.
void Writer::element()
{
    if (!FFirst)
        append(",", 1);
    FFirst = false;
}

// The name goes out unescaped, so it must not hold quotes, backslashes or control characters.
void Writer::key(const char* name)
{
    element();
    append("\"", 1);
    raw(name);
    append("\":", 2);
}

void Writer::string(const QString& s)
{
    append("\"", 1);
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const end = p + s.size();
    char buf[16];
    while (p < end) {
        // Runs of plain ASCII go out in one piece.
        const char16_t* run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
            ++p;
        if (p > run) {
            QByteArray ascii(p - run, Qt::Uninitialized);
            for (qsizetype i = 0; i < ascii.size(); ++i)
                ascii[i] = char(run[i]);
            append(ascii.constData(), ascii.size());
        }
        if (p >= end)
            break;
        const char16_t c = *p++;
        if (c == u'"') {
            append("\\\"", 2);
        } else if (c == u'\\') {
            append("\\\\", 2);
        } else if (c < 0x20) {
            switch (c) {
            case u'\n': append("\\n", 2); break;
            case u'\r': append("\\r", 2); break;
            case u'\t': append("\\t", 2); break;
            case u'\b': append("\\b", 2); break;
            case u'\f': append("\\f", 2); break;
            default:
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                append(buf, 6);
            }
        } else {
            char32_t cp = c;
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
                cp = QChar::surrogateToUcs4(c, *p++);
            else if (QChar::isSurrogate(c))
                cp = 0xFFFD;   // never written: saving refuses texts that are not valid UTF-16
            // The lead byte and any middle bytes are chosen by size, and the last byte is the same
            // for all. U+00E9 gives C3, then A9.
            int n = 0;
            if (cp < 0x800) {
                buf[n++] = char(0xC0 | (cp >> 6));
            } else if (cp < 0x10000) {
                buf[n++] = char(0xE0 | (cp >> 12));
                buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
            } else {
                buf[n++] = char(0xF0 | (cp >> 18));
                buf[n++] = char(0x80 | ((cp >> 12) & 0x3F));
                buf[n++] = char(0x80 | ((cp >> 6) & 0x3F));
            }
            buf[n++] = char(0x80 | (cp & 0x3F));
            append(buf, n);
        }
    }
    append("\"", 1);
}

// The value must be finite: to_chars would write "inf" or "nan", which Scanner::number() refuses.
void Writer::number(double d)
{
    d += 0.0;   // -0 reads back as 0
    constexpr double kExactInteger = 9007199254740992.0;   // 2^53
    // Whole numbers go out without point or exponent, 3.0 as "3". Below 2^53 the conversion to an
    // integer is exact; 1e16 is left to to_chars.
    if (d == std::floor(d) && std::fabs(d) < kExactInteger) {
        integer(std::int64_t(d));
        return;
    }
    // The shortest form that reads back exactly.
    char buf[32];
    // 32 characters are enough, as the shortest form of a double takes at most 24, so the error
    // can be ignored.
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, d);
    Q_UNUSED(error);
    append(buf, end - buf);
}

void Writer::integer(std::int64_t i)
{
    char buf[24];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, i);
    Q_UNUSED(error);
    append(buf, end - buf);
}

} // namespace report::json
