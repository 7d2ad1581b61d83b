// The two history files beside the program: read into the drop-down lists at start-up, cut to their
// 128 newest entries and written back only when they were longer.
#include "window_fixture.h"

#include <ostream>
#include <sstream>

namespace {

using namespace test_support;

// Each entry is the stem with its index appended, so "*.mask" with 3 gives "*.mask0", "*.mask1",
// "*.mask2"; the distinct numbers let an exact list compare show which entries survived and in
// what order.
std::vector<std::string> Entries(const char* stem, int count) {
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) entries.push_back(stem + std::to_string(i));
    return entries;
}

// The entries joined by `breaks`, taken in turn; no break after the last one unless `finalBreak`.
std::string Join(const std::vector<std::string>& entries, const std::vector<std::string>& breaks, bool finalBreak) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        text += entries[i];
        // Breaks are picked by i % breaks.size(): with {"\r", "\n", "\r\n"}, entry 0 ends in CR,
        // entry 1 in LF, entry 2 in CR LF, entry 3 in CR again. The last entry gets a break only
        // when finalBreak is set.
        if (i + 1 < entries.size() || finalBreak) text += breaks[i % breaks.size()];
    }
    return text;
}

enum class Which { NameFilter, History };

struct HistoryCase {
    const char* name;
    Which file;
    int lines;
    std::vector<std::string> breaks;
    bool finalBreak;
    int kept;        // entries in the drop-down list after start-up
    bool rewritten;  // the file then holds those entries, each ended by CR LF
};

// Lets the test framework print a case by its name instead of dumping its bytes.
void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }

class HistoryFiles : public MainWindowTest, public ::testing::WithParamInterface<HistoryCase> {
protected:
    // cbFName shows the name-filter file and cbPath shows the history file; PathOf keeps the same
    // pairing.
    TComboBox* BoxOf(Which w) const { return w == Which::NameFilter ? Win->cbFName : Win->cbPath; }
    static std::string PathOf(Which w) { return w == Which::NameFilter ? NameFilterPath() : HistoryPath(); }
};

TEST_P(HistoryFiles, AreReadAndCutAtStartUp) {
    const HistoryCase& c = GetParam();
    // Only one file is written, so the other file checks that an absent history file stays absent
    // and leaves its list empty.
    const Which other = c.file == Which::NameFilter ? Which::History : Which::NameFilter;
    const std::vector<std::string> entries = Entries(c.file == Which::NameFilter ? "*.mask" : "D:\\dest\\", c.lines);
    const std::string original = Join(entries, c.breaks, c.finalBreak);
    WriteBytes(PathOf(c.file), original);

    MakeWindow();

    // The kept entries are the first c.kept of the file; for 200 lines with kept 128, entries 0 to
    // 127 stay and 128 to 199 are dropped.
    const std::vector<std::string> kept(entries.begin(), entries.begin() + c.kept);
    EXPECT_EQ(kept, BoxOf(c.file)->Items());
    // After a rewrite the file holds exactly the kept entries, each followed by CR LF; otherwise
    // its original bytes, whatever breaks they used, must be unchanged.
    EXPECT_EQ(c.rewritten ? Join(kept, {"\r\n"}, true) : original, ReadBytes(PathOf(c.file)));
    EXPECT_TRUE(BoxOf(other)->Items().empty());
    EXPECT_FALSE(FileExists(PathOf(other))) << "a missing history file is not created";
    EXPECT_TRUE(Boxes.empty());
}

// The final lambda names each instantiation after its case, so a failure reports, say,
// OneTooManyIsCut.
INSTANTIATE_TEST_SUITE_P(
    Lists, HistoryFiles,
    ::testing::Values(
        HistoryCase{"TwoHundredMasksCutTo128", Which::NameFilter, 200, {"\r\n"}, true, 128, true},
        HistoryCase{"TwoHundredPathsCutTo128", Which::History, 200, {"\r\n"}, true, 128, true},
        HistoryCase{"OneTooManyIsCut", Which::History, 129, {"\r\n"}, true, 128, true},
        // Written with LF only: a rewrite would show as CR LF.
        HistoryCase{"Exactly128LeftUntouched", Which::History, 128, {"\n"}, true, 128, false},
        HistoryCase{"LastLineWithoutBreakIsAnEntry", Which::NameFilter, 3, {"\r\n"}, false, 3, false},
        HistoryCase{
            "AnyLineEndCountsAndTheRewriteUsesCrLf", Which::NameFilter, 131, {"\r", "\n", "\r\n"}, false, 128, true}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// The fixture has already built the window before any history file exists.
TEST_F(MainWindowTest, NoHistoryFilesLeaveBothListsEmptyAndCreateNothing) {
    EXPECT_TRUE(Win->cbFName->Items().empty());
    EXPECT_TRUE(Win->cbPath->Items().empty());
    EXPECT_FALSE(FileExists(NameFilterPath()));
    EXPECT_FALSE(FileExists(HistoryPath()));
    EXPECT_EQ(NameFilterPath(), Win->FNameFilterFile);
    EXPECT_EQ(HistoryPath(), Win->FHistoryFile);
}

TEST_F(MainWindowTest, BothFilesAreReadEachIntoItsOwnList) {
    WriteBytes(NameFilterPath(), "*.txt\r\n*.doc\r\n");
    WriteBytes(HistoryPath(), "C:\\one\r\n");
    MakeWindow();
    EXPECT_EQ((std::vector<std::string>{"*.txt", "*.doc"}), Win->cbFName->Items());
    EXPECT_EQ(std::vector<std::string>{"C:\\one"}, Win->cbPath->Items());
}

TEST_F(MainWindowTest, HistoryFileThatCannotBeOpenedStopsTheConstruction) {
    WriteBytes(HistoryPath(), "C:\\one\r\n");
    // A share mode of 0 makes every other open of the file fail, so the constructor's read fails.
    HeldOpen lock(HistoryPath(), GENERIC_READ, 0);
    ASSERT_TRUE(lock.Held());
    try {
        MakeWindow();
        ADD_FAILURE() << "the window was built over an unreadable history file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ("Cannot open file " + HistoryPath(), e.Message());
    }
    // Win stays null because the constructor threw before the fixture could keep the window.
    EXPECT_EQ(nullptr, Win);
}

TEST_F(MainWindowTest, HistoryFileThatCannotBeWrittenBackStopsTheConstruction) {
    // 200 entries exceed the 128 limit, so start-up must write the file back.
    WriteBytes(NameFilterPath(), Join(Entries("*.m", 200), {"\r\n"}, true));
    // FILE_SHARE_READ lets the read succeed but refuses the open for writing, so the write-back
    // raises EFCreateError.
    HeldOpen lock(NameFilterPath(), GENERIC_READ, FILE_SHARE_READ);  // readable, not writable
    ASSERT_TRUE(lock.Held());
    try {
        MakeWindow();
        ADD_FAILURE() << "the window was built although its history could not be written back";
    } catch (const EFCreateError& e) {
        EXPECT_EQ("Cannot create file " + NameFilterPath(), e.Message());
    }
    EXPECT_EQ(nullptr, Win);
}

}  // namespace
