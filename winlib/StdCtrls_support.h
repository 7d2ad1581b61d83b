// Small helpers of the standard controls' source files (StdCtrls*.cpp); not for other code.
#pragma once

#include "Handles.h"  // TSelectGuard

#include <windows.h>

#include <cstddef>

namespace stdctrls {

// Gives a property's field a new value; false, and nothing done, when it has that value already.
template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

inline bool ValidIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace stdctrls
