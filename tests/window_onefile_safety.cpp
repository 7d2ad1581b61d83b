// What the one-file operation must never lose: the source met again under another spelling of its
// own path, an old destination whose replacement fails or is cancelled, a Cut source that is no longer
// the file that was copied, and Crush of a file that is in use, has other names, or leads elsewhere.
#include "window_onefile_fixture.h"

#include "Copyroutine.h"
#include "Walkutil.h"
#include "logic_walk_support.h"

#include <functional>
#include <utility>

using namespace onefile_test;
using namespace test_support;
using walk_test::MappedDrive;
using walk_test::Snapshot;
using walk_test::TakeSnapshot;

namespace {

// Answer codes for the file-exists dialog, used both as its remembered answer in the Tag of
// cbSameSelection and through AnswerFileDialog.
enum { AnswerOverwrite = 1, AnswerUpdate = 3, AnswerAutoRename = 4 };

// ---- The source under another spelling ----

// How a spelling of the folder that holds the source is made: the folder's path comes in, the
// spelling (what a destination text could say) goes out; empty when it cannot be made here.
struct Spelling {
    const char* name;
    // Null for mapped_drive: the test builds that spelling itself, because the MappedDrive must
    // stay alive until the copy has ended.
    std::function<std::string(const std::string& folder, const TempFolder& dir)> make;
};

struct SameFileCase {
    Spelling spelling;
    const char* answer;
    TOperation op;
    int code;  // the remembered answer of the file-exists dialog
};

// Lets gtest print a case by its names in failure messages instead of dumping its bytes.
void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.spelling.name << "_" << c.answer; }

// GetShortPathNameA returns 0 on failure, or a length of MAX_PATH or more when the buffer is too
// small. Both give an empty string, which the test then rejects.
std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

class SameFile : public OneFileTest, public testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, IsCopiedBesideItselfOrLeftByCutAndNeverDeleted) {
    const SameFileCase& c = GetParam();
    // Folder and file names with spaces and more than eight characters, so that a short-name
    // spelling differs from the long one.
    const std::string folder = Dir.Folder("long folder name");
    const std::string name = "long source name.txt";
    const std::string src = folder + "\\" + name;
    ASSERT_TRUE(WriteBytes(src, "precious bytes"));
    ASSERT_TRUE(WriteBytes(Dir / "beside.txt", "beside"));
    std::unique_ptr<MappedDrive> drive;
    std::string spelled;
    if (std::string(c.spelling.name) == "mapped_drive") {
        drive.reset(new MappedDrive(folder));
        ASSERT_NE(0, drive->Letter()) << "no drive letter could be mapped";
        spelled = drive->Drive();
        while (!spelled.empty() && spelled.back() == '\\') spelled.pop_back();
    } else {
        spelled = c.spelling.make(folder, Dir);
    }
    // A spelling that could not be made, or one identical to the source text, would not test
    // another spelling, so the case stops.
    ASSERT_FALSE(spelled.empty());
    ASSERT_NE(spelled + "\\" + name, src);
    // A snapshot of the whole test folder, compared at the end to show that nothing else changed.
    const Snapshot before = TakeSnapshot(Dir.Path());

    FileExistsForm->cbSameSelection->SetChecked(true);
    // Sets the remembered answer so that no dialog is needed. AnswerFileDialog below also queues
    // the code, and Asked must stay empty.
    FileExistsForm->cbSameSelection->Tag = c.code;
    if (FileExistsForm->RenameNewFile1->Checked) FileExistsForm->RenameNewFile1Click(FileExistsForm->RenameNewFile1);
    AnswerFileDialog(c.code);
    Win->ProcessOneFile(src, spelled + "\\" + name, 14, c.op);
    // Unchecked again at once, so the remembered answer does not reach the next case.
    FileExistsForm->cbSameSelection->SetChecked(false);

    EXPECT_TRUE(Asked.empty()) << "a copy onto itself asks nothing";
    EXPECT_EQ(ReadBytes(src), "precious bytes");
    Snapshot after = TakeSnapshot(Dir.Path());
    // Cut of a file onto itself only logs a sentence and counts nothing. Every copy answer instead
    // makes a "Copy of" file beside the source, counted as one done file of 14 bytes.
    if (c.op == opCut) {
        EXPECT_EQ(Log(), LoggedAlone("\r\nFile " + src + " needs not be cutted!"));
        EXPECT_EQ(Count(), (Counters{0, 0, 0}));
    } else {
        EXPECT_EQ(ReadBytes(folder + "\\Copy of " + name), "precious bytes");
        EXPECT_EQ(Log(), LoggedAlone("\r\nFile " + src + " already exists, create a new file Copy of " + name + "!"));
        EXPECT_EQ(Count(), (Counters{1, 0, 14}));
        // Snapshot keys are relative paths with forward slashes. Removing the one expected new
        // entry leaves the rest to be compared with the snapshot taken before.
        after.erase("long folder name/Copy of " + name);
    }
    EXPECT_EQ(after, before) << "nothing else was touched";
}

