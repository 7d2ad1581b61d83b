// The folder question of Copy and Cut: its four answers on disk, the remembered answer, Replace on a
// tree of read-only files and a dot folder, and the operations that never ask.
#include "window_walk_fixture.h"

#include "Copyroutine.h"

#include <memory>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

// Each tree makes the copy of src into out meet exactly one existing folder, out\src\sub; its
// subfolder inner has no counterpart at the destination, so a walk that goes into sub asks nothing
// more.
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
        // Snapshot keys are paths relative to out\src with '/' between parts; keeping keys with no
        // '/' whose start is "sub" + tag gives one entry per stamped folder and drops the files
        // inside it.
        for (const auto& entry : TakeSnapshot(dir / "out\\src"))
            if (entry.first.rfind("sub" + tag, 0) == 0 && entry.first.find('/') == std::string::npos)
                found.push_back(dir / ("out\\src\\" + entry.first));
        return found;
    }

    // The trees are laid before Prepare so that its search counts them; the answer only has to be
    // set before Begin, during which the folder question is asked.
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

TEST_F(WalkFolders, ReplaceLeavesOnlyTheNewFolder) {
    RunWith(AnswerReplace);
    EXPECT_FALSE(Exists(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
    EXPECT_EQ("deep", ReadBytes(Existing() + "\\inner\\deep.txt"));
    // Replace first sets the old folder aside under a name stamped with this tag (as the next test
    // shows); once the new folder is whole, nothing under that name remains.
    EXPECT_TRUE(Stamped("_Old_Saved_At_").empty()) << "the old folder is gone once the new one is whole";
    EXPECT_EQ(0, LastReport().errors);
}

// The old folder gives way only to a whole new one: until then it waits aside, and it stays there
// when a file of the new one fails or the run ends first.
TEST_F(WalkFolders, AReplaceThatIsNotFilledWholeKeepsTheOldFolder) {
    // The expected error counts: one for the unreadable deep.txt; none when cancelled; two when
    // flushing fails, one each for new.txt and deep.txt inside the replaced folder, while top.txt
    // beside it is not flushed and so copies.
    struct Case {
        const char* name;
        bool holdSource;  // a file of the new folder cannot be read
        bool cancel;      // "Cancel" is pressed when the question is answered
        bool unflushed;   // the copies cannot be written through to the disk
        long long errors;
    };
    const Case cases[] = {
        {"a file of the new folder fails", true, false, false, 1},
        {"the run is cancelled", false, true, false, 0},
        // The old folder goes once the new one is complete: its copies are on the disk first.
        {"the new files cannot be written through", false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWindow();
        // Each case starts from an empty test folder and a new window, so the stamped folder of an
        // earlier case cannot be found again.
        RunHost("rm -rf " + Quoted(HostName(dir.Path())) + "/*");
        MakeTrees();
        std::unique_ptr<HeldOpen> holder;
        // Held with no sharing, so the run cannot open deep.txt to read it.
        if (c.holdSource) holder.reset(new HeldOpen(dir / "src\\sub\\inner\\deep.txt", GENERIC_READ, 0));
        SetCopyFlushFailure(c.unflushed ? ERROR_WRITE_FAULT : 0);
        // The deleter runs at the end of each pass, also when an ASSERT leaves the test early, so
        // a failing flush never reaches a later case or test.
        const std::shared_ptr<void> flushesAgain(nullptr, [](void*) { SetCopyFlushFailure(0); });
        Prepare(opCopy, {dir / "src"}, dir / "out");
        // Cancel is pressed inside the answer, so the run stops right after choosing Replace, with
        // the old folder already set aside.
        FolderAnswer = [this, &c] {
            if (c.cancel) Win->bbCancelClick(Win->bbCancel);
            return AnswerReplace;
        };
        Begin();
        // Letting go of the source lets the next case's removal take it.
        holder.reset();

        const std::vector<std::string> kept = Stamped("_Old_Saved_At_");
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ("old", ReadBytes(kept[0] + "\\old.txt"));
        EXPECT_EQ(1u, TakeSnapshot(kept[0]).size()) << "the old folder is kept as it was";
        EXPECT_FALSE(Exists(Existing() + "\\old.txt"));
        // new.txt is there only in the held-source case: a cancelled run copied nothing and an
        // unflushed copy is failed.
        EXPECT_EQ(c.holdSource, Exists(Existing() + "\\new.txt")) << "what could be copied is there";
        if (!c.cancel) {
            EXPECT_EQ("top", ReadBytes(dir / "out\\src\\top.txt")) << "a copy beside the old folder is not flushed";
        }
        // deep.txt is missing in all three cases: it was held, never reached, or not flushed.
        EXPECT_FALSE(Exists(Existing() + "\\inner\\deep.txt"));
        EXPECT_NE(std::string::npos, WalkLog().find("\r\nFolder " + Existing() +
                                                    " was not filled whole, so its former contents are kept in " +
                                                    kept[0] + "!"));
        EXPECT_EQ(c.errors, LastReport().errors);
    }
}

TEST_F(WalkFolders, SkipLeavesTheFolderAndItsFilesAreNeverMet) {
    RunWith(AnswerSkip);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    EXPECT_EQ("top", ReadBytes(dir / "out\\src\\top.txt"));
    const Report r = LastReport();
    // Only top.txt is counted; the two files under sub are never met, so the bar stays below the
    // total the search measured.
    EXPECT_EQ(1, r.all) << "a skipped folder adds nothing to the progress";
    EXPECT_LT(Win->AllProgressBar->Position(), Win->AllProgressBar->Max());
}

TEST_F(WalkFolders, ACancelledQuestionIsASkip) {
    // mrCancel is also what the hook returns when FolderAnswer is unset.
    RunWith(mrCancel);
    EXPECT_FALSE(Exists(Existing() + "\\new.txt"));
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
}

TEST_F(WalkFolders, UpdateWalksIntoTheExistingFolder) {
    RunWith(AnswerUpdate);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(Existing() + "\\new.txt"));
    EXPECT_EQ("deep", ReadBytes(Existing() + "\\inner\\deep.txt"));
    // Only sub is asked about: inner is new at the destination and is walked into without a
    // question.
    EXPECT_EQ(1, FolderQuestions) << "inner did not exist there";
}

TEST_F(WalkFolders, AutoRenameGivesTheNewFolderAStampedName) {
    // With this box checked, AutoRename renames the new folder; the next test unchecks it and the
    // old folder is moved aside instead.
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
        // The ticked box with Skip in its Tag is taken for the second existing folder, sub2, in
        // the same run, so it is skipped unasked and the count stays at one.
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
    // Three is the first run's question plus one each for sub and sub2 in this run.
    EXPECT_EQ(3, FolderQuestions);
    EXPECT_EQ("n2", ReadBytes(dir / "out\\src\\sub2\\n2.txt"));
}

TEST_F(WalkFolders, ReplaceTakesReadOnlyFilesAndADotFolder) {
    dir.File("src\\sub\\new.txt", "new");
    const std::string ro = dir.File("out\\src\\sub\\readonly.txt", "ro");
    const std::string config = dir.File("out\\src\\sub\\.git\\config", "[core]");
    dir.File("out\\src\\sub\\.git\\objects\\pack\\p.pack", "pack");
    // A read-only file and a hidden read-only file inside a dot folder with nested folders:
    // Replace has to remove all of them.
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
    // With subfolders ignored no folder is created at the destination: new.txt is written flat as
    // out\src_sub_new.txt, and old.txt stays.
    Win->cbIgnorSubDir->SetChecked(true);
    FolderAnswer = [] { return AnswerReplace; };
    Begin();
    EXPECT_EQ(0, FolderQuestions);
    EXPECT_EQ("old", ReadBytes(Existing() + "\\old.txt"));
    EXPECT_EQ("new", ReadBytes(dir / "out\\src_sub_new.txt"));

    // FolderQuestions is not reset between passes, so each check of zero covers every operation so
    // far; src is laid again each time because the previous operation removed it.
    for (TOperation op : {opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        dir.File("src\\sub\\new.txt", "new");
        // The destination holds what the Copy above left, and it has to stay unchanged.
        const Snapshot destination = TakeSnapshot(dir / "out");
        Prepare(op, {dir / "src"}, dir / "out");
        Begin();
        EXPECT_EQ(0, FolderQuestions);
        EXPECT_FALSE(Exists(dir / "src"));
        EXPECT_EQ(destination, TakeSnapshot(dir / "out")) << "the destination is never touched";
    }
}

}  // namespace
