// The one-file operation meeting an existing destination file: the question and what it shows, the
// remembered answer, Overwrite, Skip, Update's four cases and Auto Rename on both sides.
#include "window_onefile_fixture.h"

#include "Filetests.h"

#include <cctype>

using namespace onefile_test;
using namespace test_support;

namespace {

class ExistingFile : public OneFileTest {
protected:
    // Each test starts with an 11-byte "new content" a.txt in Dir and a 3-byte "old" a.txt already
    // in Dir\out.
    void SetUp() override {
        OneFileTest::SetUp();
        src = Dir / "a.txt";
        dst = Dir / "out\\a.txt";
        ASSERT_TRUE(CreateDirectoryA((Dir / "out").c_str(), nullptr));
        WriteBytes(src, "new content");
        WriteBytes(dst, "old");
    }

    // The names in the destination folder other than a.txt.
    std::vector<std::string> OtherNames() const {
        // Collects every name in Dir\out except ".", ".." and a.txt, and returns an empty list if
        // the search fails. This is where a renamed copy shows up.
        std::vector<std::string> names;
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((Dir / "out\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != ".." && name != "a.txt") names.push_back(name);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
        return names;
    }

    // True when `name` is base + tag + a stamp of the current time (within the test's seconds) + ext.
    static bool IsStamped(const std::string& name, const std::string& base, const std::string& tag,
                          const std::string& ext, TDateTime from, TDateTime to) {
        const std::string head = base + tag;
        // The stamp takes 19 characters. With base "a", tag "_Copied_At_" and ext ".txt", the name
        // is 1 + 11 + 19 + 4 = 35 characters long.
        if (name.size() != head.size() + 19 + ext.size() || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            return false;
        const std::string stamp = name.substr(head.size(), 19);
        // TDateTime counts in days, so 1/86400 is one second. The loop tries every half second
        // from one second before `from` to one second after `to`, covering a stamp taken at any
        // moment of the call.
        for (double t = from - 1.0 / 86400; t <= to + 1.0 / 86400; t += 0.5 / 86400)
            if (FormatNameStamp(t) == stamp) return true;
        return false;
    }

    std::string src, dst;
};

TEST_F(ExistingFile, TheQuestionShowsBothFilesAndSkipLeavesThemAlone) {
    // Distinct times on both files let compInfo show both. The time separator is read from the
    // format settings so the expected text holds in any locale.
    SetLocalWriteTime(src, LocalTime(2010, 11, 2, 14, 5, 8));
    SetLocalWriteTime(dst, LocalTime(2009, 1, 31, 23, 59, 58));
    // Answer 2 leaves both files as they are, as the checks below show.
    AnswerFileDialog(2);

    Win->ProcessOneFile(src, dst, 11, opCopy);

    ASSERT_EQ(Asked.size(), 1u);
    const std::string sep = FormatSettings().TimeSeparator;
    EXPECT_EQ(Asked[0].fileLabel, dst);
    EXPECT_EQ(Asked[0].compInfo, "Source size: 11B  Destination size: 3B\nSource modification time: 2010-11-02 14" +
                                     sep + "05" + sep + "08   Destination modification time: 2009-01-31 23" + sep +
                                     "59" + sep + "58");
    EXPECT_EQ(Asked[0].progressLabel, "Copying " + src);
    EXPECT_EQ(ReadBytes(dst), "old");
    EXPECT_EQ(Count(), (Counters{0, 0, 0}));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Win->FileProgressLabel->Caption(), "");
    EXPECT_EQ(Win->FileProgressBar->Max(), 0);
}

TEST_F(ExistingFile, AHugeDestinationIsShownAndComparedByItsFullSize) {
    // 5 GiB, sparse: no 32-bit field can hold it.
    const int64_t huge = 5LL << 30;
    // A sparse file of 5 GiB (5368709120 bytes) takes almost no disk space.
    ASSERT_TRUE(MakeSparseFile(dst, huge));
    SetLocalWriteTime(src, LocalTime(2012, 6, 1, 10, 0, 0));
    SetLocalWriteTime(dst, LocalTime(2012, 6, 1, 10, 0, 0));
    AnswerFileDialog(3);

    // Equal times and, as the walk measured the source, equal sizes: Update declines.
    Win->ProcessOneFile(src, dst, huge, opCopy);

    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_NE(Asked[0].compInfo.find("Source size: 5368709120B  Destination size: 5368709120B\n"), std::string::npos)
        << Asked[0].compInfo;
    EXPECT_EQ(GetFileSize64(dst), huge);
    EXPECT_EQ(Count(), (Counters{0, 0, 0}));
}

TEST_F(ExistingFile, OverwriteReplacesEvenAReadOnlyFile) {
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    AnswerFileDialog(1);
    Win->ProcessOneFile(src, dst, 11, opCopy);
    EXPECT_EQ(ReadBytes(dst), "new content");
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
    EXPECT_EQ(Log(), "");
}

TEST_F(ExistingFile, OverwriteOfTheSourceItselfInAnotherLetterCaseCopiesBesideIt) {
    AnswerFileDialog(1);
    std::string upper = src;
    // Only the part after the last backslash is upper-cased, so a.txt becomes A.TXT. On a
    // case-insensitive file system that is the source itself.
    for (size_t i = upper.rfind('\\') + 1; i < upper.size(); ++i) upper[i] = static_cast<char>(toupper(upper[i]));
    ASSERT_NE(upper, src);

    Win->ProcessOneFile(src, upper, 11, opCopy);

    // Naming the source as destination raises no question. The copy goes beside it under "Copy of
    // A.TXT" and the log says so.
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(ReadBytes(src), "new content");
    EXPECT_EQ(ReadBytes(Dir / "Copy of A.TXT"), "new content");
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
    EXPECT_EQ(Log(), LoggedAlone("\r\nFile " + src + " already exists, create a new file Copy of A.TXT!"));
}

TEST_F(ExistingFile, UpdateCopiesOverAnOlderOrDifferentDestinationOnly) {
    struct {
        const char* name;
        int dstSecond;   // the source is at :30
        size_t dstSize;  // the source has 11 bytes
        bool copies;
    } const cases[] = {
        {"destination older", 10, 3, true},
        {"destination newer", 50, 3, false},
        {"same time, same size", 30, 11, false},
        {"same time, other size", 30, 3, true},
    };
    AnswerFileDialog(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old(c.dstSize, 'o');
        // The attribute is reset first because the previous round left the destination read-only,
        // which would stop WriteBytes.
        SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(dst, old);
        SetLocalWriteTime(src, LocalTime(2011, 3, 4, 5, 6, 30));
        SetLocalWriteTime(dst, LocalTime(2011, 3, 4, 5, 6, c.dstSecond));
        // Read-only: a copy can only get over it once the file has been deleted first.
        ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY));
        const Counters before = Count();

        Win->ProcessOneFile(src, dst, 11, opCopy);

        EXPECT_EQ(ReadBytes(dst), c.copies ? "new content" : old);
        // A case that does not copy must leave all three counters as they were.
        const Counters expected = c.copies ? Counters{before.done + 1, 0, before.copied + 11} : before;
        EXPECT_EQ(Count(), expected);
    }
    // No answer is remembered here, so each of the four cases asks once.
    EXPECT_EQ(Asked.size(), 4u);
    EXPECT_EQ(Log(), "");
}

TEST_F(ExistingFile, ARememberedAnswerIsUsedWithoutAskingUntilTheBoxIsOff) {
    AnswerFileDialog(2);
    // A ticked box whose Tag holds 3 makes the file be handled without a question. The label is
    // set to "untouched" to prove the dialog was not even filled.
    FileExistsForm->cbSameSelection->SetChecked(true);
    FileExistsForm->cbSameSelection->Tag = 3;
    SetLocalWriteTime(src, LocalTime(2011, 3, 4, 5, 6, 30));
    SetLocalWriteTime(dst, LocalTime(2011, 3, 4, 5, 6, 10));
    FileExistsForm->FileLabel->SetCaption("untouched");

    Win->ProcessOneFile(src, dst, 11, opCopy);  // Update over an older file: copies
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(FileExistsForm->FileLabel->Caption(), "untouched");
    EXPECT_EQ(ReadBytes(dst), "new content");

    // A box turned on before any button was pressed holds 0: the file is left alone.
    FileExistsForm->cbSameSelection->Tag = 0;
    // The new content is overwritten with "old" so the Tag 0 round can show the file is left
    // alone.
    WriteBytes(dst, "old");
    Win->ProcessOneFile(src, dst, 11, opCopy);
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(ReadBytes(dst), "old");

    // The box of the folder dialog has no say over files.
    FileExistsForm->cbSameSelection->SetChecked(false);
    // The file box is off and only the folder dialog's box is ticked. The file question is asked
    // again and AnswerFileDialog(2) leaves "old" in place.
    FileExistsForm->cbSameSelection->Tag = 1;
    FolderExistsForm->cbSameSelection->SetChecked(true);
    FolderExistsForm->cbSameSelection->Tag = 1;
    Win->ProcessOneFile(src, dst, 11, opCopy);
    // Off again (as "Begin" and "Pause" leave it), the question comes back although the Tag holds 1.
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_EQ(ReadBytes(dst), "old");
    // Only the first, remembered Update counted: one file and 11 bytes.
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
}

TEST_F(ExistingFile, AutoRenameOfTheNewFileCopiesBesideTheOldOne) {
    AnswerFileDialog(4);
    // Answer 4 with "Rename New File" ticked, its state after SetUp, copies the source beside the
    // old file under a stamped name.
    ASSERT_TRUE(FileExistsForm->RenameNewFile1->Checked);
    // The times around the call bound the stamp that IsStamped accepts.
    const TDateTime from = Now();
    Win->ProcessOneFile(src, dst, 11, opCopy);
    const TDateTime to = Now();

    EXPECT_EQ(ReadBytes(dst), "old");
    const std::vector<std::string> names = OtherNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsStamped(names[0], "a", "_Copied_At_", ".txt", from, to)) << names[0];
    EXPECT_EQ(ReadBytes(Dir / ("out\\" + names[0])), "new content");
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
}

