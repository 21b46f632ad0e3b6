/*
 * Turns a double and a spreadsheet format code into the text a cell would show. shownNumber cuts
 * the code to its first section and picks one of three ways: generalNumber for plain, scientific
 * and fraction codes, shownDate for codes with date letters, or its own walk over the code, which
 * puts rounded digits from fixedDigits where the placeholders stand. holdsBare makes these choices
 * by skipping quoted, escaped and bracketed parts, so the walks that write the text must read
 * those marks the same way. No state is kept between calls.
 */
#include "NumberFormat.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace schedule {
namespace {

// The first section of a format code (the one for positive numbers and, without a second, all).
QString firstSection(const QString& code)
{
    // A semicolon inside quotes or after a backslash is text and ends no section: "a;b"0;(0) gives
    // "a;b"0.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && c == u';')
            return code.left(i);
    }
    return code;
}

// The digits of |value| rounded half up to `decimals` places, from its 15 significant digits
// (as a spreadsheet rounds), with at least `minInteger` digits before the point.
QString fixedDigits(double value, int decimals, int minInteger)
{
    // The sign is dropped here; shownNumber puts it back once it knows whether a digit other than
    // zero is left.
    value = std::abs(value);
    // 15 significant digits, written out without an exponent.
    const int magnitude = value > 0 ? int(std::floor(std::log10(value))) : 0;
    // The magnitude is the place of the first digit, so this many decimals makes 15 significant
    // digits: 12.345 has magnitude 1 and is written with 13 decimals. From 1e14 up no decimals are
    // written, and 30 is the limit for very small values.
    const int places = std::clamp(14 - magnitude, 0, 30);
    QString s = QString::number(value, 'f', places);
    qsizetype point = s.indexOf(u'.');
    // Without decimals Qt writes no point, so one is added and the split below works for both
    // forms.
    if (point < 0) {
        point = s.size();
        s += u'.';
    }
    // From here the number is one run of digits and `point` counts those before the decimal point,
    // so that a carry can run across it.
    QString digits = s.left(point) + s.mid(point + 1);
    // `keep` is how many digits stay. The padding makes sure that the digit after them, which
    // decides the rounding, exists even when more decimals are asked for than were written.
    qsizetype keep = point + decimals;
    while (digits.size() < keep + 1)
        digits += u'0';
    // Rounds the decimal text, not the binary value: 12.345 to 2 decimals has the digits 12345 and
    // zeros, `keep` is 4, the digit there is 5, and the result is 12.35.
    const bool up = digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // The kept digits were all nines: 9.99 to 1 decimal keeps 99, turns it into 00 and gains a
        // leading 1, so `point` goes from 1 to 2 and the text is 10.0.
        if (i < 0) {
            digits.prepend(u'1');
            ++point;
        }
    }
    QString integer = digits.left(point);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    // Without a 0 placeholder before the point, a zero integer part is not shown: 0.5 under #.0 is
    // .5.
    if (minInteger == 0 && integer == u"0")
        integer.clear();
    while (integer.size() < minInteger)
        integer.prepend(u'0');
    const QString fraction = digits.mid(point);
    return fraction.isEmpty() ? integer : integer + u'.' + fraction;
}

// Whether the code holds one of `chars` as a code of its own, not inside a quoted literal or
// escaped: under 0\% and 0" pieces" a percent sign and an "e" show as they are.
bool holdsBare(const QString& code, QStringView chars)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Each of these marks takes the next character with it, as an escaped literal, a gap's
            // width or a fill, so that character is no code.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            // An unclosed bracket swallows the rest of the code, as it does in the walks that
            // write the text.
            if (close < 0)
                return false;
            i = close;
        } else if (chars.contains(c)) {
            return true;
        }
    }
    return false;
}

