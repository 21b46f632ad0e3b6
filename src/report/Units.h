#pragma once

// Report units: 96 per inch. Paper sizes and margins are millimetres; positions and sizes
// inside a page are units; font sizes are points.
namespace report::units {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kUnitsPerMm = kUnitsPerInch / kMmPerInch;     // 3.7795275...
inline constexpr double kUnitsPerPoint = kUnitsPerInch / kPointsPerInch; // 1.3333...

constexpr double mm(double millimetres) { return millimetres * kUnitsPerMm; }
constexpr double toMm(double units) { return units / kUnitsPerMm; }
constexpr double pt(double points) { return points * kUnitsPerPoint; }
// Device pixels per report unit at a given resolution.
constexpr double scaleForDpi(double dpi) { return dpi / kUnitsPerInch; }
// PDF points per report unit.
inline constexpr double kPdfPointsPerUnit = kPointsPerInch / kUnitsPerInch;

} // namespace report::units