// Each entry names the same folder another way: through a nonexistent folder and "..", with a
// trailing ".", with a forward slash, through a mapped drive, through a folder link named alias,
// and by its short name. folder_link gives an empty string when MakeLink fails.
const Spelling kSpellings[] = {
    {"dot_dot", [](const std::string& f, const TempFolder&) { return f + "\\nonexistent\\.."; }},
    {"dot", [](const std::string& f, const TempFolder&) { return f + "\\."; }},
    {"forward_slash", [](const std::string& f, const TempFolder&) { return f + "/"; }},
    {"mapped_drive", nullptr},
    {"folder_link",
     [](const std::string& f, const TempFolder& dir) { return MakeLink(dir / "alias", f) ? dir / "alias" : ""; }},
    {"short_name", [](const std::string& f, const TempFolder&) { return ShortPath(f); }},
};

// Four cases for each of the six spellings: 24 in all.
std::vector<SameFileCase> SameFileCases() {
    std::vector<SameFileCase> cases;
    for (const Spelling& s : kSpellings) {
        cases.push_back({s, "Overwrite", opCopy, AnswerOverwrite});
        cases.push_back({s, "Update", opCopy, AnswerUpdate});
        cases.push_back({s, "RenameOld", opCopy, AnswerAutoRename});
        cases.push_back({s, "Cut", opCut, AnswerOverwrite});
    }
    return cases;
}

// Names such as dot_dot_Overwrite. They are unique and use only letters and underscores, as gtest
// needs.
INSTANTIATE_TEST_SUITE_P(EverySpelling, SameFile, testing::ValuesIn(SameFileCases()),
                         [](const testing::TestParamInfo<SameFileCase>& info) {
                             return std::string(info.param.spelling.name) + "_" + info.param.answer;
                         });

// ---- An old destination stays whole until its replacement is ----

class Replacement : public OneFileTest {
protected:
    void SetUp() override {
        OneFileTest::SetUp();
        // The destination sits in its own folder, so Out() sees only what the copy leaves there.
        src = Dir / "big.bin";
        out = Dir.Folder("out");
        dst = out + "\\big.bin";
    }
    void TearDown() override {
        // Clears any injected write failure so that it cannot reach the next test.
        SetCopyWriteFailure(0, 0);
        OneFileTest::TearDown();
    }

    // Everything in the destination folder, by name.
    Snapshot Out() const { return TakeSnapshot(out); }

    TTimer* StartTimer(unsigned interval, TNotifyEvent handler) {
        // Owned by Win and not deleted here. It fires only while the copy's progress routine pumps
        // messages.
        auto* timer = new TTimer(Win);
        timer->SetInterval(interval);
        timer->SetOnTimer(std::move(handler));
        return timer;
    }

    std::string src, out, dst;
};

