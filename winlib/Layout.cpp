/*
 * Computes layout as plain arithmetic on rectangles, with no window involved. AlignItems copies
 * every item's bounds, then docks the visible aligned items by shrinking one working rectangle:
 * top items, then bottom, left, right, and client items last. ApplyAnchors moves or stretches one
 * rectangle for a change in the parent's size. Both functions return new rectangles and leave
 * their inputs unchanged.
 */
#include "Layout.h"

#include <algorithm>
#include <numeric>

std::vector<TRect> AlignItems(const TRect& area, const std::vector<TAlignItem>& items) {
    std::vector<TRect> out;
    out.reserve(items.size());
    // Starting from the current bounds is what lets alNone and hidden items keep their place,
    // since no pass below writes their slots.
    for (const auto& it : items) out.push_back(it.Bounds);
    TRect r = area;

    auto ofKind = [&](TAlign a) {
        std::vector<size_t> idx;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Visible && items[i].Align == a) idx.push_back(i);
        return idx;
    };
    // The index list is taken by value and the copy is sorted. The key decides first and Order
    // breaks ties.
    auto byKey = [&](std::vector<size_t> idx, auto key) {
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            auto ka = key(items[a]), kb = key(items[b]);
            if (ka != kb) return ka < kb;
            return items[a].Order < items[b].Order;
        });
        return idx;
    };

    for (size_t i : byKey(ofKind(alTop), [](const TAlignItem& x) { return x.Bounds.Top; })) {
        int h = items[i].Bounds.Height();
        out[i] = TRect{r.Left, r.Top, r.Right, r.Top + h};
        r.Top += h;
    }
    // Negating the bottom puts the lowest item first, so it takes the area's bottom edge: bottoms
    // 300 and 250 give keys -300 < -250.
    for (size_t i : byKey(ofKind(alBottom), [](const TAlignItem& x) { return -x.Bounds.Bottom; })) {
        int h = items[i].Bounds.Height();
        out[i] = TRect{r.Left, r.Bottom - h, r.Right, r.Bottom};
        r.Bottom -= h;
    }
    for (size_t i : byKey(ofKind(alLeft), [](const TAlignItem& x) { return x.Bounds.Left; })) {
        int w = items[i].Bounds.Width();
        // The max keeps the height from going negative when the top and bottom items together
        // overrun the area.
        out[i] = TRect{r.Left, r.Top, r.Left + w, std::max(r.Top, r.Bottom)};
        r.Left += w;
    }
    for (size_t i : byKey(ofKind(alRight), [](const TAlignItem& x) { return -x.Bounds.Right; })) {
        int w = items[i].Bounds.Width();
        out[i] = TRect{r.Right - w, r.Top, r.Right, std::max(r.Top, r.Bottom)};
        r.Right -= w;
    }
    // Client items are not sorted; each one gets the whole remainder, so several of them overlap.
    for (size_t i : ofKind(alClient)) {
        out[i] = TRect{r.Left, r.Top, std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
    }
    return out;
}

TRect ApplyAnchors(const TRect& origin, int oldW, int oldH, int newW, int newH, TAnchors anchors) {
    TRect r = origin;
    const int dw = newW - oldW, dh = newH - oldH;
    const bool l = anchors & akLeft, rt = anchors & akRight, t = anchors & akTop, b = anchors & akBottom;
    if (l && rt) {
        r.Right += dw;
    } else if (rt) {
        r.Left += dw;
        r.Right += dw;
    } else if (!l) {
        // Integer division truncates toward zero, so dw 5 shifts both edges by 2 and dw -5 by -2,
        // keeping the width.
        r.Left += dw / 2;
        r.Right += dw / 2;
    }
    if (t && b) {
        r.Bottom += dh;
    } else if (b) {
        r.Top += dh;
        r.Bottom += dh;
    } else if (!t) {
        r.Top += dh / 2;
        r.Bottom += dh / 2;
    }
    // A stretched rectangle whose parent shrinks by more than its size collapses to zero width or
    // height instead of inverting.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}