// Inserts from the right so that the positions still to come do not shift: 1234567 gets a comma at
// 4 and then at 1. Stopping before 0 keeps 123456 from starting with one. Expects digits without a
// sign, which would be counted as a digit.
QString grouped(QString digits)
{
    qsizetype point = digits.indexOf(u'.');
    if (point < 0)
        point = digits.size();
    for (qsizetype at = point - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() gives 1 for Monday and 7 for Sunday. The names are
// English whatever the locale.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Walks the code once: a run of the same letter, in either case, is one date part whose length
// chooses its form, and other text is copied. Day and time are split from one rounded count of
// seconds, so a time that rounds up to midnight also moves the date.
QString shownDate(double value, const QString& code, QDate dateZero)
{
    // Rounded to the second, as the spreadsheet shows it.
    const long long seconds = std::llround(value * 86400.0);
    // Rounds down for negative values too, so that the time within the day is never negative: -1
    // second is day -1 and second 86399, shown as 23:59:59.
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const long long inDay = seconds - days * 86400;
    const QDate date = dateZero.addDays(days);
    const int hour = int(inDay / 3600), minute = int(inDay / 60 % 60), second = int(inDay % 60);
    const bool twelve = code.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code.at(i);
        const char16_t lc = c.toLower().unicode();
        qsizetype run = 1;
        while (i + run < code.size() && code.at(i + run).toLower() == QChar(lc))
            ++run;
        // The marks that are no date letters are handled first. Each branch moves `i` itself and
        // restarts the loop, so letters inside a literal do not reach the switch.
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            out += code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            i = close < 0 ? code.size() : close + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < code.size()) {
            out += code.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            i = close < 0 ? code.size() : close + 1;
            continue;
        }
        // An underscore leaves a gap as wide as the next character and becomes one space; a star
        // would fill the cell with the next character and becomes nothing. Both skip that
        // character.
        if (c == u'_' || c == u'*') {
            out += c == u'_' ? QStringLiteral(" ") : QString();
            i += 2;
            continue;
        }
        // Tested before the switch, which would read the M of AM/PM as a month.
        if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        // "m" after an hour or before seconds is minutes.
        bool minutes = false;
        // In h:mm an hour came before, and in mm:ss the next date letter is s, so both mean
        // minutes; in yyyy-mm-dd neither holds and mm is the month. Three or more m are a month's
        // name.
        if (lc == u'm' && run <= 2) {
            qsizetype next = i + run;
            while (next < code.size() && !QStringLiteral("hsdmy").contains(code.at(next).toLower()))
                ++next;
            minutes = lastWasHour || (next < code.size() && code.at(next).toLower() == u's');
        }
        switch (lc) {
        case u'y':
            out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0') : QString::number(date.year());
            break;
        case u'd':
            out += run == 1 ? QString::number(date.day())
                   : run == 2 ? QString::number(date.day()).rightJustified(2, u'0')
                   : run == 3 ? QString::fromLatin1(kDays[date.dayOfWeek() - 1]).left(3)
                              : QString::fromLatin1(kDays[date.dayOfWeek() - 1]);
            break;
        case u'm':
            if (minutes)
                out += run == 1 ? QString::number(minute) : QString::number(minute).rightJustified(2, u'0');
            else
                out += run == 1 ? QString::number(date.month())
                       : run == 2 ? QString::number(date.month()).rightJustified(2, u'0')
                       : run == 3 ? QString::fromLatin1(kMonths[date.month() - 1]).left(3)
                                  : QString::fromLatin1(kMonths[date.month() - 1]);
            break;
        case u'h': {
            // On the twelve-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
            const int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += run == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
            break;
        }
        case u's':
            out += run == 1 ? QString::number(second) : QString::number(second).rightJustified(2, u'0');
            break;
        default:
            out += code.mid(i, run);
            break;
        }
        // Only date letters change this, so the colon in h:mm does not part the m from its hour.
        if (lc == u'h')
            lastWasHour = true;
        else if (QStringLiteral("ymds").contains(QChar(lc)))
            lastWasHour = false;
        i += run;
    }
    return out;
}

} // namespace

