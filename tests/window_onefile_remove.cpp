// The one-file operation's removing operations on real files: Delete, Move to trash and Crush, with
// their counters, log sentences and the file's line above the bar.
#include "window_onefile_fixture.h"

#include <utility>

using namespace onefile_test;
using namespace test_support;

namespace {

// Adds nothing to OneFileTest and only groups the removal tests under one suite name.
class RemoveOneFile : public OneFileTest {};

// ---- Delete ----

TEST_F(RemoveOneFile, DeleteRemovesTheFileReadOnlyOrNot) {
    // Two files, so that a plain delete and a delete of a file marked read-only and hidden are
    // both tried, and both must be gone afterwards.
    const std::string plain = Dir / "plain.txt", readOnly = Dir / "readonly.txt";
    WriteBytes(plain, "abc");
    WriteBytes(readOnly, "def");
    // If the attributes cannot be set, the read-only case would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    // Delete takes no destination, so the second argument is empty. The size 3 matches the three
    // bytes written. The label is read straight after this call because the next call replaces its
    // text.
    Win->ProcessOneFile(plain, "", 3, opDelete);
    EXPECT_EQ(Win->FileProgressLabel->Caption(), "Deleting " + plain);
    Win->ProcessOneFile(readOnly, "", 3, opDelete);

    EXPECT_FALSE(IsFile(plain));
    EXPECT_FALSE(IsFile(readOnly));
    // Both deletes count as done files. The third field stays 0, unlike a copy, which adds its
    // bytes there.
    EXPECT_EQ(Count(), (Counters{2, 0, 0}));
    EXPECT_EQ(Log(), "");
    // The label keeps its text until the next file.
    EXPECT_EQ(Win->FileProgressLabel->Caption(), "Deleting " + readOnly);
}

TEST_F(RemoveOneFile, DeleteThatFailsIsLoggedAndCounted) {
    const std::string held = Dir / "held.txt", missing = Dir / "missing.txt";
    WriteBytes(held, "keep me");
    {
        // Opened with no sharing, so the delete fails with a sharing violation for as long as this
        // block lasts. The handle is closed before the missing file is tried.
        HeldOpen other(held, GENERIC_READ, 0);
        Win->ProcessOneFile(held, "", 7, opDelete);
    }
    // A name that was never written: the second failure, with size 0.
    Win->ProcessOneFile(missing, "", 0, opDelete);

    EXPECT_EQ(ReadBytes(held), "keep me");
    // Both failures count in the second field and neither counts as done.
    EXPECT_EQ(Count(), (Counters{0, 2, 0}));
    // The log holds two sentences, so each one is searched for rather than comparing the whole
    // log; the log is printed when a search fails.
    EXPECT_NE(Log().find(Sentence(LastErrorText(ERROR_SHARING_VIOLATION), " So failed to delete file " + held + "!")),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find(Sentence(LastErrorText(ERROR_FILE_NOT_FOUND), " So failed to delete file " + missing + "!")),
              std::string::npos)
        << Log();
}

// ---- Move to trash ----

// A path of exactly `length` characters in the test folder: sub-folders of long names, then a file.
std::string PathOfLength(const std::string& base, size_t length) {
    // Precondition: base is shorter than length minus one, or the subtraction below underflows.
    // Trace for a 40-character base and length 254: folders at 91, 142 and 193 characters, then a
    // separator and a 60-character file name give 254.
    std::string path = base;
    // Adds folders of 51 characters (separator and 50 letters) while more than 61 characters
    // remain, so the file name at the end never exceeds 60 characters.
    while (path.size() + 1 + 60 < length) {
        path += "\\" + std::string(50, 'd');
        // The result is not checked; the folder only has to exist before WriteBytes puts the file
        // at the end of the path.
        CreateDirectoryA(path.c_str(), nullptr);
    }
    path += "\\";
    path += std::string(length - path.size(), 'f');
    return path;
}

TEST_F(RemoveOneFile, MoveToTrashTakesPathsUpTo254Characters) {
    const std::string shortPath = Dir / "to-trash.txt";
    // The ASSERT catches a test folder so deep that the requested length cannot be reached
    // exactly.
    const std::string longest = PathOfLength(Dir.Path(), 254);
    ASSERT_EQ(longest.size(), 254u);
    WriteBytes(shortPath, "a");
    WriteBytes(longest, "b");

    // The label is read before the second call, which overwrites it.
    Win->ProcessOneFile(shortPath, "", 1, opTrash);
    EXPECT_EQ(Win->FileProgressLabel->Caption(), "Removing " + shortPath);
    Win->ProcessOneFile(longest, "", 1, opTrash);

    EXPECT_FALSE(IsFile(shortPath));
    EXPECT_FALSE(IsFile(longest));
    EXPECT_EQ(Count(), (Counters{2, 0, 0}));
    EXPECT_EQ(Log(), "");
}

TEST_F(RemoveOneFile, MoveToTrashRefusesAPathTooLongForItsRequest) {
    const std::string tooLong = PathOfLength(Dir.Path(), 255);
    ASSERT_EQ(tooLong.size(), 255u);
    WriteBytes(tooLong, "stays");

    // The size argument 5 matches the five bytes written.
    Win->ProcessOneFile(tooLong, "", 5, opTrash);

    EXPECT_EQ(ReadBytes(tooLong), "stays");
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    // A find result of 0 means the log begins with exactly this sentence, so nothing was logged
    // before the refusal.
    EXPECT_EQ(Log().find(Sentence(LastErrorText(ERROR_FILENAME_EXCED_RANGE),
                                  " So failed to move file " + tooLong + " to trash!")),
              0u)
        << Log();
}

// The shell's own error window is not suppressed: a timer answers it as the user would.
class ShellBoxCloser {
public:
    // Every 50 ms the timer looks over the windows of this thread. It fires only while the thread
    // pumps messages, such as inside the shell's own modal loop.
    explicit ShellBoxCloser(TComponent* owner) : timer_(new TTimer(owner)) {
        timer_->SetInterval(50);
        timer_->SetOnTimer([this](TObject*) {
            // The object's address travels as the LPARAM so that the static callback can count
            // into this object.
            EnumThreadWindows(GetCurrentThreadId(), &ShellBoxCloser::CloseDialog, reinterpret_cast<LPARAM>(this));
        });
    }
    // Deleting the timer in the destructor stops it firing after the test. Copying is forbidden so
    // that two objects never delete the same timer.
    ~ShellBoxCloser() { delete timer_; }
    ShellBoxCloser(const ShellBoxCloser&) = delete;
    ShellBoxCloser& operator=(const ShellBoxCloser&) = delete;
    // Counts posted closes, not distinct windows: a window still visible at a later tick, before
    // its close is handled, is counted again.
    int Closed() const { return closed_; }

private:
    // Returns TRUE every time, so enumeration goes on and every visible window of the compared
    // class on this thread gets a close.
    static BOOL CALLBACK CloseDialog(HWND h, LPARAM self) {
        char name[64] = {};
        // The buffer is zeroed and holds 64 characters. A longer class name would be cut and then
        // fail the exact comparison.
        GetClassNameA(h, name, sizeof name);
        if (std::string(name) == "#32770" && IsWindowVisible(h)) {
            ++reinterpret_cast<ShellBoxCloser*>(self)->closed_;
            // Posted, not sent, so the close is handled later by the window's own message loop
            // rather than inside the enumeration.
            PostMessageA(h, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    TTimer* timer_;
    int closed_ = 0;
};

// The missing file makes the shell report an error in its own window, which the closer dismisses.
// The wording of the shell's error varies, so only the start of the log and the closing sentence
// are checked.
TEST_F(RemoveOneFile, MoveToTrashOfAMissingFileIsLoggedAndCounted) {
    const std::string missing = Dir / "missing.txt";
    ShellBoxCloser closer(Win);
    Win->ProcessOneFile(missing, "", 0, opTrash);
    EXPECT_EQ(Count(), (Counters{0, 1, 0}));
    const std::string log = Log();
    EXPECT_EQ(log.find("\r\nBecause "), 0u) << log;
    EXPECT_NE(log.find(" So failed to move file " + missing + " to trash!"), std::string::npos) << log;
}

// ---- Crush ----

using Write = std::pair<int64_t, DWORD>;  // offset, length

// One crush to check: the file size in bytes, the writes expected in order, and the progress bar's
// expected Max.
struct CrushCase {
    size_t size;
    std::vector<Write> writes;
    int barMax;
};

TEST_F(RemoveOneFile, CrushOverwritesBackwardsUnderANumericNameThenDeletes) {
    // A 1000-byte file is overwritten from the end in 256-byte writes at 744, 488 and 232, then
    // 232 bytes at 0; 512 bytes take two writes, and an empty file takes none. The bar's Max
    // equals the size divided by 256, rounded down, in all three cases.
    const CrushCase cases[] = {
        {1000, {{744, 256}, {488, 256}, {232, 256}, {0, 232}}, 3},
        {512, {{256, 256}, {0, 256}}, 2},
        {0, {}, 0},
    };
    for (const CrushCase& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        // A fresh folder for each case, so the numeric name 0 is free every time.
        TempFolder folder{"onefile"};
        // (A file with a second name is not overwritten at all: CrushSafety shows that; so what the
        // writes leave is seen through their offsets and lengths here.)
        const std::string victim = folder / "secret.doc";
        WriteBytes(victim, std::string(c.size, 'S'));
        // Read-only, so the crush has to deal with that attribute before renaming and writing.
        ASSERT_TRUE(SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_READONLY));

        std::vector<Write> writes;
        std::vector<std::string> writtenPaths;
        bool originalNameGone = true;
        // Records every write. originalNameGone stays true only if the original name was already
        // gone at each write, meaning the rename came before the first write; with no writes it
        // stays true.
        CrushWriteHook = [&](const std::string& path, int64_t offset, DWORD length) {
            writes.emplace_back(offset, length);
            writtenPaths.push_back(path);
            originalNameGone = originalNameGone && !IsFile(victim);
        };
        // Count accumulates across the cases in the same window, so each case is checked against
        // its own starting value.
        const Counters before = Count();
        Win->ProcessOneFile(victim, "", static_cast<int64_t>(c.size), opCrush);

        EXPECT_EQ(writes, c.writes);
        // Every write goes to the numeric name in the same folder.
        for (const std::string& p : writtenPaths) EXPECT_EQ(p, folder / "0");
        EXPECT_TRUE(originalNameGone);
        EXPECT_EQ(Win->FileProgressBar->Max(), c.barMax);
        EXPECT_EQ(Win->FileProgressLabel->Caption(), "Crushing " + victim);
        EXPECT_FALSE(IsFile(victim));
        EXPECT_FALSE(IsFile(folder / "0"));
        EXPECT_EQ(Count(), (Counters{before.done + 1, 0, 0}));
    }
    // The log is checked once, after all the cases.
    EXPECT_EQ(Log(), "");
}

TEST_F(RemoveOneFile, CrushTakesTheFirstFreeNumberAndSkipsTheRenameWhenAFolderHoldsIt) {
    // Files 0 to 3 are taken, so 4 is the first free number.
    for (int n = 0; n <= 3; ++n) WriteBytes(Dir / std::to_string(n), "other " + std::to_string(n));
    const std::string victim = Dir / "a.bin";
    WriteBytes(victim, std::string(300, 'x'));
    std::vector<std::string> paths;
    CrushWriteHook = [&](const std::string& path, int64_t, DWORD) { paths.push_back(path); };

    Win->ProcessOneFile(victim, "", 300, opCrush);

    // 300 bytes give two writes: 256 bytes at 44, then 44 bytes at 0.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], Dir / "4");
    EXPECT_FALSE(IsFile(victim));
    EXPECT_FALSE(IsFile(Dir / "4"));
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(ReadBytes(Dir / std::to_string(n)), "other " + std::to_string(n));

    // A folder named 0 is no file, so 0 is the name tried; the rename fails and the file is
    // overwritten and deleted under its own name.
    TempFolder other{"onefile"};
    // A folder, not a file, takes the name 0.
    ASSERT_TRUE(CreateDirectoryA((other / "0").c_str(), nullptr));
    const std::string second = other / "b.bin";
    WriteBytes(second, std::string(10, 'y'));
    paths.clear();
    Win->ProcessOneFile(second, "", 10, opCrush);
    // Ten bytes need a single write, made under the file's own name because the rename to 0 did
    // not happen.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], second);
    EXPECT_FALSE(IsFile(second));
    // The folder named 0 is left standing.
    EXPECT_NE(GetFileAttributesA((other / "0").c_str()), INVALID_FILE_ATTRIBUTES);
    // The counters were not reset between the two crushes, so both are counted here.
    EXPECT_EQ(Count(), (Counters{2, 0, 0}));
    EXPECT_EQ(Log(), "");
}

}  // namespace
