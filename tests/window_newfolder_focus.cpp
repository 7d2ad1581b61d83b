// The folder-name dialog under the keyboard: it opens with the focus in the name field, so what the
// user types at once lands there.
#include "window_fixture.h"

#include "Newfolder.h"
#include "TestWindows.h"

#include <memory>

namespace {

// Types into whatever window has the focus once the shown dialog is active, then presses Enter.
struct TypeScript {
    TNewDir* dialog = nullptr;
    HWND focusAtStart = nullptr;
    bool typed = false;
    bool timedOut = false;
    ULONGLONG deadline = 0;
};
TypeScript* CurrentTyping = nullptr;

void CALLBACK TypeIntoFocus(HWND, UINT, UINT_PTR, DWORD) {
    TypeScript* t = CurrentTyping;
    if (!t || t->typed) return;
    HWND form = t->dialog->HandleOrNull();
    if (GetTickCount64() > t->deadline) {
        t->timedOut = true;
        t->typed = true;
        t->dialog->SetModalResult(mrCancel);
        return;
    }
    HWND focus = GetFocus();
    if (!form || !IsWindowVisible(form) || GetActiveWindow() != form || !focus) return;
    t->typed = true;
    t->focusAtStart = focus;
    for (char c : std::string("Typed at once")) PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
    PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
}

}  // namespace

TEST(NewDirFocusTest, TheDialogOpensWithTheFocusInTheNameField) {
    test_support::EnsureApplication();
    test_support::TempFolder folder("newdir focus");
    const auto savedHook = TCustomForm::ShowModalHook;
    TCustomForm::ShowModalHook = nullptr;
    std::unique_ptr<TNewDir> d(new TNewDir(nullptr));
    d->FBasePath = folder.Path() + "\\";
    d->edFolderName->SetText("");

    TypeScript typing;
    typing.dialog = d.get();
    typing.deadline = GetTickCount64() + 10000;
    CurrentTyping = &typing;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, TypeIntoFocus);
    const TModalResult result = d->ShowModal();
    KillTimer(nullptr, timer);
    CurrentTyping = nullptr;
    TCustomForm::ShowModalHook = savedHook;

    ASSERT_FALSE(typing.timedOut) << "the dialog never became active with a focus";
    EXPECT_EQ(typing.focusAtStart, d->edFolderName->HandleOrNull())
        << "focus on " << test_support::ClassOf(typing.focusAtStart);
    EXPECT_EQ(d->edFolderName->Text(), "Typed at once");
    EXPECT_EQ(result, mrOk);
}
