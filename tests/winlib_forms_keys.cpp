// The dialog keys of a form while another modal loop dispatches the thread's messages: a system dialog
// box embedded in the form, parked hidden in one of its panels, as the main window embeds the shell's
// browse dialogs. Keys are posted to the focused window and reach the form through that loop.
#include "winlib_stdctrls_fixture.h"

#include <functional>
#include <string>
#include <vector>

using test_support::PostKey;
using test_support::SetShift;

namespace {

// A dialog template in memory: no menu, the default class, a title, and one edit control (id 100).
std::vector<WORD> EditDialogTemplate() {
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d->cdit = 1;
    d->cx = 120;
    d->cy = 60;
    t.push_back(0);                    // menu
    t.push_back(0);                    // class
    t.push_back(0);                    // title
    if (t.size() % 2) t.push_back(0);  // items start on a DWORD boundary
    const size_t item = t.size();
    t.resize(item + sizeof(DLGITEMTEMPLATE) / sizeof(WORD), 0);
    auto* e = reinterpret_cast<DLGITEMTEMPLATE*>(t.data() + item);
    e->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    e->x = 4;
    e->y = 4;
    e->cx = 100;
    e->cy = 12;
    e->id = 100;
    t.push_back(0xFFFF);
    t.push_back(0x0081);  // the edit class
    t.push_back(0);       // no text
    t.push_back(0);       // no creation data
    return t;
}

// One step of the script: what to do inside the dialog's loop; its effect is read at the next tick,
// after the posted keys have been handled.
struct KeyStep {
    std::function<void()> act;
    std::function<void()> check;
};

struct LoopScript {
    std::vector<KeyStep> steps;
    size_t next = 0;
    HWND park = nullptr;  // the panel the dialog is parked in
    HWND dialog = nullptr;
    bool endedByKey = false;
};

INT_PTR CALLBACK ScriptDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = reinterpret_cast<LoopScript*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lp);
            s = reinterpret_cast<LoopScript*>(lp);
            s->dialog = dialog;
            SetParent(dialog, s->park);
            SetTimer(dialog, 1, 20, nullptr);
            return FALSE;
        case WM_TIMER:
            if (s->next > 0 && s->steps[s->next - 1].check) s->steps[s->next - 1].check();
            if (s->next < s->steps.size())
                s->steps[s->next++].act();
            else
                EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            // Enter or Escape that the dialog's own key handling saw.
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
                s->endedByKey = true;
                EndDialog(dialog, LOWORD(wp));
            }
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

class FormKeysTest : public StdCtrlsTest {};

TEST_F(FormKeysTest, TabEnterAndEscapeInsideAForeignDialogLoop) {
    // The tab order: a panel with a button and an edit, a panel with a check box, a hidden and a
    // disabled button and a foreign edit, a disabled panel, a button covered by a sibling, then a
    // button of the form itself. The parking panel is hidden.
    auto* left = Place<TPanel>(0, 0, 200, 100);
    auto* a = Place<TButton>(8, 8, 75, 25, left);
    auto* b = Place<TEdit>(8, 40, 120, 21, left);
    auto* right = Place<TPanel>(200, 0, 200, 100);
    auto* c = Place<TCheckBox>(8, 8, 120, 17, right);
    auto* hidden = Place<TButton>(8, 30, 75, 25, right);
    hidden->SetVisible(false);
    auto* disabled = Place<TButton>(90, 30, 75, 25, right);
    disabled->SetEnabled(false);
    auto* off = Place<TPanel>(0, 110, 100, 60);
    Place<TButton>(4, 4, 75, 25, off);
    off->SetEnabled(false);
    auto* host = Place<TPanel>(110, 110, 120, 60);
    Place<TButton>(4, 4, 75, 25, host);  // lies under the foreign window placed over it below
    auto* f = Place<TButton>(8, 200, 75, 25);
    auto* park = Place<TPanel>(300, 200, 100, 60);
    park->SetVisible(false);
    int fClicks = 0;
    f->OnClick = [&](TObject*) { ++fClicks; };
    form->Show();
    HWND g = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 60, 120, 21, right->Handle(),
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND cover = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 120, 60, host->Handle(),
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(g && cover);

    const std::vector<HWND> order{a->Handle(), b->Handle(), c->Handle(), g, cover, f->Handle()};
    auto name = [&](HWND h) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == h) return std::string(1, static_cast<char>('1' + i));
        return h ? "another window (" + test_support::ClassOf(h) + ")" : std::string("none");
    };
    std::vector<std::string> forward, backward;
    LoopScript script;
    script.park = park->Handle();
    script.steps.push_back({[&] { SetFocus(a->Handle()); }, nullptr});
    for (size_t i = 0; i < order.size(); ++i)
        script.steps.push_back({[] { PostKey(VK_TAB); }, [&] { forward.push_back(name(GetFocus())); }});
    for (size_t i = 0; i < 2; ++i)
        script.steps.push_back({[] {
                                    SetShift(true);
                                    PostKey(VK_TAB);
                                },
                                [&] {
                                    SetShift(false);
                                    backward.push_back(name(GetFocus()));
                                }});
    // Enter on the focused button presses it.
    script.steps.push_back({[&] {
                                SetFocus(f->Handle());
                                PostKey(VK_RETURN);
                            },
                            nullptr});
    // Escape and Enter in the parked dialog's own edit do not end the dialog.
    script.steps.push_back({[&] {
                                SetFocus(GetDlgItem(script.dialog, 100));
                                PostKey(VK_ESCAPE);
                                PostKey(VK_RETURN);
                            },
                            nullptr});
    const std::vector<WORD> tpl = EditDialogTemplate();
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(tpl.data()), nullptr,
                            ScriptDialogProc, reinterpret_cast<LPARAM>(&script));
    SetShift(false);

    EXPECT_EQ(forward, (std::vector<std::string>{"2", "3", "4", "5", "6", "1"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"6", "5"}));
    EXPECT_EQ(fClicks, 1);
    EXPECT_FALSE(script.endedByKey);
    EXPECT_EQ(script.next, script.steps.size());
}

TEST_F(FormKeysTest, OfARadioGroupOnlyTheCheckedButtonIsAStop) {
    auto* first = Place<TButton>(8, 8, 75, 25);
    auto* group = Place<TPanel>(8, 40, 300, 40);
    TRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) radios[i] = Place<TRadioButton>(8 + 90 * i, 8, 80, 17, group);
    auto* last = Place<TButton>(8, 90, 75, 25);
    form->Show();
    radios[1]->SetChecked(true);
    first->SetFocus();
    ASSERT_EQ(GetFocus(), first->Handle());
    ASSERT_TRUE(form->SelectNext(true));
    EXPECT_EQ(GetFocus(), radios[1]->Handle());
    ASSERT_TRUE(form->SelectNext(true));
    EXPECT_EQ(GetFocus(), last->Handle());
}

TEST_F(FormKeysTest, AnActivatedFormHandsTheFocusToItsActiveControl) {
    // A form given the focus itself (as activation does) passes it on, so typing is not lost.
    auto* edit = Place<TEdit>(8, 8, 120, 21);
    Place<TButton>(8, 40, 75, 25);
    form->SetActiveControl(edit);
    form->Show();
    SetFocus(form->Handle());
    EXPECT_TRUE(test_support::PumpUntil([&] { return GetFocus() == edit->Handle(); }))
        << "focus on " << test_support::ClassOf(GetFocus());
}