struct FailureCase {
    const char* name;
    int code;  // Overwrite, or Update over an older file
    // Sets the failure up; what it returns is held until the copy has ended.
    std::function<std::shared_ptr<void>(Replacement& test)> arrange;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedReplacement : public Replacement, public testing::WithParamInterface<FailureCase> {
public:
    using Replacement::src;
    using Replacement::StartTimer;
    // Together with the two using declarations, this lets the parameter lambdas reach src,
    // StartTimer and the window through a cast to FailedReplacement.
    TQuorCopyPasteWin* Window() { return Win; }
};

TEST_P(FailedReplacement, LeavesTheOldFileAsItWasAndNoTemporary) {
    // A cancel needs a copy still under way at the progress routine's first pumps, however quick the
    // disk: that source is a hole of 1 GiB (it costs no room); the others have 32 MiB of data.
    const bool cancels = std::string(GetParam().name) == "cancel_in_the_middle";
    // 1 << 30 is 1 GiB and 32 << 20 is 32 MiB.
    const int64_t size = cancels ? int64_t(1) << 30 : int64_t(32) << 20;
    if (cancels) {
        // The size comes from moving the end pointer and calling SetEndOfFile, with no data
        // written.
        HANDLE file =
            CreateFileA(src.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = size;
        const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        // The handle is closed before the ASSERT, so a failed sizing does not leave it open.
        CloseHandle(file);
        ASSERT_TRUE(sized);
    } else {
        ASSERT_TRUE(WriteBytes(src, std::string(static_cast<size_t>(size), 'n')));
    }
    ASSERT_TRUE(WriteBytes(dst, "the old destination"));
    // An old write time, so the Update answer finds the destination older and goes ahead with the
    // replacement.
    SetLocalWriteTime(dst, LocalTime(2001, 1, 1, 0, 0, 0));
    // These attributes must still be there, unchanged, after the failed replacement.
    ASSERT_TRUE(SetFileAttributesA(dst.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    const Snapshot before = Out();
    AnswerFileDialog(GetParam().code);

    {
        // What arrange returns lives until the end of this block, so for example the source stays
        // held open for the whole call.
        std::shared_ptr<void> held = GetParam().arrange(*this);
        Win->ProcessOneFile(src, dst, size, opCopy);
    }

    EXPECT_EQ(Out(), before) << "the old file stands and nothing is left beside it";
    EXPECT_EQ(ReadBytes(dst), "the old destination");
    // DWORD() gives the attribute sum the same type as the GetFileAttributesA result for the
    // comparison.
    EXPECT_EQ(GetFileAttributesA(dst.c_str()), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    EXPECT_EQ(Log().find("\r\nBecause "), 0u) << Log();
    EXPECT_NE(Log().find(" Failed to copy file from " + src + " to " + dst), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(EachFailure, FailedReplacement,
                         testing::Values(FailureCase{"source_held_open_elsewhere", AnswerOverwrite,
                                                     [](Replacement& t) -> std::shared_ptr<void> {
                                                         // The source is held with no sharing, so the copy
                                                         // cannot open it.
                                                         return std::make_shared<HeldOpen>(
                                                             static_cast<FailedReplacement&>(t).src, GENERIC_WRITE, 0);
                                                     }},
                                         FailureCase{"disk_full_in_the_middle", AnswerUpdate,
                                                     [](Replacement&) -> std::shared_ptr<void> {
                                                         // Injects a write failure with ERROR_DISK_FULL;
                                                         // TearDown clears it.
                                                         SetCopyWriteFailure(3, ERROR_DISK_FULL);
                                                         return nullptr;
                                                     }},
                                         FailureCase{"cancel_in_the_middle", AnswerOverwrite,
                                                     [](Replacement& t) -> std::shared_ptr<void> {
                                                         // The cast holds because every test of this suite is
                                                         // a FailedReplacement.
                                                         auto& test = static_cast<FailedReplacement&>(t);
                                                         TQuorCopyPasteWin* win = test.Window();
                                                         // "Cancel" once the copy is under way (what the button's handler does): the
                                                         // timer runs only in the pumps of the copy's progress routine.
                                                         test.StartTimer(5, [win](TObject* timer) {
                                                             win->FAbort = true;
                                                             // Disabled at the first tick, so the abort flag is
                                                             // set only once.
                                                             static_cast<TTimer*>(timer)->SetEnabled(false);
                                                         });
                                                         return nullptr;
                                                     }}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Replacement, PauseAndGoOnReplaceTheOldFileOnlyAtTheEnd) {
    std::string data(3 * 1024 * 1024 + 5, '\0');
    // Bytes that vary along the file, so a block written in the wrong place or left out shows in
    // the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 8191);
    ASSERT_TRUE(WriteBytes(src, data));
    ASSERT_TRUE(WriteBytes(dst, "old"));
    AnswerFileDialog(AnswerOverwrite);
    // Paused before the copy starts, so the copy waits from its first progress call.
    Win->FPaused = true;
    std::string seenWhilePaused;
    int ticks = 0;
    StartTimer(20, [&](TObject* t) {
        // On the third tick the destination is read while the copy still waits, and then the copy
        // is let go on.
        if (++ticks < 3) return;
        seenWhilePaused = ReadBytes(dst);
        Win->FPaused = false;
        static_cast<TTimer*>(t)->SetEnabled(false);
    });

    Win->ProcessOneFile(src, dst, static_cast<int64_t>(data.size()), opCopy);

    EXPECT_EQ(seenWhilePaused, "old") << "while the copy waits, the old file is still whole";
    // EXPECT_TRUE rather than EXPECT_EQ, so that two 3 MiB strings are not printed on a failure.
    EXPECT_TRUE(ReadBytes(dst) == data);
    EXPECT_EQ(Out().size(), 1u) << "no temporary file is left";
    EXPECT_EQ(Count(), (Counters{1, 0, static_cast<int64_t>(data.size())}));
    EXPECT_EQ(Log(), "");
}

// ---- Cut deletes only the file it copied ----

TEST_F(Replacement, CutKeepsASourceSwappedForALinkAfterTheWalksCheck) {
    TempFolder outside("onefile outside");
    const std::string target = outside.File("keep.bin", "outside data");
    ASSERT_TRUE(WriteBytes(src, "the source"));
    // The final path of the file as the walk met it, passed on to ProcessOneFile.
    const std::wstring met = FinalPathOf(src);
    ASSERT_FALSE(met.empty());
    // Between the walk's look at the file and the one-file operation, the name becomes a link.
    ASSERT_TRUE(DeleteFileA(src.c_str()));
    ASSERT_TRUE(MakeLink(src, target));

    // The copy follows the link and takes the outside data. The delete is refused: one done file,
    // one error, the 10 bytes counted and the source's name in the log.
    Win->ProcessOneFile(src, dst, 10, opCut, met);

    EXPECT_EQ(ReadBytes(target), "outside data");
    EXPECT_EQ(ReadBytes(dst), "outside data");
    EXPECT_EQ(Count(), (Counters{1, 1, 10}));
    EXPECT_NE(Log().find(src), std::string::npos) << Log();
}

// ---- Crush ----

class CrushSafety : public OneFileTest {};

TEST_F(CrushSafety, AFileThatCannotBeOpenedForWritingIsNeitherRenamedNorDeleted) {
    const std::string victim = Dir / "in use.dat";
    // Held with read and delete sharing: the name could go, the data could not be overwritten.
    for (DWORD share : {DWORD(0), DWORD(FILE_SHARE_READ | FILE_SHARE_DELETE)}) {
        Win->Memo1->Clear();
        // The log and counters are reset for each sharing mode, so each check sees only one crush.
        Win->FErrorFiles = Win->FDoneFiles = 0;
        ASSERT_TRUE(WriteBytes(victim, "precious"));
        {
            HeldOpen other(victim, GENERIC_READ, share);
            ASSERT_TRUE(other.Held());
            Win->ProcessOneFile(victim, "", 8, opCrush);
        }
        EXPECT_EQ(ReadBytes(victim), "precious") << "share " << share;
        // No file named 0 means the crush did not rename before it failed.
        EXPECT_FALSE(Exists(Dir / "0")) << "share " << share;
        EXPECT_EQ(Count(), (Counters{0, 1, 0})) << "share " << share;
        EXPECT_EQ(Log(), LoggedAlone(Sentence(LastErrorText(ERROR_SHARING_VIOLATION),
                                              " So failed to crush file " + victim + "!")))
            << "share " << share;
    }
}

TEST_F(CrushSafety, AFileWithAnotherNameLosesOnlyThisName) {
    TempFolder outside("onefile outside");
    const std::string victim = Dir / "linked.dat";
    const std::string other = outside / "other name.dat";
    ASSERT_TRUE(WriteBytes(victim, std::string(1000, 'h')));
    // A hard link outside the test folder gives the same data a second name.
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), victim.c_str(), nullptr));

    Win->ProcessOneFile(victim, "", 1000, opCrush);

    EXPECT_FALSE(Exists(victim));
    EXPECT_TRUE(ReadBytes(other) == std::string(1000, 'h'));
    // Only this name goes: it counts as done, and the notice in the log counts as an error.
    EXPECT_EQ(Count(), (Counters{1, 1, 0}));
    EXPECT_EQ(Log(), LoggedAlone("\r\nFile " + victim +
                                 " has 1 other name(s) sharing its data, so only this name is deleted, nothing is "
                                 "overwritten!"));
}

TEST_F(CrushSafety, ANameSwappedForALinkAfterTheWalksCheckIsLeftAlone) {
    TempFolder outside("onefile outside");
    const std::string target = outside.File("keep.bin", std::string(600, 'k'));
    const std::string victim = Dir / "victim.bin";
    ASSERT_TRUE(WriteBytes(victim, "x"));
    // Taken before the swap, as the walk would have met the file.
    const std::wstring met = FinalPathOf(victim);
    ASSERT_FALSE(met.empty());
    ASSERT_TRUE(DeleteFileA(victim.c_str()));
    ASSERT_TRUE(MakeLink(victim, target));
    const Snapshot before = TakeSnapshot(outside.Path());

    Win->ProcessOneFile(victim, "", 600, opCrush, met);

    // The link's target outside is untouched, nothing was renamed to 0, and the run counts one
    // error.
    EXPECT_EQ(TakeSnapshot(outside.Path()), before);
    EXPECT_FALSE(Exists(Dir / "0"));
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    EXPECT_NE(Log().find(victim), std::string::npos) << Log();
}

}  // namespace
