// What the conflict dialogs show: a picture on each of the eight answer buttons, the file dialog's
// border inside its frame, and the Auto Rename menu drawn with its items.
#include "Existsform.h"
#include "Folderexists.h"

#include "window_layout_fixture.h"

#include <memory>

namespace {

using layout_test::Capture;
using layout_test::CaptureWindow;

// Pixels of the button's upper part (where a picture above the caption stands) that differ from its
// face: a button without a picture has none there.
int PicturePixels(TBitBtn* button) {
    const Capture c = CaptureWindow(button->Handle());
    const COLORREF face = c.At(6, c.height / 2);
    int n = 0;
    for (int y = 4; y < 32 && y < c.height; ++y)
        for (int x = 16; x < c.width - 16; ++x)
            if (c.At(x, y) != face) ++n;
    return n;
}

template <class Form>
std::unique_ptr<Form> ShownDialog() {
    test_support::EnsureApplication();
    auto form = std::make_unique<Form>(nullptr);
    form->Show();
    test_support::PumpPending();
    return form;
}

}  // namespace

TEST(ConflictDialogDrawingTest, EveryAnswerButtonShowsItsPicture) {
    auto file = ShownDialog<TFileExistsForm>();
    auto folder = ShownDialog<TFolderExistsForm>();
    for (TConflictForm* form : {static_cast<TConflictForm*>(file.get()), static_cast<TConflictForm*>(folder.get())}) {
        for (TBitBtn* b : {form->BitBtn1, form->BitBtn2, form->BitBtn3, form->Rename}) {
            SCOPED_TRACE(form->Name() + "." + b->Caption());
            EXPECT_EQ(b->Glyph().Width(), 24);
            EXPECT_EQ(b->Glyph().Height(), 24);
            EXPECT_GT(PicturePixels(b), 60) << "a picture drawn above the caption";
        }
    }
}

TEST(ConflictDialogDrawingTest, TheFileDialogKeepsABorderOfThreeInsideItsFrame) {
    auto file = ShownDialog<TFileExistsForm>();
    EXPECT_EQ(file->ClientWidth(), 513);
    EXPECT_EQ(file->ClientHeight(), 172);
    EXPECT_EQ(file->Label1->Left(), 3);
    EXPECT_EQ(file->Label1->Top(), 3);
    EXPECT_EQ(file->Label1->Width(), 513 - 6);
    EXPECT_EQ(file->Panel1->Left(), 3);
    EXPECT_EQ(file->Panel1->Width(), 513 - 6);
    EXPECT_EQ(file->Panel1->Top() + file->Panel1->Height(), 172 - 3);
    // The folder dialog has none.
    auto folder = ShownDialog<TFolderExistsForm>();
    EXPECT_EQ(folder->Panel1->Left(), 0);
    EXPECT_EQ(folder->Panel1->Top() + folder->Panel1->Height(), 177);
}

namespace {

// While a pop-up menu tracks, a thread timer (its messages are dispatched by the menu's own loop)
// captures the menu's window and ends the menu.
struct MenuWatch {
    Capture capture;
    bool seen = false;
    int ticks = 0;
};
MenuWatch* g_watch = nullptr;

void CALLBACK WatchMenu(HWND, UINT, UINT_PTR id, DWORD) {
    MenuWatch& w = *g_watch;
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu && IsWindowVisible(menu) && ++w.ticks > 3) {
        w.capture = CaptureWindow(menu);
        w.seen = true;
    }
    if (w.seen || w.ticks > 100) {
        KillTimer(nullptr, id);
        EndMenu();
    }
}

}  // namespace

TEST(ConflictDialogDrawingTest, TheAutoRenameMenuIsDrawnWithItsItems) {
    auto file = ShownDialog<TFileExistsForm>();
    MenuWatch watch;
    g_watch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, WatchMenu);
    ASSERT_NE(timer, 0u);
    // The user's right click on "Auto Rename": its release opens the menu.
    HWND rename = file->Rename->Handle();
    PostMessageA(rename, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageA(rename, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(test_support::PumpUntil([&] { return watch.seen || watch.ticks > 100; }, 8000));
    KillTimer(nullptr, timer);
    g_watch = nullptr;
    ASSERT_TRUE(watch.seen) << "the menu opened";
    layout_test::KeepCapture(watch.capture, "auto_rename_menu");

    // A drawn menu: mostly its background colour, with some text; not a black box.
    const COLORREF back = GetSysColor(COLOR_MENU), text = GetSysColor(COLOR_MENUTEXT);
    int backs = 0, blacks = 0, texts = 0;
    for (COLORREF px : watch.capture.pixels) {
        if (px == back) ++backs;
        if (px == RGB(0, 0, 0)) ++blacks;
        if (px == text) ++texts;
    }
    const int all = static_cast<int>(watch.capture.pixels.size());
    EXPECT_GT(backs, all / 2);
    EXPECT_LT(blacks, all / 4);
    EXPECT_GT(texts, 20) << "the items' captions";
}
