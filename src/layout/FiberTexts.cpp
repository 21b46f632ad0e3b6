/*
 * Builds the strings printed on fibre labels from the values passed in, keeping nothing between
 * calls. The two system tail functions share one helper and differ in which prefix the first fibre
 * gets; the two 3M functions differ in how they pair the ports. All four return their blocks in
 * twos: a block, then the same block with its lines exchanged.
 */
#include "FiberTexts.h"

#include "LabelLayout.h"

namespace FiberTexts {
namespace {

const QString kTxo = QStringLiteral("TXO ");
const QString kRxi = QStringLiteral("RXI ");

// Blocks 0 and 1 are the first fibre, 2 and 3 the second. With TXO first, "A1" and "B5" give the
// upper lines "TXO A1", "B5", "RXI A1", "B6".
TailBlocks systemTails(const QString& first, const QString& second, const QString& sysSys,
                       const QString& sysRem)
{
    const QString nextRem = LabelLayout::IncTrailingNumber(sysRem);
    return {{{first + sysSys, sysRem},
             {sysRem, first + sysSys},
             {second + sysSys, nextRem},
             {nextRem, second + sysSys}}};
}

} // namespace

TrafficLines trafficLines(const QString& traffic, const QString& circuit)
{
    TrafficLines lines;
    if (circuit.isEmpty()) {
        LabelLayout::SplitAtFirstSpace(traffic, lines.line1, lines.line2);
    } else {
        lines.line1 = traffic;
        lines.line2 = circuit;
    }
    return lines;
}

TailBlocks systemTailsTxoFirst(const QString& sysSys, const QString& sysRem)
{
    return systemTails(kTxo, kRxi, sysSys, sysRem);
}

TailBlocks systemTailsRxiFirst(const QString& sysSys, const QString& sysRem)
{
    return systemTails(kRxi, kTxo, sysSys, sysRem);
}

TailBlocks tails3MStraight(const QString& sys3M, const QString& rem3M)
{
    const QString nextRem = LabelLayout::IncTrailingNumber(rem3M);
    const QString nextSys = LabelLayout::IncTrailingNumber(sys3M);
    return {{{sys3M, rem3M}, {rem3M, sys3M}, {nextSys, nextRem}, {nextRem, nextSys}}};
}

// "A1" and "B1" pair A1 with B2 and A2 with B1; the straight form pairs A1 with B1 and A2 with B2.
TailBlocks tails3MSwapped(const QString& sys3M, const QString& rem3M)
{
    const QString nextRem = LabelLayout::IncTrailingNumber(rem3M);
    const QString nextSys = LabelLayout::IncTrailingNumber(sys3M);
    return {{{sys3M, nextRem}, {nextRem, sys3M}, {nextSys, rem3M}, {rem3M, nextSys}}};
}

std::optional<std::int32_t> parseWhole(const QString& text)
{
    // Blanks around the number are forgiven; anything else in the text is not.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A sign may stand only in front, so "1-2" ends here. A lone "-" passes the loop and is
    // refused by toInt, as is a number beyond an int, such as 2147483648.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool sign = i == 0 && (c == u'-' || c == u'+');
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString fibreRange(std::int32_t fibres)
{
    return QStringLiteral("P1-%1").arg(fibres);
}

QString faceText(std::int32_t face)
{
    return face != 0 ? QStringLiteral("F%1").arg(face) : QString();
}

QString sideText(const QString& rack, std::int32_t shelf, const QString& face, const QString& range)
{
    return rack + QStringLiteral("S%1").arg(shelf) + face + range;
}

// The precision pads to four digits but cuts nothing: 12345 gives "TF 12345".
QString tfText(std::int32_t tfNo)
{
    return QString::asprintf("TF %.4d", int(tfNo));
}

QString shelfText(std::int32_t shelf)
{
    return QStringLiteral("SHELF %1").arg(shelf);
}

} // namespace FiberTexts
