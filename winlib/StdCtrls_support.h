// Small helpers of the standard controls' source files (StdCtrls*.cpp); not for other code.
#pragma once

#include <windows.h>

#include <cstddef>

namespace stdctrls {

// Selects a GDI object into a device context for the length of a scope.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~SelectGuard() { SelectObject(dc_, old_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Gives a property's field a new value; false, and nothing done, when it has that value already.
template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

inline bool ValidIndex(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace stdctrls
