// The core of the class library: alignment, anchors, ownership, forms, modal results, message boxes.
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Arguments come in a different order from the aggregate's fields, which are alignment, bounds,
// visibility, then order. Visibility is last so that it can default to true.
TAlignItem Item(TAlign a, TRect r, int order, bool visible = true) { return TAlignItem{a, r, visible, order}; }

}  // namespace

// Top-aligned items stack by their current Top rather than by list position. Item 2 (Top 10) gets
// 0..30 and item 1 (Top 50) gets 30..50. The bottom item takes 260..300, the left one 0..25 and
// the right one 365..400 of the band 50..260. Client fills what is left: 25..365 by 50..260.
TEST(Layout, AlignsTopBottomLeftRightClientInThatOrder) {
    const TRect area{0, 0, 400, 300};
    std::vector<TAlignItem> items = {
        Item(alClient, Bounds(5, 5, 10, 10), 0),     Item(alTop, Bounds(0, 50, 10, 20), 1),  // second top (lower top)
        Item(alTop, Bounds(0, 10, 10, 30), 2),                                               // first top
        Item(alBottom, Bounds(0, 200, 10, 40), 3),   Item(alLeft, Bounds(0, 0, 25, 10), 4),
        Item(alRight, Bounds(0, 0, 35, 10), 5),      Item(alNone, Bounds(7, 8, 9, 10), 6),
        Item(alTop, Bounds(0, 0, 10, 99), 7, false),  // hidden: keeps its place, takes no room
    };
    // The result holds one rectangle per input item, at the same index.
    auto r = AlignItems(area, items);
    // Item 2 comes first because its Top of 10 is above item 1's Top of 50.
    EXPECT_EQ(r[2], (TRect{0, 0, 400, 30}));
    EXPECT_EQ(r[1], (TRect{0, 30, 400, 50}));
    EXPECT_EQ(r[3], (TRect{0, 260, 400, 300}));
    EXPECT_EQ(r[4], (TRect{0, 50, 25, 260}));
    EXPECT_EQ(r[5], (TRect{365, 50, 400, 260}));
    EXPECT_EQ(r[0], (TRect{25, 50, 365, 260}));
    // An alNone item and a hidden item both come back with their bounds unchanged.
    EXPECT_EQ(r[6], items[6].Bounds);
    EXPECT_EQ(r[7], items[7].Bounds);
}

// The top and bottom items need 80 rows of a 50-row area, so they overlap. Client then has no room
// left, and it must get zero, not a negative size.
TEST(Layout, ClientNeverGetsNegativeSize) {
    auto r =
        AlignItems(TRect{0, 0, 100, 50}, {Item(alTop, Bounds(0, 0, 10, 40), 0), Item(alBottom, Bounds(0, 0, 10, 40), 1),
                                          Item(alClient, Bounds(0, 0, 1, 1), 2)});
    EXPECT_GE(r[2].Width(), 0);
    EXPECT_GE(r[2].Height(), 0);
}

// ApplyAnchors is called with the old parent size of 200 by 100 and the new size of 300 by 150.
// That gives +100 on widths and +50 on heights. An anchor on both opposite sides stretches the
// control. An anchor on one far side shifts it by the full difference.
TEST(Layout, AnchorsTable) {
    struct Case {
        TAnchors anchors;
        TRect expect;
    } cases[] = {
        {akLeft | akTop, Bounds(10, 20, 30, 40)},
        {akLeft | akTop | akRight, Bounds(10, 20, 130, 40)},
        {akRight | akBottom, Bounds(110, 70, 30, 40)},
        {akLeft | akTop | akRight | akBottom, Bounds(10, 20, 130, 90)},
        {0, Bounds(60, 45, 30, 40)},  // keeps its place relative to the middle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyAnchors(Bounds(10, 20, 30, 40), 200, 100, 300, 150, c.anchors), c.expect) << c.anchors;
    }
    // Shrinking below the control's size never gives a negative size.
    TRect shrunk = ApplyAnchors(Bounds(10, 20, 30, 40), 200, 100, 100, 10, akLeft | akRight | akTop | akBottom);
    EXPECT_GE(shrunk.Width(), 0);
    EXPECT_GE(shrunk.Height(), 0);
}

// Probe increments a shared counter when destroyed, so each destruction is counted exactly once.
TEST(Components, OwnerFreesOwnedComponentsAndFindsThemByName) {
    struct Probe : TComponent {
        Probe(TComponent* o, int* n) : TComponent(o), count(n) {}
        ~Probe() override { ++*count; }
        int* count;
    };
    int freed = 0;
    auto* root = new TComponent(nullptr);
    auto* a = new Probe(root, &freed);
    a->SetName("a");
    auto* b = new Probe(a, &freed);  // owned by a, freed through it
    b->SetName("b");
    EXPECT_EQ(root->FindComponent("a"), a);
    // FindComponent looks only at components the receiver owns directly; b belongs to a, not to
    // root.
    EXPECT_EQ(root->FindComponent("b"), nullptr);
    EXPECT_EQ(a->FindComponent("b"), b);
    // Deleting b must remove it from a's list. Otherwise deleting root would free b a second time
    // and freed would reach 3.
    delete b;  // an owned component freed early leaves its owner's list
    EXPECT_EQ(a->ComponentCount(), 0);
    delete root;
    EXPECT_EQ(freed, 2);
}

