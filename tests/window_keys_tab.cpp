// Tab, Shift+Tab and Enter in the main window, posted to the focused control and handled where the
// program handles them: inside the loops of the embedded browse dialogs, which dispatch every message
// of the thread while the window is up.
#include "window_trees_fixture.h"

#include "Newfolder.h"
#include "TestWindows.h"

#include <functional>
#include <string>
#include <vector>

using test_support::PostKey;
using test_support::SetShift;

namespace {

// The posted keys have all been handled.
bool InputHandled() { return HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0; }

// Some of the window shows on screen: not clipped away by any window round it.
bool InView(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    for (HWND p = GetAncestor(h, GA_PARENT); p && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD);
         h = p, p = GetAncestor(p, GA_PARENT)) {
        RECT shown;
        GetClientRect(p, &shown);
        MapWindowPoints(p, HWND_DESKTOP, reinterpret_cast<POINT*>(&shown), 2);
        if (!IntersectRect(&r, &r, &shown)) return false;
    }
    return true;
}

// One walk: the open section, a change of state before it, and the stops Tab reaches from the first.
struct Walk {
    int section;
    const char* state;
    std::function<void(TQuorCopyPasteWin*)> arrange;
    std::vector<std::string> stops;
};

}  // namespace

class TabKeysTest : public TreesTest {
protected:
    void SetUp() override {
        TreesTest::SetUp();
        Win->Show();
    }

    // The control with the focus, by name (the edit of a combo box is its combo box's); the shell's
    // tree views as "destination tree" and "source tree"; "(not in view)" added when it does not show.
    std::string FocusName() const {
        HWND h = GetFocus();
        if (!h) return "nothing";
        std::string name = test_support::ClassOf(h);
        if (h == DestTreeView)
            name = "destination tree";
        else if (h == SourceTreeView)
            name = "source tree";
        else
            for (HWND w = h; w; w = GetParent(w))
                if (TControl* c = TControl::FromHandle(w)) {
                    name = c->Name();
                    break;
                }
        return InView(h) ? name : name + " (not in view)";
    }
};

TEST_F(TabKeysTest, TabAndShiftTabWalkTheOpenSectionAndTheButtonRowAndEnterPressesTheFocusedButton) {
    // Hidden, disabled and covered controls are left out (the stopped search's button, the hidden
    // BitBtn1, the disabled size texts and second date, the hidden size units, the restart buttons
    // under the trees), and so is everything in the folded sections.
    const std::vector<Walk> walks = {
        {3,
         "at start",
         nullptr,
         {"cbPath", "destination tree", "cbIgnorSubDir", "BitBtn2", "BitBtn4", "bbBegin", "bbCancel"}},
        {3,
         "check box disabled, search running",
         [](TQuorCopyPasteWin* w) {
             w->cbIgnorSubDir->SetEnabled(false);
             w->StopSearch->SetEnabled(true);
         },
         {"cbPath", "destination tree", "BitBtn2", "BitBtn4", "StopSearch", "bbBegin", "bbCancel"}},
        {2,
         "at start",
         nullptr,
         {"cbFName", "cbSelAll", "ExtList", "dtp1", "cbTL1", "cbTL2", "EditFSMin", "EditFSMax", "bbBegin", "bbCancel"}},
        {1,
         "at start",
         nullptr,
         {"sourceList", "sourceEdit", "sourceButtonAdd", "sourceButtonRemove", "source tree", "bbBegin", "bbCancel"}},
        {0, "at start", nullptr, {"rbCopy", "rbCut", "rbTrash", "rbDelete", "rbCrush", "bbBegin", "bbCancel"}},
        {5, "at start", nullptr, {"PageControl2", "cbStart", "cbContext", "cbMonitorClipboard", "bbBegin", "bbCancel"}},
    };
    struct Seen {
        std::vector<std::string> forward, backward;
    };
    std::vector<Seen> seen(walks.size());
    std::vector<TreeStage> stages;
    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        stages.push_back({"open the section", [] { return true; },
                          [this, &walk] {
                              Win->cbIgnorSubDir->SetEnabled(true);
                              Win->StopSearch->SetEnabled(false);
                              if (walk.arrange) walk.arrange(Win);
                              Win->CopyCutLabelClick(Win->FSectionLabels[walk.section]);
                          }});
        // From the first stop, Tab once for each stop (back to the first), then Shift+Tab as often.
        stages.push_back({"the section open", [this] { return !Win->Timer3->Enabled(); },
                          [this, &walk] {
                              auto* first = dynamic_cast<TWinControl*>(Win->FindComponent(walk.stops.front()));
                              ASSERT_NE(first, nullptr);
                              first->SetFocus();
                              PostKey(VK_TAB);
                          }});
        const size_t n = walk.stops.size();
        for (size_t k = 1; k <= 2 * n; ++k)
            stages.push_back({"the key handled", [] { return InputHandled(); },
                              [this, k, n, &seen, w] {
                                  (k <= n ? seen[w].forward : seen[w].backward).push_back(FocusName());
                                  // Shift stays down until the next stage: the key is read when handled.
                                  SetShift(k >= n && k < 2 * n);
                                  if (k < 2 * n) PostKey(VK_TAB);
                              }});
    }
    // Enter on the focused "New Folder", reached by Tab, opens the new-folder dialog.
    std::string enterOn;
    std::vector<std::string> shown;
    TCustomForm::ShowModalHook = [&](TCustomForm* form) {
        shown.push_back(dynamic_cast<TNewDir*>(form) ? "new folder: " + form->Caption() : form->Caption());
        return mrCancel;
    };
    stages.push_back({"open the destination", [] { return true; }, [this] { Win->CopyCutLabelClick(Win->ToLabel); }});
    stages.push_back({"the destination open", [this] { return !Win->Timer3->Enabled(); },
                      [this] {
                          Win->cbIgnorSubDir->SetFocus();
                          PostKey(VK_TAB);
                      }});
    stages.push_back({"on New Folder", [] { return InputHandled(); },
                      [&] {
                          enterOn = FocusName();
                          PostKey(VK_RETURN);
                      }});
    stages.push_back({"Enter handled", [] { return InputHandled(); }, [] {}});
    RunTrees(stages);
    SetShift(false);

    for (size_t w = 0; w < walks.size(); ++w) {
        const Walk& walk = walks[w];
        SCOPED_TRACE("section " + std::to_string(walk.section) + ", " + walk.state);
        const size_t n = walk.stops.size();
        std::vector<std::string> forward, backward;
        for (size_t k = 1; k <= n; ++k) forward.push_back(walk.stops[k % n]);
        for (size_t k = 1; k <= n; ++k) backward.push_back(walk.stops[(n - k) % n]);
        EXPECT_EQ(seen[w].forward, forward) << "Tab";
        EXPECT_EQ(seen[w].backward, backward) << "Shift+Tab";
    }
    EXPECT_EQ(enterOn, "BitBtn2");
    EXPECT_EQ(shown, std::vector<std::string>{"new folder: Input New Folder Name"})
        << "Enter on the focused button did not press it";
}
