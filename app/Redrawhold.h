// Holds the drawing of a window while many of its children move, show or hide, and draws it once
// when the hold ends. Each such change of a child costs milliseconds of drawing otherwise, for the
// window and for every sibling it uncovers.
#pragma once

#include "Controls.h"

#include <windows.h>

class TRedrawHold {
public:
    // Holds nothing for a window that is not there or not shown (releasing the hold would show it).
    explicit TRedrawHold(TControl* control);
    // The outermost hold of a window lets it draw again and has it drawn whole, children included.
    ~TRedrawHold();
    TRedrawHold(const TRedrawHold&) = delete;
    TRedrawHold& operator=(const TRedrawHold&) = delete;

private:
    HWND window_ = nullptr;
};