QString generalNumber(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Answered apart so that negative zero shows no minus sign.
    if (value == 0)
        return QStringLiteral("0");
    // The g form drops trailing zeros and turns to an exponent for very large or very small
    // values, which callers must expect. The sum 0.1 + 0.2 comes out as 0.3.
    QString s = QString::number(value, 'g', 15);
    return s;
}

bool isDateFormat(const QString& formatCode)
{
    // Judged by the section that is shown, so date letters in a later section do not count. The d
    // in [Red] does not count either, as brackets are skipped.
    return holdsBare(firstSection(formatCode), u"yYdDhHsSmM");
}

QString shownNumber(double value, const QString& formatCode, QDate dateZero)
{
    if (!std::isfinite(value))
        return QString();
    const QString code = firstSection(formatCode);
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || code == u"@")
        return generalNumber(value);
    // Asked before the test for a slash: m/d/yy holds one too, and would otherwise pass for a
    // fraction.
    if (isDateFormat(code))
        return shownDate(value, code, dateZero);
    if (holdsBare(code, u"Ee/"))
        return generalNumber(value);   // scientific and fractions: shown as General
    // The first run of digit placeholders becomes the number; the rest stays as written.
    QString out;
    bool placed = false;
    // Only the scaling happens here, as the walk copies the sign itself: 0.25 under 0% shows as
    // 25%. An escaped sign leaves the value as it is.
    const bool percent = holdsBare(code, u"%");
    const double shown = percent ? value * 100 : value;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code.at(i);
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            out += code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            i = close < 0 ? code.size() : close + 1;
        } else if (c == u'\\' && i + 1 < code.size()) {
            out += code.at(i + 1);
            i += 2;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            i = close < 0 ? code.size() : close + 1;
        } else if (c == u'_') {
            out += u' ';
            i += 2;
        } else if (c == u'*') {
            i += 2;
        } else if (!placed && QStringLiteral("0#?.").contains(c)) {
            // A comma may stand inside the run but not start it; one met earlier is copied as
            // text.
            qsizetype end = i;
            while (end < code.size() && QStringLiteral("0#?.,").contains(code.at(end)))
                ++end;
            const QString run = code.mid(i, end - i);
            const qsizetype point = run.indexOf(u'.');
            const QString integerPart = point < 0 ? run : run.left(point);
            const QString fractionPart = point < 0 ? QString() : run.mid(point + 1);
            int decimals = 0;
            for (QChar f : fractionPart)
                decimals += f == u'0' || f == u'#' || f == u'?';
            const int minInteger = int(integerPart.count(u'0'));
            QString digits = fixedDigits(shown, decimals, minInteger);
            // Optional decimals ("#") drop their trailing zeros.
            const int required = int(fractionPart.count(u'0'));
            // At most `decimals - required` zeros go, so those a 0 asks for stay: 2 under 0.0## is
            // first 2.000, loses two zeros and shows as 2.0. Under 0.## it loses both zeros and
            // then the bare point.
            if (decimals > required && digits.contains(u'.')) {
                qsizetype drop = 0;
                while (drop < decimals - required && digits.endsWith(u'0')) {
                    digits.chop(1);
                    ++drop;
                }
                if (digits.endsWith(u'.'))
                    digits.chop(1);
            }
            // A comma anywhere before the point asks for groups of three; its exact place does not
            // matter.
            if (integerPart.contains(u','))
                digits = grouped(digits);
            // The sign is decided on the rounded digits, so -0.001 under 0.00 shows as 0.00 and
            // not as -0.00.
            const bool nonZero = std::any_of(digits.cbegin(), digits.cend(), [](QChar d) { return d >= u'1' && d <= u'9'; });
            out += (nonZero && shown < 0 ? QStringLiteral("-") : QString()) + digits;
            placed = true;
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    // A code without placeholders would hide the value, so the plain number is returned and the
    // literals gathered in `out` are dropped.
    return placed ? out : generalNumber(value);
}

// Ids without a code here, such as 5 or 23, give an empty string, which shownNumber treats like
// General.
QString builtinFormatCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?" "?/?" "?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

} // namespace schedule
