#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Parameter records of the label dialogs: plain values, kept by the main window for the
// whole run so that each dialog opens with what was accepted last. The member initialisers
// are the dialogs' defaults.

enum TRoute : std::uint8_t { rA, rB };
inline const std::array<QString, 2> RouteNames{QStringLiteral("ROUTE-A"), QStringLiteral("ROUTE-B")};

struct TRec_3MDrawer {
    QString StacA;
    QString StacB;
    QString Route = QStringLiteral("OFSO");
    std::int32_t CableID = 1;
    std::int32_t Fibers = 24;
    QString RemStac;
    std::int32_t RemStartFib = 1;
    std::int32_t RemFibers = 12;
    std::int64_t Distance = 0;   // km, in ten-thousandths
    std::int32_t DrawerNo = 2;
    bool CableInfo = true;
    bool EndPointInfo = true;
    bool DrawerInfo = true;
    friend bool operator==(const TRec_3MDrawer&, const TRec_3MDrawer&) = default;
};

struct TRec_Tails {
    QString Traffic;
    QString Circuit;
    QString SysSys;
    QString SysRem;
    std::uint8_t FirstPort = 0;   // 0 TXO to first port, 1 RXI to first port, 2 To System
    QString Sys3M;
    QString Rem3M;
    bool Swapped = false;
    QString EquipType;
    bool SystemTails = true;
    bool Labels3M = true;
    bool DrawerLabels = true;
    friend bool operator==(const TRec_Tails&, const TRec_Tails&) = default;
};

struct TRec_IFC {
    QString RackA;
    std::int32_t ShelfA = 1;
    std::int32_t FaceA = 0;
    std::int32_t TFNo = 1;
    TRoute Route = rA;
    std::int32_t Fibers = 48;
    std::int32_t FaceB = 0;
    std::int32_t ShelfB = 1;
    QString RackB;
    friend bool operator==(const TRec_IFC&, const TRec_IFC&) = default;
};

struct TRec_ATN {
    std::int32_t Shelf = 1;
    QString NodeID;
    QString NodeIP;
    friend bool operator==(const TRec_ATN&, const TRec_ATN&) = default;
};

struct TRec_NG {
    std::int32_t Shelf = 1;
    QString NodeID;
    QString NodeIP;
    QString ManIP;
    QString Mask;
    friend bool operator==(const TRec_NG&, const TRec_NG&) = default;
};

struct TRec_SASD {
    std::int32_t Shelf = 1;
    QString NodeID;
    QString NodeIP;
    std::int32_t VLAN = 1;
    QString Circuit;
    QString Serial;
    QString Faults = QStringLiteral("10214");
    friend bool operator==(const TRec_SASD&, const TRec_SASD&) = default;
};

struct TRec_E1sGeneral {
    QString SysName;
    QString SysPos;
    std::int32_t Card = 1;
    std::int32_t PortsPerCard = 16;
    std::int32_t TotalPorts = 32;
    std::int32_t PortsCountFrom = 1;   // 0: ports numbered from 0, 1: from 1
    std::uint8_t BlockType = 0;        // 0 Krone, 1 Krone (NC), 2 Quante, 3 Quante (NC)
    std::int32_t FirstRxiPos = 1;
    std::int32_t FirstTxoPos = 1;
    friend bool operator==(const TRec_E1sGeneral&, const TRec_E1sGeneral&) = default;
};

struct TRec_TieCable {
    QString RackA;
    std::int32_t PosA = 1;
    QString CableName;
    std::int32_t NumTies = 1;
    std::int32_t BlockType = 0;   // 0 Krone, 1 Quante; kept, the sheets do not depend on it
    std::int32_t PosB = 1;
    QString RackB;
    friend bool operator==(const TRec_TieCable&, const TRec_TieCable&) = default;
};

struct TRec_MartisSubs {
    QString Node;
    QString MdfPos;
    std::int32_t TpPos = 1;
    std::int32_t StartTie = 1;
    std::int32_t NumTies = 50;
    std::int32_t BlockType = 0;   // 0 Krone, 1 Quante; kept, the sheets do not depend on it
    friend bool operator==(const TRec_MartisSubs&, const TRec_MartisSubs&) = default;
};

// What the series dialog of Simple Labels accepted last.
struct TRec_SimpleSeries {
    QString First = QStringLiteral("P01");
    std::int32_t Count = 10;
    std::int32_t Step = 1;
    friend bool operator==(const TRec_SimpleSeries&, const TRec_SimpleSeries&) = default;
};

// Simple Labels: the list, tape and margin of the last OK, and the series last asked for.
struct TRec_SimpleLabels {
    QStringList Lines;
    std::int32_t PrintEnds = 0;   // index of choiceMedia(): 0 9 mm, 1 12 mm, then the others
    std::int32_t TextMargin = 1;  // mm
    std::int32_t Code = 0;        // 0 none, 1 QR, 2 Data Matrix, 3 Code 128
    TRec_SimpleSeries Series;
    friend bool operator==(const TRec_SimpleLabels&, const TRec_SimpleLabels&) = default;
};

// A strip over a patch panel's ports: one block a port, numbered as a series or typed.
struct TRec_PatchPanel {
    bool Numbered = true;                  // numbered from First; otherwise PortTexts
    QString First = QStringLiteral("P01");
    std::int32_t Count = 24;
    std::int32_t Step = 1;
    QString PortTexts;                     // one port a line; a tab starts a block's next line
    double Pitch = 16;                     // mm, from one port's centre to the next
    std::int32_t Group = 6;                // ports a group, 0 for none
    double GroupGap = 0;                   // mm added between two groups
    double Lead = 0;                       // mm before the first block
    double Tail = 0;                       // mm after the last block
    std::uint8_t Tape = 0;                 // index of choiceMedia(): 0 9 mm, 1 12 mm, then the others
    friend bool operator==(const TRec_PatchPanel&, const TRec_PatchPanel&) = default;
};

// Wraps around cables, one a line of Texts, each as long as the cable's circumference plus
// the overlap.
struct TRec_CableWrap {
    QString Texts;                         // one wrap a line; a tab starts its next line
    double Diameter = 6;                   // mm
    double Overlap = 5;                    // mm
    std::uint8_t Tape = 0;                 // index of choiceMedia(): 0 9 mm, 1 12 mm, then the others
    friend bool operator==(const TRec_CableWrap&, const TRec_CableWrap&) = default;
};

// Sets a record to its dialog's defaults.
template <class Rec>
void setDefaults(Rec& rec)
{
    rec = Rec{};
}
