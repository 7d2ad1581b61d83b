// Typing into the mask field: the trim on a separator key takes the blanks off the ends without
// moving the caret, so the text comes out as typed.
#include "window_layout_fixture.h"

#include <string>

namespace {

class MaskTypingTest : public layout_test::LayoutWindowTest {
protected:
    HWND MaskEdit() {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(win->cbFName->Handle(), &info);
        return info.hwndItem;
    }

    // Each character as the keyboard gives it: the character, then its key going up. (A posted key
    // down would be translated into a second character, without the shift state of the real key.)
    void Type(HWND to, const std::string& text) {
        for (char c : text) {
            const WORD vk = LOBYTE(VkKeyScanA(c));
            PostMessageA(to, WM_CHAR, static_cast<unsigned char>(c), 1);
            PostMessageA(to, WM_KEYUP, vk, 0xC0000001);
        }
    }
};

}  // namespace

TEST_F(MaskTypingTest, TypedTextComesOutAsTypedWithoutItsLeadingBlanks) {
    win->CopyCutLabelClick(win->NameFilterLabel);
    ASSERT_TRUE(FinishAnimation());
    struct Case {
        const char* typed;
        const char* text;
    } const cases[] = {
        {" *.txt", "*.txt"},
        {"  *.c;*.h", "*.c;*.h"},
        {"*.a; *.b", "*.a; *.b"},
        {"a.b", "a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HWND edit = MaskEdit();
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        SetWindowTextA(edit, "");
        Type(edit, c.typed);
        ASSERT_TRUE(test_support::PumpUntil([] { return HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0; }));
        EXPECT_EQ(win->cbFName->Text(), c.text);
        DWORD start = 0, end = 0;
        SendMessageA(win->cbFName->Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(end, std::string(c.text).size()) << "the caret left the end of the text";
    }
}
