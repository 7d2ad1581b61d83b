// The search walks the sources and lists what it meets: the extension entries, the time entries,
// the totals, the label, the end state of the controls, the reset of every filter before it, the
// select request to the destination tree, and folder links.
#include "window_search_fixture.h"

#include <cstdio>

using search_test::EntryText;
using search_test::FakeDestinationTree;
using search_test::LocalTimeToFileTime;

namespace {

constexpr int64_t kFiveGiB = 5368709120LL;

TEST_F(SearchTest, SmallTreeListsEachExtensionAndTimeOnceAndCountsEveryFile) {
    const std::string tree = Folder("tree");
    Folder("tree\\sub\\deeper");
    File("tree\\A.TXT", 3, LocalTimeToFileTime(2020, 1, 2, 3, 4, 5));          // odd second: listed at :04
    File("tree\\b.txt", 5, LocalTimeToFileTime(2021, 7, 8, 10, 15, 31, 200));  // these two share
    File("tree\\c", 0, LocalTimeToFileTime(2021, 7, 8, 10, 15, 30, 900));      // one even second
    File("tree\\sub\\d.doc", 7, LocalTimeToFileTime(2019, 11, 12, 13, 14, 16));
    File("tree\\sub\\deeper\\big.bin", kFiveGiB, LocalTimeToFileTime(2018, 5, 6, 7, 8, 10));
    const std::string locked = File("tree\\sub\\locked.doc", 11, LocalTimeToFileTime(2019, 11, 12, 13, 14, 17));
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    Win->sourceList->AddItem(tree);

    Search();

    EXPECT_EQ((std::vector<std::string>{".", ".bin", ".doc", ".txt"}), Sorted(Entries(Win->ExtList)));
    for (int i = 0; i < Win->ExtList->ItemCount(); ++i) EXPECT_TRUE(Win->ExtList->Checked(i)) << Win->ExtList->Item(i);
    EXPECT_EQ(6, Win->FFoundFiles);
    EXPECT_EQ(3 + 5 + 0 + 7 + 11 + kFiveGiB, Win->FFoundBytes);

    EXPECT_EQ(Sorted({EntryText(2020, 1, 2, 3, 4, 4), EntryText(2021, 7, 8, 10, 15, 30),
                      EntryText(2019, 11, 12, 13, 14, 16), EntryText(2018, 5, 6, 7, 8, 10)}),
              FileTimeEntries());
    // The list starts and ends with its open ends: the value 0 and a time about 143.8 years ahead.
    const std::vector<std::string> times = Entries(Win->cbTL1);
    ASSERT_EQ(6u, times.size());
    EXPECT_EQ(TimeEntryText(0), times.front());
    int farYear = 0;
    ASSERT_EQ(1, sscanf(times.back().c_str(), "%d", &farYear));
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    EXPECT_TRUE(farYear == year + 143 || farYear == year + 144) << times.back();
    EXPECT_EQ(times, Entries(Win->cbTL2));

    EXPECT_EQ("Searching... ( 6 files are found )\n", Win->ProgressLabel->Caption());
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_FALSE(Win->StopSearch->Enabled());
    EXPECT_FALSE(Win->SearchTimer->Enabled());
    EXPECT_FALSE(Win->dtp1->Enabled());
    EXPECT_FALSE(Win->dtp2->Enabled());
    EXPECT_FALSE(Win->aniSearch2->Visible());
    EXPECT_FALSE(Win->aniSearch2->Active());
    EXPECT_FALSE(Win->aniSearch->Active());
    EXPECT_TRUE(Win->aniSearch->Visible());
    EXPECT_FALSE(Win->aniProgressBar->Visible());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SearchTest, AFileSourceIsCountedItselfAtItsFullSize) {
    const std::string big = File("big.iso", kFiveGiB, LocalTimeToFileTime(2022, 2, 3, 4, 5, 7));
    const std::string small = File("note.Md", 9, LocalTimeToFileTime(2022, 2, 3, 4, 5, 6, 500));
    Win->sourceList->AddItem(big);
    Win->sourceList->AddItem(small);

    Search();

    EXPECT_EQ(2, Win->FFoundFiles);
    EXPECT_EQ(kFiveGiB + 9, Win->FFoundBytes);
    EXPECT_EQ((std::vector<std::string>{".iso", ".md"}), Sorted(Entries(Win->ExtList)));
    // Both at 04:05:06 once cut to the even second; the entry is the text of GetFileModTime.
    EXPECT_EQ(std::vector<std::string>{EntryText(2022, 2, 3, 4, 5, 6)}, FileTimeEntries());
    EXPECT_EQ(TimeEntryText(Win->GetFileModTime(big)), EntryText(2022, 2, 3, 4, 5, 6));
    EXPECT_EQ("Searching... ( 2 files are found )\n", Win->ProgressLabel->Caption());
}

TEST_F(SearchTest, EmptySourceListResetsAndWalksNothing) {
    FakeDestinationTree tree;
    Win->FFoundFiles = 17;
    Win->FFoundBytes = 4242;
    Win->ExtList->AddItem(".old");

    Search();

    EXPECT_EQ(0, Win->FFoundFiles);
    EXPECT_EQ(0, Win->FFoundBytes);
    EXPECT_EQ(0, Win->ExtList->ItemCount());
    EXPECT_EQ(2, Win->cbTL1->ItemCount());
    EXPECT_EQ(TimeEntryText(0), Win->cbTL1->Item(0));
    EXPECT_EQ(Entries(Win->cbTL1), Entries(Win->cbTL2));
    EXPECT_EQ("Progress\n", Win->ProgressLabel->Caption());  // the progress title, as the titles wrote it
    EXPECT_TRUE(tree.requests.empty());
    EXPECT_FALSE(Win->dtp1->Enabled());
    EXPECT_FALSE(Win->dtp2->Enabled());
}

TEST_F(SearchTest, MissingSourcesAndEmptySubfoldersAddNothingButTheCount) {
    Folder("hollow\\one\\two");
    Folder("hollow\\three");
    Win->sourceList->AddItem(Path("gone"));
    Win->sourceList->AddItem(Path("hollow"));
    Win->sourceList->AddItem(Path("gone.txt"));

    Search();

    EXPECT_EQ("Searching... ( 0 files are found )\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(0, Win->FFoundFiles);
    EXPECT_EQ(0, Win->ExtList->ItemCount());
    EXPECT_EQ(2, Win->cbTL1->ItemCount());
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SearchTest, ResetPutsEveryFilterBackThroughTheControlsOwnHandlers) {
    File("x.txt");
    Win->sourceList->AddItem(Path("x.txt"));
    Win->ExtList->AddItem(".tmp");
    Win->cbSelAll->SetChecked(true);
    Win->cbSelAll->SetChecked(false);  // by its handler: the mask text loses nothing but is rewritten
    Win->cbFName->SetText("a*");
    Win->EditFSMin->SetText("77");
    Win->EditFSMax->SetText("1234567");
    Win->dtp1->SetDateTime(EncodeDate(2001, 1, 1));
    Win->cbTL1->AddItem("2001-01-01 00:00:00");
    Win->cbTL1->SetText("2001-01-01 00:00:00");
    Win->FScannedFiles = 3;
    Win->FScannedBytes = 300;

    Win->ResetScanState();

    EXPECT_TRUE(Win->cbSelAll->Checked());
    EXPECT_EQ("*.*/", Win->cbFName->Text());  // rewritten by "Select All"'s handler over an empty list
    EXPECT_EQ(0, Win->ExtList->ItemCount());
    EXPECT_EQ("0", Win->EditFSMin->Text());
    EXPECT_EQ("9223372036854775807", Win->EditFSMax->Text());
    EXPECT_EQ(0, Win->FMinSize);
    EXPECT_EQ(INT64_MAX, Win->FMaxSize);
    EXPECT_EQ("= 0M 0K 0B", Win->minEdit3->Text());
    EXPECT_EQ("= 8796093022207M 1023K 1023B", Win->maxEdit3->Text());
    EXPECT_DOUBLE_EQ(0, Win->dtp1->DateTime());
    EXPECT_DOUBLE_EQ(Date() + 52533, Win->dtp2->DateTime());
    EXPECT_TRUE(Win->dtp1->Enabled());
    EXPECT_TRUE(Win->dtp2->Enabled());
    EXPECT_EQ("", Win->cbTL1->Text());
    EXPECT_EQ("", Win->cbTL2->Text());
    EXPECT_EQ(2, Win->cbTL1->ItemCount());
    EXPECT_EQ(0, Win->FScannedFiles);
    EXPECT_EQ(0, Win->FScannedBytes);
}

TEST_F(SearchTest, ResetLeavesControlsThatShowTheirDefaultsAlone) {
    Win->cbSelAll->SetChecked(true);
    Win->cbFName->SetText("*.txt");
    Win->EditFSMin->SetText("0");
    Win->EditFSMax->SetText("9223372036854775807");
    int minChanges = 0, maxChanges = 0, selAllClicks = 0;
    const TNotifyEvent minChange = Win->EditFSMin->OnChange, maxChange = Win->EditFSMax->OnChange,
                       selAll = Win->cbSelAll->OnClick;
    Win->EditFSMin->OnChange = [&](TObject* s) {
        ++minChanges;
        minChange(s);
    };
    Win->EditFSMax->OnChange = [&](TObject* s) {
        ++maxChanges;
        maxChange(s);
    };
    Win->cbSelAll->OnClick = [&](TObject* s) {
        ++selAllClicks;
        selAll(s);
    };
    Win->FMinSize = 5;  // set behind the edit's back: the reset's own value stands
    Win->FMaxSize = 6;

    Win->ResetScanState();

    EXPECT_EQ(0, minChanges);
    EXPECT_EQ(0, maxChanges);
    EXPECT_EQ(0, selAllClicks);
    EXPECT_EQ("*.*", Win->cbFName->Text());  // "Select All" was checked: nothing rewrote the mask text
    EXPECT_EQ(0, Win->FMinSize);
    EXPECT_EQ(INT64_MAX, Win->FMaxSize);
}

TEST_F(SearchTest, FirstSourcesFolderGoesToTheDestinationTree) {
    FakeDestinationTree tree;
    const std::string data = Folder("Data");
    File("Data\\f.txt");
    Win->sourceList->AddItem(data);
    Win->sourceList->AddItem(Path("Data\\f.txt"));
    Win->FBrowseStartPath = "C:\\elsewhere\\";

    Search();

    EXPECT_EQ(folder_.Path() + "\\", Win->FBrowseStartPath);  // a folder source gives its parent folder
    EXPECT_EQ(std::vector<std::string>{folder_.Path() + "\\"}, tree.requests);

    tree.requests.clear();
    Win->sourceList->DeleteItem(0);
    Search();
    EXPECT_EQ(data + "\\", Win->FBrowseStartPath);  // a file source gives its own folder
    EXPECT_EQ(std::vector<std::string>{data + "\\"}, tree.requests);
}

TEST_F(SearchTest, FolderSourceWithoutBackslashUpToTheDriveColon) {
    FakeDestinationTree tree;
    Win->sourceList->AddItem("Q:nowhere");  // a path that does not exist is walked and yields nothing

    Search();

    EXPECT_EQ("Q:", Win->FBrowseStartPath);
    EXPECT_EQ(std::vector<std::string>{"Q:"}, tree.requests);
    EXPECT_EQ(0, Win->FFoundFiles);
}

// Without the guard each of these links would be walked again and again until the path grew too
// long; each test holds one kind, so that a missing guard shows as wrong counts, not as a hang.
TEST_F(SearchTest, ALinkBackIntoAnAncestorIsPassedOver) {
    const std::string tree = Folder("tree");
    Folder("tree\\sub");
    File("tree\\one.txt");
    File("tree\\sub\\two.txt");
    ASSERT_TRUE(FolderLink("tree\\sub\\up", tree)) << "no folder link could be made";
    Win->sourceList->AddItem(tree);

    Search();

    EXPECT_EQ(2, Win->FFoundFiles);
    EXPECT_FALSE(Win->FStopSearch);
}

TEST_F(SearchTest, ALinkToTheFolderItLiesInIsPassedOver) {
    Folder("tree\\sub");
    File("tree\\sub\\two.txt");
    ASSERT_TRUE(FolderLink("tree\\sub\\self", Path("tree\\sub")));
    Win->sourceList->AddItem(Path("tree"));

    Search();

    EXPECT_EQ(1, Win->FFoundFiles);
}

TEST_F(SearchTest, ALinkElsewhereIsCountedAsOftenAsTheCopyWalkMeetsIt) {
    Folder("tree\\sub");
    Folder("outside");
    File("tree\\one.txt");
    File("outside\\three.dat", 20);
    File("outside\\four.dat", 30);
    ASSERT_TRUE(FolderLink("tree\\away", Path("outside")));
    Win->sourceList->AddItem(Path("tree"));

    Search();
    EXPECT_EQ(3, Win->FFoundFiles);
    EXPECT_EQ(1 + 20 + 30, Win->FFoundBytes);
    EXPECT_EQ((std::vector<std::string>{".dat", ".txt"}), Sorted(Entries(Win->ExtList)));

    // Met through a second link, the same folder counts again, as the Copy walk copies it again.
    ASSERT_TRUE(FolderLink("tree\\sub\\again", Path("outside")));
    Search();
    EXPECT_EQ(5, Win->FFoundFiles);
    EXPECT_EQ(1 + 2 * (20 + 30), Win->FFoundBytes);
}

TEST_F(SearchTest, ALinkLoopBetweenTwoFoldersEnds) {
    Folder("left");
    Folder("right");
    File("left\\l.txt");
    File("right\\r.txt");
    ASSERT_TRUE(FolderLink("left\\toRight", Path("right")));
    ASSERT_TRUE(FolderLink("right\\toLeft", Path("left")));
    Win->sourceList->AddItem(Path("left"));

    Search();

    // left, then right through the link; right's link back into left is not followed.
    EXPECT_EQ(2, Win->FFoundFiles);
}

TEST_F(SearchTest, AFolderWhoseNameTheCodePageCannotHoldIsNotEntered) {
    // Its 8-bit look-alike "Omega" names another folder, which must not be counted twice.
    Folder("tree\\Omega");
    File("tree\\Omega\\real.txt");
    const std::string tree = Path("tree");
    const std::wstring wide = std::wstring(tree.begin(), tree.end()) + L"\\\u03A9mega";
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    const std::wstring inner = wide + L"\\hidden.doc";
    HANDLE h = CreateFileW(inner.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    Win->sourceList->AddItem(tree);

    Search();

    EXPECT_EQ(1, Win->FFoundFiles);  // as the Copy walk, which reports that folder and leaves it
    EXPECT_EQ(std::vector<std::string>{".txt"}, Entries(Win->ExtList));
}

TEST_F(SearchTest, TheTimerRunsTheSearchAndSeveralRequestsGiveOne) {
    const std::string tree = Folder("tree");
    File("tree\\a.txt");
    File("tree\\b.log");
    Win->sourceList->AddItem(tree);
    int searches = 0;
    Win->SearchTimer->SetOnTimer([&](TObject* s) {
        if (!Win->StopSearch->Enabled()) ++searches;  // a tick while none runs starts one
        Win->SearchTimerTimer(s);
    });

    Win->BitBtn1Click(Win->BitBtn1);
    Win->SearchTimer->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return SearchIdle(); }));
    // Give any second tick the chance to come.
    ASSERT_FALSE(PumpUntil([&] { return searches > 1; }, 300));

    EXPECT_EQ(1, searches);
    EXPECT_EQ(2, Win->FFoundFiles);
    EXPECT_FALSE(Win->FStopSearch);
}

}  // namespace
