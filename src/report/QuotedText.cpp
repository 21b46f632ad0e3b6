#include "QuotedText.h"

namespace report {
namespace {

// 1000000 -> "1 000 000": the same in every locale, as the rest of the program's sentences.
QString grouped(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u' ');
    return digits;
}

QString shown(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return out;
}

} // namespace

QString quotedText(const QString& typed)
{
    if (typed.size() <= kQuotedHead)
        return u'"' + shown(typed) + u'"';
    qsizetype head = kQuotedHead;
    if (typed.at(head - 1).isHighSurrogate())
        --head;   // never half a character
    return QStringLiteral("\"%1...\" (%2 characters)").arg(shown(QStringView(typed).left(head)), grouped(typed.size()));
}

} // namespace report
