#pragma once

#include <QString>

// One entry of the cable flags list: the designations of a cable's two ends, which ends get
// a flag ("Both", "Point A" or "Point B"), the cable diameter and text margin in whole mm,
// and whether the texts go on both halves of the flag.
class TCableLabel {
public:
    QString PointA;
    QString PointB;
    QString Ends = QStringLiteral("Both");
    int Diameter = 6;
    int Margin = 1;
    bool Sides = false;

    friend bool operator==(const TCableLabel&, const TCableLabel&) = default;
};
