// THandle: the one owner type of the system's resources. Each kind of resource has a traits type
// that says which values mean "none" and how the resource is given back; the owner is move-only and
// gives its resource back when it goes.
//
// A traits type holds `Value` (what the system hands out), `static Value Invalid()` (what an empty
// owner holds), `static bool Valid(Value)` (false for every value that means none: null and
// INVALID_HANDLE_VALUE differ between kinds) and `static bool Close(Value)` (false, with the thread's
// last error, when the system refuses).
#pragma once

#include <windows.h>

template <class Traits>
class THandle {
public:
    using Value = typename Traits::Value;

    THandle() noexcept = default;
    explicit THandle(Value value) noexcept : value_(value) {}
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    THandle(THandle&& other) noexcept : value_(other.Release()) {}
    THandle& operator=(THandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    bool Valid() const noexcept { return Traits::Valid(value_); }
    explicit operator bool() const noexcept { return Valid(); }
    Value Get() const noexcept { return value_; }

    // Lets the resource go without giving it back: the caller owns it from now on.
    Value Release() noexcept {
        const Value value = value_;
        value_ = Traits::Invalid();
        return value;
    }
    // Takes `value`, giving back the resource held before (unless it is that same resource).
    void Reset(Value value = Traits::Invalid()) noexcept {
        const Value old = value_;
        value_ = value;
        if (Traits::Valid(old) && !(old == value)) Traits::Close(old);
    }
    // Gives the resource back now; false, with the thread's last error, when the system refuses.
    // The owner is empty afterwards either way.
    bool Close() noexcept {
        if (Valid()) return Traits::Close(Release());
        value_ = Traits::Invalid();
        return true;
    }

private:
    Value value_ = Traits::Invalid();
};

// ---- Kinds ----

// A kernel object (file, folder, process, thread): both null and INVALID_HANDLE_VALUE mean none.
struct TKernelHandleTraits {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool Close(Value h) { return CloseHandle(h) != FALSE; }
};
using TKernelHandle = THandle<TKernelHandleTraits>;

// A directory search (FindFirstFile): INVALID_HANDLE_VALUE means none.
struct TFindHandleTraits {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Value h) { return h != INVALID_HANDLE_VALUE; }
    static bool Close(Value h) { return FindClose(h) != FALSE; }
};
using TFindHandle = THandle<TFindHandleTraits>;

// A lock on a global memory block: the block stays locked while the owner holds it.
struct TGlobalLockTraits {
    using Value = HGLOBAL;
    static Value Invalid() { return nullptr; }
    static bool Valid(Value h) { return h != nullptr; }
    static bool Close(Value h) {
        SetLastError(NO_ERROR);
        return GlobalUnlock(h) != FALSE || GetLastError() == NO_ERROR;  // FALSE also when the last lock goes
    }
};

// The clipboard, open to this thread: the value says whether it was opened.
struct TClipboardTraits {
    using Value = bool;
    static Value Invalid() { return false; }
    static bool Valid(Value open) { return open; }
    static bool Close(Value) { return CloseClipboard() != FALSE; }
};

// A GDI object selected into a device context, with the object it replaced, which goes back.
struct TGdiSelection {
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    bool operator==(const TGdiSelection& o) const { return dc == o.dc && previous == o.previous; }
};
struct TGdiSelectionTraits {
    using Value = TGdiSelection;
    static Value Invalid() { return {}; }
    static bool Valid(const Value& s) { return s.dc != nullptr && s.previous != nullptr && s.previous != HGDI_ERROR; }
    static bool Close(const Value& s) { return SelectObject(s.dc, s.previous) != nullptr; }
};

// A memory device context (CreateCompatibleDC).
struct TMemoryDcTraits {
    using Value = HDC;
    static Value Invalid() { return nullptr; }
    static bool Valid(Value dc) { return dc != nullptr; }
    static bool Close(Value dc) { return DeleteDC(dc) != FALSE; }
};
using TMemoryDc = THandle<TMemoryDcTraits>;

// ---- Guards for "open, do, close" ----

// A global memory block locked for the life of the guard.
class TGlobalLock {
public:
    explicit TGlobalLock(HGLOBAL block) : data_(block ? GlobalLock(block) : nullptr) {
        if (data_) lock_.Reset(block);
    }
    TGlobalLock(const TGlobalLock&) = delete;
    TGlobalLock& operator=(const TGlobalLock&) = delete;

    void* Data() const { return data_; }
    SIZE_T Size() const { return data_ ? GlobalSize(lock_.Get()) : 0; }

private:
    THandle<TGlobalLockTraits> lock_;
    void* data_;
};

// The clipboard, open for the life of the guard when it could be opened.
class TClipboardOpen {
public:
    explicit TClipboardOpen(HWND owner = nullptr) : open_(OpenClipboard(owner) != FALSE) {}
    TClipboardOpen(const TClipboardOpen&) = delete;
    TClipboardOpen& operator=(const TClipboardOpen&) = delete;
    explicit operator bool() const { return open_.Valid(); }

private:
    THandle<TClipboardTraits> open_;
};

// A GDI object selected into a device context for the life of the guard.
class TSelectGuard {
public:
    TSelectGuard(HDC dc, HGDIOBJ object) : selection_(TGdiSelection{dc, SelectObject(dc, object)}) {}
    TSelectGuard(const TSelectGuard&) = delete;
    TSelectGuard& operator=(const TSelectGuard&) = delete;

private:
    THandle<TGdiSelectionTraits> selection_;
};
