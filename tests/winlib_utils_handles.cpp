// The one owner type of the system's resources: a move hands the resource over and never gives it
// back twice, Release hands it to the caller, Reset and the end of the owner give it back, and each
// kind knows its own "none" values. The effects are read from the system (a file held without
// sharing, a lock count, the object selected into a device context), not from the owner.
#include "Handles.h"
#include "Registry.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <utility>

using test_support::TempFolder;

namespace {

// The file opened for writing without sharing: nobody else can open it while the handle lives.
HANDLE OpenExclusive(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
}

// Whether the file can be opened at all now (no one holds it without sharing).
bool Openable(const std::string& path) {
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

class HandleOwner : public ::testing::Test {
protected:
    TempFolder dir{"handles"};
    const std::string a = dir / "a.bin", b = dir / "b.bin";
};

}  // namespace

TEST_F(HandleOwner, AMoveHandsTheHandleOverAndItIsClosedOnceByItsLastOwner) {
    TKernelHandle moved;
    {
        TKernelHandle first(OpenExclusive(a));
        ASSERT_TRUE(first.Valid());
        const HANDLE raw = first.Get();
        TKernelHandle second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(first.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(second.Get(), raw);
        moved = std::move(second);
        EXPECT_FALSE(second.Valid());
        EXPECT_EQ(moved.Get(), raw);
    }
    // The owners that went had nothing left to close: the file is still held.
    EXPECT_FALSE(Openable(a));
    EXPECT_NE(GetFileType(moved.Get()), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
    moved.Reset();
    EXPECT_TRUE(Openable(a));
}

TEST_F(HandleOwner, AssignmentAndResetCloseWhatTheOwnerHeldBefore) {
    TKernelHandle owner(OpenExclusive(a));
    TKernelHandle other(OpenExclusive(b));
    ASSERT_TRUE(owner.Valid() && other.Valid());
    owner = std::move(other);
    EXPECT_TRUE(Openable(a)) << "the handle the owner held before the assignment is closed";
    EXPECT_FALSE(Openable(b));
    owner.Reset(OpenExclusive(a));
    EXPECT_TRUE(Openable(b));
    EXPECT_FALSE(Openable(a));
    // Taking the handle it holds already closes nothing.
    owner.Reset(owner.Get());
    EXPECT_TRUE(owner.Valid());
    EXPECT_FALSE(Openable(a));
}

TEST_F(HandleOwner, ReleaseHandsTheHandleToTheCallerAndCloseReportsTheSystemsAnswer) {
    HANDLE raw = nullptr;
    {
        TKernelHandle owner(OpenExclusive(a));
        raw = owner.Release();
        EXPECT_FALSE(owner.Valid());
        EXPECT_TRUE(owner.Close()) << "an empty owner has nothing to close";
    }
    EXPECT_FALSE(Openable(a)) << "a released handle stays open";
    TKernelHandle owner(raw);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(Openable(a));

    // A value that is no handle: the system refuses it, and the owner is empty afterwards.
    TKernelHandle bogus(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0)));
    EXPECT_FALSE(bogus.Close());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(bogus.Valid());
}

TEST(HandleKinds, EachKindKnowsItsOwnNoneValues) {
    const HDC dc = reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1000));  // only compared, never used
    struct Case {
        const char* kind;
        bool valid;
        bool expected;
    } const cases[] = {
        // Kernel objects: both null and INVALID_HANDLE_VALUE mean none.
        {"kernel null", TKernelHandle(nullptr).Valid(), false},
        {"kernel INVALID_HANDLE_VALUE", TKernelHandle(INVALID_HANDLE_VALUE).Valid(), false},
        {"kernel default", TKernelHandle().Valid(), false},
        // A search: only INVALID_HANDLE_VALUE, which FindFirstFile gives for no search.
        {"find INVALID_HANDLE_VALUE", TFindHandleTraits::Valid(INVALID_HANDLE_VALUE), false},
        {"find default", TFindHandle().Valid(), false},
        // Registry keys: null is none; a predefined root is a key (and is never closed).
        {"key null", TRegKey(nullptr).Valid(), false},
        {"key root", TRegKeyTraits::Valid(HKEY_CURRENT_USER), true},
        // A selection whose select failed has nothing to put back.
        {"selection failed", TGdiSelectionTraits::Valid(TGdiSelection{dc, nullptr}), false},
        {"selection region error", TGdiSelectionTraits::Valid(TGdiSelection{dc, HGDI_ERROR}), false},
        {"selection made", TGdiSelectionTraits::Valid(TGdiSelection{dc, GetStockObject(SYSTEM_FONT)}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, c.expected) << c.kind;
}

TEST(HandleGuards, TheSelectedObjectGoesBackOutOfTheDeviceContext) {
    TMemoryDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc.Valid());
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_FONT);
    HFONT font = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    {
        TSelectGuard selected(dc.Get(), font);
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), font);
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), before);
    DeleteObject(font);
}

TEST(HandleGuards, AGlobalBlockIsLockedForTheLifeOfTheGuard) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(block, nullptr);
    {
        TGlobalLock lock(block);
        ASSERT_NE(lock.Data(), nullptr);
        EXPECT_GE(lock.Size(), 64u);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    {
        TGlobalLock none(nullptr);
        EXPECT_EQ(none.Data(), nullptr);
        EXPECT_EQ(none.Size(), 0u);
    }
    GlobalFree(block);
}

TEST(HandleGuards, TheClipboardIsOpenForTheLifeOfTheGuardOnly) {
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(GetOpenClipboardWindow(), nullptr);
    {
        TClipboardOpen clipboard(owner);
        ASSERT_TRUE(static_cast<bool>(clipboard));
        EXPECT_EQ(GetOpenClipboardWindow(), owner);
    }
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    DestroyWindow(owner);
}
