#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Texts of the fibre labels, worked out without any widget so that they can be checked on
// their own.
namespace FiberTexts {

// The two lines of traffic designation on every tail label: the circuit, when given, goes
// under the traffic name; otherwise the traffic name is split at its first blank.
struct TrafficLines {
    QString line1;
    QString line2;
};
TrafficLines trafficLines(const QString& traffic, const QString& circuit);

// The right block of one tail label, upper line first.
struct TailBlock {
    QString upper;
    QString lower;
    friend bool operator==(const TailBlock&, const TailBlock&) = default;
};
using TailBlocks = std::array<TailBlock, 4>;

// System tails: the system port keeps its designation for both fibres (only the prefix
// changes), the remote side advances by one for the second fibre.
TailBlocks systemTailsTxoFirst(const QString& sysSys, const QString& sysRem);
TailBlocks systemTailsRxiFirst(const QString& sysSys, const QString& sysRem);
// 3M tails: both sides advance for the second fibre; swapped pairs cross the remote ports.
TailBlocks tails3MStraight(const QString& sys3M, const QString& rem3M);
TailBlocks tails3MSwapped(const QString& sys3M, const QString& rem3M);

// A whole number as typed into a free combo box; nothing when the text is not one.
std::optional<std::int32_t> parseWhole(const QString& text);

// IFC label texts.
QString fibreRange(std::int32_t fibres);                  // P1-48
QString faceText(std::int32_t face);                      // F2, empty for face plate 0
QString sideText(const QString& rack, std::int32_t shelf, const QString& face,
                 const QString& range);                   // 2A4S3F2P1-48
QString tfText(std::int32_t tfNo);                        // TF 0007
QString shelfText(std::int32_t shelf);                    // SHELF 3

} // namespace FiberTexts
