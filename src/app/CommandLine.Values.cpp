#include "CommandLine.Values.h"

#include "QuotedText.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

namespace cli {
namespace {

// Longer than Linux's PATH_MAX: no file of that name can be opened or made.
constexpr int kMaxNameLength = 4096;

} // namespace

std::optional<int> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> millimetres(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?([0-9]{1,9}(\\.[0-9]{0,9})?|\\.[0-9]{1,9})$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString quoted(const QString& typed)
{
    return report::quotedText(typed);
}

QString quotedPath(const QString& path)
{
    // Names are bounded when they are read (checkName), so a path is always shown whole:
    // its head alone would not say which file was meant.
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

QString checkName(const QString& name)
{
    if (name.size() <= kMaxNameLength)
        return {};
    return QStringLiteral("The name %1 is longer than the %2 characters a file name can have.").arg(quoted(name), QString::number(kMaxNameLength));
}

} // namespace cli
