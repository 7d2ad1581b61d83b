// Alignment and anchoring as pure functions from rectangles to rectangles.
#pragma once

#include "Classes.h"

#include <vector>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TAnchors = unsigned;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

struct TAlignItem {
    TAlign Align = alNone;
    TRect Bounds{};  // current place (its width or height is kept along the aligned edge)
    bool Visible = true;
    int Order = 0;  // creation order among the siblings, the tie-breaker
};

// Places the aligned items inside `area` as the class library does: the top items in the order of their
// tops, then the bottom items (the lowest first), the left items, the right items, and the client items
// in what remains. Items with alNone or not visible keep their bounds. Returns the new bounds, by index.
std::vector<TRect> AlignItems(const TRect& area, const std::vector<TAlignItem>& items);

// The new place of an anchored control when its parent's client size changes from (oldW, oldH) to
// (newW, newH): an edge anchored on both sides stretches, one anchored on the far side only moves with
// that side, one anchored on neither side keeps its place relative to the middle.
TRect ApplyAnchors(const TRect& origin, int oldW, int oldH, int newW, int newH, TAnchors anchors);
