// The search with its folders listed on a thread of their own: through the window it gives what a
// walk on the window's thread alone gives (totals, lists, label), and however it ends (at its end,
// by "Stop searching...", by a new source) no lister outlives it.
#include "window_search_fixture.h"

#include "Filetests.h"

#include <set>

using search_test::InNextPump;
using test_support::ThreadsOfThisProcess;

namespace {

// What a walk on one thread finds below `folder`, computed here entry by entry.
struct Found {
    int64_t files = 0;
    int64_t bytes = 0;
    std::set<std::string> exts;
    std::set<std::string> times;
};

void WalkHere(const std::string& folder, Found& found) {
    FolderListing listing(folder);
    FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.IsFolder()) {
            if (!entry.IsDots()) WalkHere(folder + "\\" + entry.name, found);
            continue;
        }
        ++found.files;
        found.bytes += entry.size;
        found.exts.insert(ExtensionEntry(entry.filterName));
        found.times.insert(TimeEntryText(FileTimeToModTime(entry.lastWrite)));
    }
}

class SearchListerTest : public SearchTest {
protected:
    // Folders of files with several extensions, sizes and times (more entries than the lister hands
    // over at once), nested folders and empty ones.
    void SetUp() override {
        SearchTest::SetUp();
        const char* const exts[] = {".txt", ".LOG", "", ".dat", ".Tmp"};
        for (int top = 0; top < 5; ++top) {
            for (int i = 0; i < 120; ++i) {
                const std::string name = "tree\\t" + std::to_string(top) + "\\f" + std::to_string(i) + exts[(i + top) % 5];
                Folder("tree\\t" + std::to_string(top) + "\\inner\\empty");
                File(name, i % 17, search_test::LocalTimeToFileTime(2010 + top, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 2 * (i % 30)));
            }
            File("tree\\t" + std::to_string(top) + "\\inner\\deep.bin", 1000 + top);
        }
        Win->sourceList->AddItem(Path("tree"));
        Folder("other");
        File("other\\a.txt", 3);
        File("other\\b.txt", 4);
    }
};

TEST_F(SearchListerTest, ALargeTreeGivesWhatAWalkOnTheWindowsThreadAloneGives) {
    Found expected;
    WalkHere(Path("tree"), expected);
    ASSERT_EQ(605, expected.files);
    const int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);

    Search();

    EXPECT_EQ(before, ThreadsOfThisProcess()) << "a lister outlived the search";
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(expected.files, Win->FFoundFiles);
    EXPECT_EQ(expected.bytes, Win->FFoundBytes);
    const std::vector<std::string> exts = Entries(Win->ExtList);
    EXPECT_EQ(std::vector<std::string>(expected.exts.begin(), expected.exts.end()), Sorted(exts));
    EXPECT_EQ(exts.size(), std::set<std::string>(exts.begin(), exts.end()).size()) << "an extension listed twice";
    const std::vector<std::string> times = FileTimeEntries();
    EXPECT_EQ(std::vector<std::string>(expected.times.begin(), expected.times.end()), times);
    EXPECT_EQ(Entries(Win->cbTL1), Entries(Win->cbTL2));
    EXPECT_EQ("Searching... ( 605 files are found )\n", Win->ProgressLabel->Caption());
}

TEST_F(SearchListerTest, NoListerOutlivesASearchThatIsStopped) {
    // More entries than the lister lists ahead: stopped early, it waits for room until it is ended.
    const std::string big = Folder("big");
    ASSERT_TRUE(test_support::RunHost("cd " + test_support::Quoted(test_support::HostName(big)) +
                                      " && for d in $(seq 0 69); do mkdir d$d && seq -f d$d/f%g.txt 0 999; done | xargs touch"));
    ASSERT_TRUE(FileExists(big + "\\d69\\f999.txt"));
    struct Ending {
        const char* name;
        std::function<void()> inPump;  // what the user does inside the walk's first pump
    };
    const std::vector<Ending> endings = {
        {"by Stop searching...",
         [&] { SendMessageA(Win->StopSearch->Handle(), BM_CLICK, 0, 0); }},
        {"by a new source",
         [&] {
             Win->sourceEdit->SetText(Path("other"));
             Win->sourceEdit->SetEnabled(true);
             Win->sourceButtonAddClick(Win->sourceButtonAdd);
             Win->SearchTimerTimer(Win->SearchTimer);  // the tick the source asked for, inside the pump
         }},
    };
    for (const Ending& ending : endings) {
        Win->sourceList->ClearItems();
        Win->sourceList->AddItem(big);
        const int before = ThreadsOfThisProcess();
        ASSERT_GT(before, 0);
        InNextPump during(ending.inPump);

        Search();

        ASSERT_TRUE(during.Ran()) << ending.name;
        EXPECT_TRUE(Win->FStopSearch) << ending.name;
        EXPECT_EQ(0, Win->FFoundFiles) << ending.name;  // stopped on entering the tree
        EXPECT_FALSE(Win->StopSearch->Enabled()) << ending.name;
        EXPECT_EQ(before, ThreadsOfThisProcess()) << "a lister outlived the search ended " << ending.name;
        // The search the new source asked for (here over the new source alone) leaves no lister either.
        Win->sourceList->DeleteItem(0);
        ASSERT_TRUE(PumpUntil([&] { return SearchIdle(); })) << ending.name;
        EXPECT_EQ(before, ThreadsOfThisProcess()) << ending.name;
    }
    // Gone on the host's side: removed through the system's calls, file by file, it would take seconds.
    EXPECT_TRUE(test_support::RunHost("rm -rf " + test_support::Quoted(test_support::HostName(big))));
}

}  // namespace
