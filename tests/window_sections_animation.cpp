// Input that arrives while a fold animation runs: the titles, the plan and the next open section
// follow the section that the animation is going to, not the one it leaves.
#include "window_layout_fixture.h"

#include "TestFiles.h"

#include <string>

namespace {

class FoldAnimationInputTest : public layout_test::LayoutWindowTest {
protected:
    // The plan's line after its heading.
    std::string PlanOperationLine() {
        const std::string log = win->Memo1->Text();
        size_t at = log.find("**Prepare**");
        if (at == std::string::npos) return "(no plan)";
        at += 11;
        while (at < log.size() && (log[at] == '\r' || log[at] == '\n')) ++at;
        const size_t end = log.find_first_of("\r\n", at);
        return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
};

}  // namespace

TEST_F(FoldAnimationInputTest, ASourceChangeAndBeginWithinTheAnimationUseItsTarget) {
    test_support::TempFolder source("fold source"), destination("fold destination");
    test_support::WriteBytes(source.Path() + "\\a.txt", "abc");
    win->cbPath->SetText(destination.Path());
    Open(0);  // the operation section is open, its title "Select operation"

    // The animation's steps slowed, so that the input surely arrives while it runs. (A hand-over
    // opens the destination section at once, as the search it starts would.)
    win->Timer3->SetInterval(400);
    win->CopyCutLabelClick(win->ToLabel);
    win->sourceEdit->SetEnabled(true);
    win->sourceEdit->SetText(source.Path());
    win->sourceButtonAddClick(win->sourceButtonAdd);
    ASSERT_TRUE(win->SearchTimer->Enabled());
    ASSERT_TRUE(win->Timer3->Enabled());
    ASSERT_EQ(win->Timer3->Tag, 3);
    // The search starts from its timer and ends while the destination section is being opened.
    // (A search that starts ends the animation at once and opens its target.)
    ASSERT_TRUE(test_support::PumpUntil([&] { return !win->SearchTimer->Enabled() && !win->StopSearch->Enabled(); }));
    EXPECT_EQ(win->ScrollBox2->Tag, 3);
    EXPECT_EQ(win->CopyCutLabel->Caption(), "Copy\n");
    EXPECT_EQ(win->ToLabel->Caption(), "Select the destination folder\n");

    // "Begin", pressed while another opening's animation runs.
    win->CopyCutLabelClick(win->NameFilterLabel);
    ASSERT_TRUE(win->Timer3->Enabled());
    PostMessageA(win->bbBegin->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test_support::PumpUntil(
        [&] { return win->Memo1->Text().find("**Prepare**") != std::string::npos && !win->bbPause->Visible(); },
        10000));
    win->Timer3->SetInterval(1);
    ASSERT_TRUE(test_support::PumpUntil([&] { return !win->Timer3->Enabled(); }, 10000));
    EXPECT_EQ(PlanOperationLine(), "Copy");
    EXPECT_EQ(win->ScrollBox2->Tag, 4) << "the progress section did not open";
}