// The window class is the name given to the form's constructor. FindWindowByComponentName searches
// the form's child windows for a component name.
TEST(Forms, WindowClassIsTheFormClassNameAndControlsCarryTheirNames) {
    test_support::EnsureApplication();
    auto* form = new TForm(Application, "TCoreTestForm");
    form->SetName("CoreForm");
    auto* panel = new TPanel(form);
    panel->SetName("InnerPanel");
    panel->SetParent(form);
    panel->SetBounds(5, 6, 50, 60);
    // Asking the form for its handle creates the window. The panel, already parented, is expected
    // to have its window afterwards.
    HWND h = form->Handle();
    EXPECT_EQ(test_support::ClassOf(h), "TCoreTestForm");
    HWND p = FindWindowByComponentName(h, "InnerPanel");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, panel->HandleOrNull());
    char name[64] = {};
    // The property stores a global atom in the pointer-sized property value, so it is cast back to
    // ATOM before reading its name.
    GlobalGetAtomNameA(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(p, kComponentNameProp))), name,
                       sizeof name);
    EXPECT_STREQ(name, "InnerPanel");
    delete form;
}

// The form grows by 100 by 60. client keeps its Top of 40 and grows to 500 by 360. corner is
// anchored right and bottom inside client and moves by the full growth: 300+100=400, 200+60=260.
// middle has no anchors and moves by half: 150+50=200, 100+30=130.
TEST(Forms, AlignmentAndAnchorsFollowAResize) {
    test_support::EnsureApplication();
    auto* form = new TForm(Application, "TCoreTestForm");
    form->SetBorderStyle(bsSizeable);
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    auto* top = new TPanel(form);
    top->SetParent(form);
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* client = new TPanel(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    auto* corner = new TPanel(client);
    corner->SetParent(client);
    corner->SetBounds(300, 200, 50, 30);
    corner->SetAnchors(akRight | akBottom);
    auto* middle = new TPanel(form);
    middle->SetParent(form);
    middle->SetBounds(150, 100, 100, 50);
    middle->SetAnchors(0);
    form->Handle();
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 40}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 40, 400, 300}));

    // Width and Height are the outer size. The frame does not change, so the client area grows by
    // the same 100 and 60.
    form->SetWidth(form->Width() + 100);
    form->SetHeight(form->Height() + 60);
    EXPECT_EQ(top->Width(), 500);
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 40, 500, 360}));
    EXPECT_EQ(corner->Left(), 400);
    EXPECT_EQ(corner->Top(), 260);
    EXPECT_EQ(middle->Left(), 200);
    EXPECT_EQ(middle->Top(), 130);

    top->SetVisible(false);  // a hidden aligned control gives its room back
    // The remaining client-aligned panel moves up to Top 0.
    EXPECT_EQ(client->Top(), 0);
    delete form;
}

TEST(Forms, ModalResultFromHandlerAndSystemClose) {
    test_support::EnsureApplication();
    auto* form = new TForm(Application, "TCoreModalForm");
    form->SetBorderStyle(bsDialog);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    form->OnShow = [form](TObject*) { PostMessageA(form->Handle(), WM_APP + 1, 0, 0); };
    // A handler that sets the result ends the modal loop with it.
    struct Setter : TForm {
        using TForm::TForm;
        // Dispatch sees every message before the base class handles it. WM_APP+1 sets the result
        // directly, and WM_APP+2 asks for a close through the system menu command.
        void Dispatch(TMessage& m) override {
            if (m.Msg == WM_APP + 1) SetModalResult(4);
            if (m.Msg == WM_APP + 2) PostMessageA(HandleOrNull(), WM_SYSCOMMAND, SC_CLOSE, 0);
            TForm::Dispatch(m);
        }
    };
    auto* setter = new Setter(Application, "TCoreModalForm");
    // The message is posted, not sent, so it arrives once ShowModal's loop is pumping.
    setter->OnShow = [setter](TObject*) { PostMessageA(setter->Handle(), WM_APP + 1, 0, 0); };
    // Setting a non-zero modal result ends the loop with that value and hides the form.
    EXPECT_EQ(setter->ShowModal(), 4);
    EXPECT_FALSE(IsWindowVisible(setter->HandleOrNull()));
    // Closing by the system menu gives 2.
    setter->OnShow = [setter](TObject*) { PostMessageA(setter->Handle(), WM_APP + 2, 0, 0); };
    EXPECT_EQ(setter->ShowModal(), mrCancel);
    // The seam answers without showing the form.
    TCustomForm::ShowModalHook = [](TCustomForm*) { return 3; };
    EXPECT_EQ(setter->ShowModal(), 3);
    TCustomForm::ShowModalHook = nullptr;
    delete setter;
    delete form;
}

TEST(Application, ExceptionBoxShowsMessageTitleAndStopIcon) {
    test_support::EnsureApplication();
    std::string text, caption;
    UINT flags = 0;
    // The hook takes the place of the system message box and records what would have been shown.
    MessageBoxHook = [&](HWND, const std::string& t, const std::string& c, UINT f) {
        text = t;
        caption = c;
        flags = f;
        return IDOK;
    };
    // An exception that escapes a handler reaches the box, not the system.
    auto* form = new TForm(Application, "TCoreTestForm");
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 10, 10);
    panel->OnResize = [](TObject*) { throw Exception("Cannot open file X"); };
    form->Handle();
    // Resizing the panel's window directly makes its OnResize run inside message handling. The
    // thrown Exception is expected to be caught there and reported through MessageBoxHook.
    SetWindowPos(panel->Handle(), nullptr, 0, 0, 20, 20, SWP_NOZORDER | SWP_NOMOVE);
    // The hook is cleared before the checks, so a failing expectation cannot leave it installed
    // for other tests.
    MessageBoxHook = nullptr;
    EXPECT_EQ(text, "Cannot open file X");
    EXPECT_EQ(caption, "Vandle");
    EXPECT_EQ(flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    delete form;
}
