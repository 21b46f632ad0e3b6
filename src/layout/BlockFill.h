#pragma once

#include "Labels.Blocks.h"
#include "Labels.Types.h"

#include <QString>

#include <cstdint>
#include <functional>

// Spreading numbered positions over block strips, shared by the three block dialogs.

// The most positions one pass lays out: 100 000 positions are at most 25 000 strips, some
// 1 000 A4 sheets. Beyond that a count is a typing mistake, not a frame.
inline constexpr std::int32_t kMaxBlockPositions = 100000;

// The cell of one position: "Prefix/Value", or Value alone when Prefix is below 0.
struct TBlockCell {
    std::int64_t Value = 0;
    std::int64_t Prefix = -1;
};

struct TFillPass {
    TBlockKind Kind = bkRxi;
    QString Header;
    QString Title1;
    QString Title2;
    std::int64_t First = 1;    // first position number
    std::int32_t Count = 0;    // positions to lay; 0 or less still makes one empty strip
};

// Appends the strips of one pass: always one strip, then a new strip whenever the current
// one is full and a position is left; consecutive strips number on by ten. `cell` yields the
// cell of the k-th position (k from 0) in order. Lays nothing and returns false when Count
// exceeds kMaxBlockPositions.
bool FillBlockPass(TBlockList& blocks, const TFillPass& pass,
                   const std::function<TBlockCell(std::int32_t k)>& cell);

// The strips of each block dialog, appended to `blocks` in the order made. False (and
// nothing appended) when a count exceeds kMaxBlockPositions.
bool FillE1Blocks(TBlockList& blocks, const TRec_E1sGeneral& rec);
bool FillTieCableBlocks(TBlockList& blocks, const TRec_TieCable& rec, std::int32_t firstTie);
bool FillMartisSubsBlocks(TBlockList& blocks, const TRec_MartisSubs& rec);

// The message for a count above kMaxBlockPositions, e.g. "Number of Ports cannot be more
// than 100000"; empty when the count can be laid out.
[[nodiscard]] QString BlockCountMessage(const QString& what, std::int32_t count);

// How many position numbers a pass of `count` positions prints: ten for every strip it makes
// (one strip for a count of 0 or less), `capacity` positions to a strip.
std::int64_t BlockPositionsPrinted(std::int32_t count, std::int32_t capacity);

// Positions, ties and cards are numbered on from a typed first number and can go no further
// than 2147483647. The message for a first number whose `count` numbers would pass it, e.g.
// "First Tie can be at most 2147483598, so that no number passes 2147483647"; empty when they fit.
[[nodiscard]] QString BlockTopMessage(const QString& what, std::int64_t first, std::int64_t count);
