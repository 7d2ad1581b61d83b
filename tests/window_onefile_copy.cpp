// The one-file operation's Copy and Cut on real files: the counters, the speed, the Cut sentence, a
// copy that fails, and the "Do not create subdirectory" flattening.
#include "window_onefile_fixture.h"

#include <cstdlib>

using namespace onefile_test;
using namespace test_support;

namespace {

class CopyOneFile : public OneFileTest {};

TEST_F(CopyOneFile, CopyOfANewFileIsCountedAndClearsTheFileLine) {
    const std::string src = Dir / "a.txt", dst = Dir / "a-copy.txt";
    WriteBytes(src, "hello world");
    // The earlier 100 bytes make the expected total 111 (100 + 11), which shows the file's bytes
    // are added to the run's total rather than replacing it.
    Win->FCopiedBytes = 100;  // an earlier file of the run

    Win->ProcessOneFile(src, dst, 11, opCopy);

    EXPECT_EQ(ReadBytes(dst), "hello world");
    EXPECT_EQ(ReadBytes(src), "hello world");
    EXPECT_EQ(Count(), (Counters{1, 0, 111}));
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(ModalForms.empty());
    EXPECT_EQ(Log(), "");
    // After a finished copy the file line is emptied and the file bar's Max is back at 0.
    EXPECT_EQ(Win->FileProgressLabel->Caption(), "");
    EXPECT_EQ(Win->FileProgressBar->Max(), 0);
}

TEST_F(CopyOneFile, SpeedIsBytesCopiedPerMillisecondOfTheRun) {
    const std::string src = Dir / "a.txt";
    WriteBytes(src, std::string(5000, 'z'));
    // With a trillion bytes over 1,000,000 ms the speed reads about 1,000,000. The DWORD
    // subtraction of timeGetTime values still gives the elapsed milliseconds if the counter wraps.
    Win->FCopiedBytes = 1000000000000LL;
    const DWORD start = timeGetTime() - 1000000;  // the run started 1000 s ago
    Win->FStartTick = start;

    // The elapsed time is measured just before and just after the call. The speed must then lie
    // between bytes/highest and bytes/lowest however long the copy itself takes.
    const DWORD lowest = timeGetTime() - start;
    Win->ProcessOneFile(src, Dir / "b.txt", 5000, opCopy);
    const DWORD highest = timeGetTime() - start;

    const std::string text = Win->LabelSpeed->Caption();
    const std::string prefix = "  Speed ", suffix = "kbps";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    ASSERT_GT(text.size(), prefix.size() + suffix.size()) << text;
    ASSERT_EQ(text.compare(text.size() - suffix.size(), suffix.size(), suffix), 0) << text;
    // The number between "  Speed " and "kbps" is parsed with atoll. A caption of "  Speed
    // 1000000kbps" gives 1000000.
    const long long speed = std::atoll(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()).c_str());
    const long long bytes = 1000000000000LL + 5000;
    EXPECT_GE(speed, bytes / highest);
    EXPECT_LE(speed, bytes / lowest);
}

TEST_F(CopyOneFile, CutMovesTheFileOnlyAfterAWholeCopy) {
    const std::string src = Dir / "move-me.txt", dst = Dir / "moved.txt";
    WriteBytes(src, "content");
    // A read-only source must still be removed once the cut's copy is whole.
    ASSERT_TRUE(SetFileAttributesA(src.c_str(), FILE_ATTRIBUTE_READONLY));

    Win->ProcessOneFile(src, dst, 7, opCut);

    EXPECT_FALSE(IsFile(src));
    EXPECT_EQ(ReadBytes(dst), "content");
    EXPECT_EQ(Count(), (Counters{1, 0, 7}));
    EXPECT_EQ(Log(), "");
}