TEST_F(ExistingFile, AutoRenameOfTheOldFileMovesItAsideWithItsAttributes) {
    AnswerFileDialog(4);
    // Ticking "Rename Old File" unticks the new-file item, as the assert checks.
    FileExistsForm->RenameOldFile1Click(FileExistsForm->RenameOldFile1);
    ASSERT_FALSE(FileExistsForm->RenameNewFile1->Checked);
    // The old file's read-only attribute must travel with it to its stamped name.
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY));
    const TDateTime from = Now();
    Win->ProcessOneFile(src, dst, 11, opCopy);
    const TDateTime to = Now();

    EXPECT_EQ(ReadBytes(dst), "new content");
    const std::vector<std::string> names = OtherNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsStamped(names[0], "a", "_Renamed_At_", ".txt", from, to)) << names[0];
    const std::string aside = Dir / ("out\\" + names[0]);
    EXPECT_EQ(ReadBytes(aside), "old");
    EXPECT_NE(GetFileAttributesA(aside.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
    EXPECT_EQ(Log(), "");
}

TEST_F(ExistingFile, AutoRenameOfAnOldFileThatCannotMoveIsLoggedAndKeepsItsAttributes) {
    AnswerFileDialog(4);
    // Both items unticked also means "Rename Old File".
    FileExistsForm->RenameNewFile1Click(FileExistsForm->RenameNewFile1);
    ASSERT_FALSE(FileExistsForm->RenameNewFile1->Checked);
    ASSERT_FALSE(FileExistsForm->RenameOldFile1->Checked);
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), attributes));
    {
        // Opening the old file without sharing makes its rename fail with a sharing violation. The
        // copy is then dropped: one error, nothing done, no bytes.
        HeldOpen other(dst, GENERIC_READ, 0);
        Win->ProcessOneFile(src, dst, 11, opCopy);
    }
    EXPECT_EQ(ReadBytes(dst), "old");
    EXPECT_EQ(GetFileAttributesA(dst.c_str()), attributes);
    EXPECT_TRUE(OtherNames().empty());
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    const std::string head =
        Sentence(LastErrorText(ERROR_SHARING_VIOLATION), " So failed to rename old file " + dst + " to ");
    // The log starts with the reason and the old name. The stamped target follows, so only its tag
    // is checked.
    EXPECT_EQ(Log().find(head), 0u) << Log();
    EXPECT_NE(Log().find("_Renamed_At_"), std::string::npos) << Log();
}

TEST_F(ExistingFile, ARememberedAutoRenameReadsTheRenameSideAtEachFile) {
    // Any dialog shown fails the test, since the answer comes from the ticked box and its Tag 4.
    TCustomForm::ShowModalHook = [](TCustomForm*) {
        ADD_FAILURE() << "the remembered answer should be used";
        return 2;
    };
    FileExistsForm->cbSameSelection->SetChecked(true);
    FileExistsForm->cbSameSelection->Tag = 4;
    // The rename side is picked after the answer was remembered. The old-file rename that follows
    // shows the side is read when each file is handled.
    FileExistsForm->RenameOldFile1Click(FileExistsForm->RenameOldFile1);

    // As a cut, the source is removed once the copy has replaced the renamed destination.
    Win->ProcessOneFile(src, dst, 11, opCut);

    EXPECT_EQ(ReadBytes(dst), "new content");
    EXPECT_FALSE(IsFile(src));
    const std::vector<std::string> names = OtherNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find("a_Renamed_At_"), 0u) << names[0];
    EXPECT_EQ(Count(), (Counters{1, 0, 11}));
}

}  // namespace
