// The folder question of Copy and Cut: its four answers on disk, the remembered answer, Replace on a
// tree of read-only files and a dot folder, and the operations that never ask.
#include "window_walk_fixture.h"

#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

class WalkFolders : public RunTest {
protected:
    // src\top.txt, src\sub\new.txt, src\sub\inner\deep.txt; and at the destination out\src\sub\old.txt.
    void MakeTrees() {
        dir.File("src\\top.txt", "top");
        dir.File("src\\sub\\new.txt", "new");
        dir.File("src\\sub\\inner\\deep.txt", "deep");
        dir.File("out\\src\\sub\\old.txt", "old");
    }
    std::string Existing() const { return dir / "out\\src\\sub"; }

    // The folders beside the existing one whose names start with its name and `tag`.
    std::vector<std::string> Stamped(const std::string& tag) const {
        std::vector<std::string> found;
        for (const auto& entry : TakeSnapshot(dir / "out\\src"))
            if (entry.first.rfind("sub" + tag, 0) == 0 && entry.first.find('/') == std::string::npos)
                found.push_back(dir / ("out\\src\\" + entry.first));
        return found;
    }

    void RunWith(TModalResult answer) {
        MakeTrees();
        Prepare(opCopy, {dir / "src"}, dir / "out");
        FolderAnswer = [answer] { return answer; };
        Begin();
    }
};

TEST_F(WalkFolders, TheQuestionNamesTheExistingFolder) {
    RunWith(AnswerSkip);
    EXPECT_EQ(1, FolderQuestions);
    ASSERT_EQ(1u, FolderLabels.size());
    EXPECT_EQ(Existing(), FolderLabels[0]);
    EXPECT_EQ("", FolderExistsForm->CompInfoLabel->Caption());
}

TEST_F(WalkFolders, ReplaceDeletesTheExistingFolderFirst) {
    RunWith(AnswerReplace);
    EXPECT_FALSE(Exists(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
    EXPECT_EQ("deep", ReadBytes(Existing() + "\\inner\\deep.txt"));
    EXPECT_EQ(0, LastReport().errors);
}

TEST_F(WalkFolders, SkipLeavesTheFolderAndItsFilesAreNeverMet) {
    RunWith(AnswerSkip);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    EXPECT_EQ("top", ReadBytes(dir / "out\\src\\top.txt"));
    const Report r = LastReport();
    EXPECT_EQ(1, r.all) << "a skipped folder adds nothing to the progress";
    EXPECT_LT(Win->AllProgressBar->Position(), Win->AllProgressBar->Max());
}

TEST_F(WalkFolders, ACancelledQuestionIsASkip) {
    RunWith(mrCancel);
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
}

TEST_F(WalkFolders, UpdateWalksIntoTheExistingFolder) {
    RunWith(AnswerUpdate);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
    EXPECT_EQ("deep", ReadBytes(Existing() + "\\inner\\deep.txt"));
    EXPECT_EQ(1, FolderQuestions) << "inner did not exist there";
}

TEST_F(WalkFolders, AutoRenameGivesTheNewFolderAStampedName) {
    FolderExistsForm->RenameNewFile1->SetChecked(true);
    RunWith(AnswerAutoRename);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    const std::vector<std::string> stamped = Stamped("_New_Copied_At_");
    ASSERT_EQ(1u, stamped.size());
    EXPECT_EQ("new", ReadBytes(stamped[0] + "\\new.txt"));
    EXPECT_EQ("deep", ReadBytes(stamped[0] + "\\inner\\deep.txt"));
}

TEST_F(WalkFolders, AutoRenameCanMoveTheOldFolderAside) {
    FolderExistsForm->RenameNewFile1->SetChecked(false);
    RunWith(AnswerAutoRename);
    const std::vector<std::string> stamped = Stamped("_Old_Saved_At_");
    ASSERT_EQ(1u, stamped.size());
    EXPECT_EQ("old", ReadBytes(stamped[0] + "\\old.txt"));
    EXPECT_FALSE(Exists(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
}

TEST_F(WalkFolders, ARememberedAnswerIsTakenWithoutAsking) {
    MakeTrees();
    dir.File("src\\sub2\\n2.txt", "n2");
    dir.File("out\\src\\sub2\\o2.txt", "o2");
    Prepare(opCopy, {dir / "src"}, dir / "out");
    // The first question is answered with Skip and the box ticked, as the dialog's user does.
    FolderAnswer = [] {
        FolderExistsForm->cbSameSelection->SetChecked(true);
        FolderExistsForm->cbSameSelection->Tag = AnswerSkip;
        return AnswerSkip;
    };
    Begin();
    EXPECT_EQ(1, FolderQuestions);
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    EXPECT_FALSE(Exists(dir / "out\\src\\sub2\\n2.txt"));

    // The next "Begin" turns the box off: the question is asked again.
    FolderAnswer = [] { return AnswerUpdate; };
    Begin();
    EXPECT_EQ(3, FolderQuestions);
    EXPECT_EQ("n2", ReadBytes(dir / "out\\src\\sub2\\n2.txt"));
}

TEST_F(WalkFolders, ReplaceTakesReadOnlyFilesAndADotFolder) {
    dir.File("src\\sub\\new.txt", "new");
    const std::string ro = dir.File("out\\src\\sub\\readonly.txt", "ro");
    const std::string config = dir.File("out\\src\\sub\\.git\\config", "[core]");
    dir.File("out\\src\\sub\\.git\\objects\\pack\\p.pack", "pack");
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    Prepare(opCopy, {dir / "src"}, dir / "out");
    FolderAnswer = [] { return AnswerReplace; };
    Begin();

    const Snapshot after = TakeSnapshot(Existing());
    EXPECT_EQ(1u, after.size()) << "only the new file is left";
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
}

TEST_F(WalkFolders, OnlyCopyAndCutAskAndWithoutSubdirectoriesNothingIsAsked) {
    MakeTrees();
    Prepare(opCopy, {dir / "src"}, dir / "out");
    Win->cbIgnorSubDir->SetChecked(true);
    FolderAnswer = [] { return AnswerReplace; };
    Begin();
    EXPECT_EQ(0, FolderQuestions);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(dir / "out\\src_sub_new.txt"));

    for (TOperation op : {opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.File("src\\sub\\new.txt", "new");
        const Snapshot destination = TakeSnapshot(dir / "out");
        Prepare(op, {dir / "src"}, dir / "out");
        Begin();
        EXPECT_EQ(0, FolderQuestions);
        EXPECT_FALSE(Exists(dir / "src"));
        EXPECT_EQ(destination, TakeSnapshot(dir / "out")) << "the destination is never touched";
    }
}

}  // namespace