TEST_F(CopyOneFile, CutOfASourceThatCannotBeDeletedCountsAsDoneAndAsError) {
    const std::string src = Dir / "held.txt", dst = Dir / "copy.txt";
    WriteBytes(src, "readable");
    {
        // Another reader that does not share deletion: the copy can read, the delete must fail.
        HeldOpen reader(src, GENERIC_READ, FILE_SHARE_READ);
        Win->ProcessOneFile(src, dst, 8, opCut);
    }
    EXPECT_EQ(ReadBytes(src), "readable");
    EXPECT_EQ(ReadBytes(dst), "readable");
    EXPECT_EQ(Count(), (Counters{1, 1, 8}));
    EXPECT_EQ(Log(), LoggedAlone(Sentence(LastErrorText(ERROR_SHARING_VIOLATION),
                                          " File " + src + " is copied but failed to be deleted!")))
        << Log();
    // The speed line is still written for a cut whose delete failed.
    EXPECT_NE(Win->LabelSpeed->Caption().find("  Speed "), std::string::npos);
}

TEST_F(CopyOneFile, FailedCopyIsLoggedAndACutKeepsItsSource) {
    const std::string src = Dir / "locked.txt", dst = Dir / "never.txt";
    WriteBytes(src, "locked");
    // Both operations are run against the same held source. The log is cleared each round so that
    // it holds exactly one entry.
    for (TOperation op : {opCopy, opCut}) {
        SCOPED_TRACE(op == opCopy ? "Copy" : "Cut");
        Win->Memo1->Clear();
        const Counters before = Count();
        {
            // Share mode 0 blocks even reading, so the copy itself fails and nothing is created at
            // dst.
            HeldOpen other(src, GENERIC_READ, 0);
            Win->ProcessOneFile(src, dst, 6, op);
        }
        EXPECT_EQ(ReadBytes(src), "locked");
        EXPECT_FALSE(IsFile(dst));
        // The copied bytes stay 0 because neither round copies anything from the run's start.
        EXPECT_EQ(Count(), (Counters{before.done, before.errors + 1, 0}));
        EXPECT_EQ(Log(), LoggedAlone(Sentence(LastErrorText(ERROR_SHARING_VIOLATION),
                                              " Failed to copy file from " + src + " to " + dst)))
            << Log();
        EXPECT_EQ(Win->FileProgressLabel->Caption(), "");
    }
}

TEST_F(CopyOneFile, DoNotCreateSubdirectoryPutsTheFileInTheRunsDestinationFolder) {
    // Destination D\out, source folder C\data: the walk hands over D\out\data\sub\a.txt.
    const std::string out = Dir / "out";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    const std::string src = Dir / "a.txt";
    WriteBytes(src, "flat");
    Win->cbIgnorSubDir->SetChecked(true);
    // The combo's text points elsewhere, so each landing path proves FDestPath is what is used.
    Win->cbPath->SetText(Dir / "elsewhere");  // changed during the run: not used

    struct {
        std::string destFolder;
        std::string walked;
        std::string landed;
    } const cases[] = {
        {out, out + "\\data\\sub\\a.txt", out + "\\data_sub_a.txt"},
        {out + "\\", out + "\\data\\b.txt", out + "\\data_b.txt"},
        {out, out + "\\top.txt", out + "\\top.txt"},  // a top-level file source stays as it is
    };
    int64_t done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walked);
        Win->FDestPath = c.destFolder;
        Win->ProcessOneFile(src, c.walked, 4, opCopy);
        EXPECT_EQ(ReadBytes(c.landed), "flat");
        // Each case adds one done file.
        EXPECT_EQ(Win->FDoneFiles, ++done);
    }
    EXPECT_EQ(Log(), "");

    // Unticked, the path of the walk is used as it is.
    Win->cbIgnorSubDir->SetChecked(false);
    // With the box unticked the walk's path is used as it is, so its folder out\data is made
    // first.
    ASSERT_TRUE(CreateDirectoryA((out + "\\data").c_str(), nullptr));
    Win->ProcessOneFile(src, out + "\\data\\c.txt", 4, opCopy);
    EXPECT_EQ(ReadBytes(out + "\\data\\c.txt"), "flat");
    EXPECT_FALSE(IsFile(out + "\\data_c.txt"));
}

}  // namespace
