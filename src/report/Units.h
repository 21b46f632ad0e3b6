#pragma once

#include <compare>

// Lengths. Paper sizes and margins are millimetres; positions and sizes inside a page are
// report units (96 per inch); font sizes and PDF pages are points. A length that crosses a
// module boundary carries its unit in its type (Mm, Units, Points), and every conversion
// between units is written here and nowhere else. The types hold one double and compile to
// it: they cost nothing in the loops that draw or pack boxes.
namespace report {

namespace units {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kUnitsPerMm = kUnitsPerInch / kMmPerInch;     // 3.7795275...
inline constexpr double kUnitsPerPoint = kUnitsPerInch / kPointsPerInch; // 1.3333...
inline constexpr double kPointsPerMm = kPointsPerInch / kMmPerInch;   // 2.8346456...

// The same on bare doubles, for the arithmetic of box bounds inside a page.
constexpr double mm(double millimetres) { return millimetres * kUnitsPerMm; }
constexpr double toMm(double units) { return units / kUnitsPerMm; }
constexpr double pt(double points) { return points * kUnitsPerPoint; }
// Device pixels per report unit at a given resolution.
constexpr double scaleForDpi(double dpi) { return dpi / kUnitsPerInch; }
// PDF points per report unit.
inline constexpr double kPdfPointsPerUnit = kPointsPerInch / kUnitsPerInch;
// A resolution as images store it.
constexpr double dotsPerMetre(double dpi) { return dpi * 1000 / kMmPerInch; }

} // namespace units

// The arithmetic every length has: sums and differences within its own unit, scaling by a
// number, the ratio of two lengths, ordering. Construction from a number is explicit, so a
// bare double never passes for a length, nor one unit for another.
template <class Self>
class Length {
public:
    constexpr Length() = default;
    constexpr explicit Length(double value) : FValue(value) {}
    constexpr double value() const { return FValue; }

    friend constexpr Self operator+(Self a, Self b) { return Self(a.value() + b.value()); }
    friend constexpr Self operator-(Self a, Self b) { return Self(a.value() - b.value()); }
    friend constexpr Self operator-(Self a) { return Self(-a.value()); }
    friend constexpr Self operator*(Self a, double k) { return Self(a.value() * k); }
    friend constexpr Self operator*(double k, Self a) { return Self(k * a.value()); }
    friend constexpr Self operator/(Self a, double k) { return Self(a.value() / k); }
    friend constexpr double operator/(Self a, Self b) { return a.value() / b.value(); }
    friend constexpr Self abs(Self a) { return Self(a.value() < 0 ? -a.value() : a.value()); }
    constexpr Self& operator+=(Self other) { FValue += other.value(); return self(); }
    constexpr Self& operator-=(Self other) { FValue -= other.value(); return self(); }

    friend constexpr auto operator<=>(const Length&, const Length&) = default;
    friend constexpr bool operator==(const Length&, const Length&) = default;

private:
    constexpr Self& self() { return static_cast<Self&>(*this); }
    double FValue = 0;
};

class Units;
class Points;

class Mm : public Length<Mm> {
public:
    using Length::Length;
    constexpr Units toUnits() const;
    constexpr Points toPoints() const;
    // How many device dots of that resolution the length spans (fractions kept).
    constexpr double toDots(double dpi) const { return value() * dpi / units::kMmPerInch; }
    // The length of `dots` device dots.
    static constexpr Mm fromDots(double dots, double dpi) { return Mm(dots * units::kMmPerInch / dpi); }
};

class Units : public Length<Units> {
public:
    using Length::Length;
    constexpr Mm toMm() const { return Mm(value() / units::kUnitsPerMm); }
    constexpr Points toPoints() const;
};

class Points : public Length<Points> {
public:
    using Length::Length;
    constexpr Mm toMm() const { return Mm(value() / units::kPointsPerMm); }
    constexpr Units toUnits() const { return Units(value() * units::kUnitsPerPoint); }
};

constexpr Units Mm::toUnits() const { return Units(value() * units::kUnitsPerMm); }
constexpr Points Mm::toPoints() const { return Points(value() * units::kPointsPerMm); }
constexpr Points Units::toPoints() const { return Points(value() * units::kPdfPointsPerUnit); }

} // namespace report
