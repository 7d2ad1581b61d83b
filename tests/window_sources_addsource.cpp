// AddSource: the one way into the source list and the invariants it keeps.
#include "window_fixture.h"

#include <ostream>

namespace {

// A small tree on disk; "@" in a case stands for its root (no trailing backslash).
//   @\Data\a.txt  @\Data\Sub\f.txt  @\D\x\  @\Dat\  @\file.txt
class SourceTree {
public:
    // Creates the tree inside a fresh temporary folder. No create call is checked: an existing
    // folder or file is skipped, and each file is left empty.
    SourceTree() : folder_("addsource tree") {
        for (const char* dir : {"\\Data", "\\Data\\Sub", "\\D", "\\D\\x", "\\Dat"})
            CreateDirectoryA((Root() + dir).c_str(), nullptr);
        for (const char* file : {"\\Data\\a.txt", "\\Data\\Sub\\f.txt", "\\file.txt"}) {
            // CREATE_NEW fails when the file is already there, and such a failure is skipped. The
            // handle is closed at once because only the file's existence matters.
            HANDLE h = CreateFileA((Root() + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    const std::string& Root() const { return folder_.Path(); }
    // Only a leading "@" is replaced, so with root R, "@\\Data" becomes R + "\\Data". Any other
    // text, such as "Z:\\" or "C:\\windows", passes unchanged, which lets the drive cases name
    // paths outside the tree.
    std::string Expand(const std::string& text) const {
        return !text.empty() && text[0] == '@' ? Root() + text.substr(1) : text;
    }

private:
    test_support::TempFolder folder_;
};

struct AddCase {
    const char* name;
    std::vector<std::string> before;  // entries put into the list as they stand
    std::string offered;
    // In the table, 0 appears only when the list started empty, 1 when a path joined a non-empty
    // list, and -1 when the offer was refused.
    int result;
    std::vector<std::string> after;
};

// gtest finds this PrintTo by argument-dependent lookup, so a failing case is printed by its name
// instead of as raw bytes.
void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }

class AddSourceTable : public MainWindowTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddSourceTable, KeepsTheListFreeOfDuplicatesAndNestedEntries) {
    const AddCase& c = GetParam();
    SourceTree tree;
    ASSERT_FALSE(tree.Root().empty());
    // AddItem bypasses AddSource. This lets "before" hold lists AddSource itself would not build,
    // such as nested entries or a folder that no longer exists.
    for (const std::string& entry : c.before) Win->sourceList->AddItem(tree.Expand(entry));
    // Begin is disabled first, so the last check shows whether AddSource enabled it.
    Win->bbBegin->SetEnabled(false);

    const std::string offered = tree.Expand(c.offered);
    EXPECT_EQ(c.result, Win->AddSource(offered)) << offered;

    std::vector<std::string> expected;
    for (const std::string& entry : c.after) expected.push_back(tree.Expand(entry));
    EXPECT_EQ(expected, Sources());
    // "Begin" is enabled for every path that exists, taken or not.
    const bool exists = FileExists(offered) || DirectoryExists(offered);
    EXPECT_EQ(exists, Win->bbBegin->Enabled());
}

// In "EntriesInsideTheNewFolderGo", Data\a.txt and Data\Sub lie inside Data and are deleted, while
// D\x stays. Data is appended at the end, giving D\x then Data.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddSourceTable,
    ::testing::Values(
        AddCase{"FirstEntry", {}, "@\\file.txt", 0, {"@\\file.txt"}},
        AddCase{"EntriesInsideTheNewFolderGo",
                {"@\\Data\\a.txt", "@\\D\\x", "@\\Data\\Sub"},
                "@\\Data",
                1,
                {"@\\D\\x", "@\\Data"}},
        AddCase{"PathInsideAListedFolderIsRefused", {"@\\Data"}, "@\\Data\\Sub\\f.txt", -1, {"@\\Data"}},
        AddCase{"SamePathIsRefused", {"@\\Data"}, "@\\Data", -1, {"@\\Data"}},
        AddCase{"TrailingBackslashGoesFirst", {"@\\Data"}, "@\\Data\\", -1, {"@\\Data"}},
        AddCase{"TrailingBackslashIsNotStored", {}, "@\\Data\\", 0, {"@\\Data"}},
        AddCase{"LetterCaseCounts", {"@\\Data"}, "@\\data\\Sub", 1, {"@\\Data", "@\\data\\Sub"}},
        AddCase{"ListedTextMustBeFollowedByABackslash", {"@\\Dat"}, "@\\Data", 1, {"@\\Dat", "@\\Data"}},
        AddCase{"ListedFolderCoversAnyTextThatHoldsIt", {"@\\D"}, "@\\D\\..\\Data", -1, {"@\\D"}},
        AddCase{"ListedFolderThatNoLongerExistsCoversNothing",
                {"@\\Gone"},
                "@\\Gone\\..\\Data",
                1,
                {"@\\Gone", "@\\Gone\\..\\Data"}},
        AddCase{"ListedFileCoversOnlyItsOwnText",
                {"@\\Data\\a.txt"},
                "@\\Data\\a.txt\\..\\Sub",
                1,
                {"@\\Data\\a.txt", "@\\Data\\a.txt\\..\\Sub"}},
        AddCase{"ListedFileRefusesItsOwnText", {"@\\Data\\a.txt"}, "@\\Data\\a.txt", -1, {"@\\Data\\a.txt"}},
        AddCase{"MissingPathChangesNothing", {"@\\Data\\a.txt"}, "@\\Data\\missing.txt", -1, {"@\\Data\\a.txt"}},
        AddCase{"EmptyTextIsNoPath", {"@\\Data"}, "", -1, {"@\\Data"}},
        AddCase{"DriveRootIsStoredWithoutBackslash", {"C:\\windows", "Z:\\tmp"}, "Z:\\", 1, {"C:\\windows", "Z:"}},
        AddCase{"ListedDriveCoversItsFolders", {"Z:"}, "Z:\\tmp", -1, {"Z:"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// Entries are read afresh as they are deleted: neighbours that both lie inside go, in one offer.
TEST_F(MainWindowTest, AddSourceDeletesNeighbouringCoveredEntries) {
    // Data\Sub and Data\a.txt are adjacent at indexes 0 and 1. If the list were not re-read after
    // a deletion, the second one would shift into the freed index and be skipped.
    SourceTree tree;
    for (const char* entry : {"@\\Data\\Sub", "@\\Data\\a.txt", "@\\Data\\Sub\\f.txt", "@\\file.txt"})
        Win->sourceList->AddItem(tree.Expand(entry));
    EXPECT_EQ(1, Win->AddSource(tree.Expand("@\\Data")));
    // Both covered entries go, file.txt stays in front, and Data is appended last.
    EXPECT_EQ((std::vector<std::string>{tree.Expand("@\\file.txt"), tree.Expand("@\\Data")}), Sources());
}

}  // namespace
