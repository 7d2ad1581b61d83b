// What happens to a running search when the window's handlers run inside its pump: a new source
// stops it and a fresh search follows, "Stop searching..." leaves it incomplete, a source list that
// shrinks ends it, and filters changed meanwhile survive it.
#include "window_search_fixture.h"

using search_test::InNextPump;

namespace {

class SearchRestartTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        // A file source first, then folders: the first pump comes when the walk enters the first
        // folder, after the file has been counted.
        lead_ = File("lead.first", 4);
        for (const char* part : {"one\\a", "one\\b", "two", "three"}) Folder(part);
        for (const char* part :
             {"one\\a\\1.txt", "one\\b\\2.txt", "one\\3.log", "two\\4.txt", "three\\5.txt", "three\\6.txt"})
            File(part, 10);
        Win->sourceList->AddItem(lead_);
        Win->sourceList->AddItem(Path("one"));
    }

    // What the user does in the source section to add a path.
    void AddThroughTheButton(const std::string& path) {
        Win->sourceEdit->SetText(path);
        Win->sourceEdit->SetEnabled(true);
        Win->sourceButtonAddClick(Win->sourceButtonAdd);
    }

    std::string lead_;
};

TEST_F(SearchRestartTest, ASourceAddedDuringASearchStopsItAndAFreshSearchCountsTheNewList) {
    Win->cbSelAll->SetChecked(true);
    InNextPump during([&] {
        AddThroughTheButton(Path("two"));
        Win->EditFSMin->SetText("5");  // set during the search that then stops
        // The tick that the new source asked for, as it comes inside the walk's pump.
        Win->SearchTimerTimer(Win->SearchTimer);
        EXPECT_TRUE(Win->SearchTimer->Enabled());  // left on, to start the next search
    });

    Search();

    ASSERT_TRUE(during.Ran());
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_EQ(1, Win->FFoundFiles);  // the file source alone: the walk stopped on entering "one"
    EXPECT_EQ(4, Win->FFoundBytes);
    EXPECT_TRUE(Win->dtp1->Enabled());
    EXPECT_TRUE(Win->dtp2->Enabled());
    EXPECT_FALSE(Win->StopSearch->Enabled());
    EXPECT_TRUE(Win->SearchTimer->Enabled());

    ASSERT_TRUE(PumpUntil([&] { return SearchIdle(); }));
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(1 + 3 + 1, Win->FFoundFiles);  // lead, one (three files), two (one file)
    EXPECT_EQ(4 + 40, Win->FFoundBytes);
    EXPECT_EQ("0", Win->EditFSMin->Text());  // the fresh search reset the filters again
    EXPECT_EQ(0, Win->FMinSize);
    EXPECT_FALSE(Win->dtp1->Enabled());
    EXPECT_EQ((std::vector<std::string>{".first", ".log", ".txt"}), Sorted(Entries(Win->ExtList)));
}

TEST_F(SearchRestartTest, StopSearchingLeavesTheTotalsIncompleteAndThePickersEnabled) {
    Win->pExists->SetVisible(true);
    InNextPump during([&] {
        Win->StopSearch->Click();
        EXPECT_TRUE(Win->StopSearch->Enabled());  // until the walk has unwound
        EXPECT_FALSE(Win->aniSearch->Active());
    });

    Search();

    ASSERT_TRUE(during.Ran());
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_EQ(1, Win->FFoundFiles);
    EXPECT_FALSE(Win->StopSearch->Enabled());
    EXPECT_TRUE(Win->dtp1->Enabled());
    EXPECT_TRUE(Win->dtp2->Enabled());
    EXPECT_FALSE(Win->pExists->Visible());
    EXPECT_FALSE(Win->aniSearch2->Visible());
    EXPECT_EQ("Searching... ( 1 files are found )\n", Win->ProgressLabel->Caption());
    EXPECT_EQ(Entries(Win->cbTL1), Entries(Win->cbTL2));  // the lists still agree
    EXPECT_FALSE(Win->SearchTimer->Enabled());

    // The next search starts clean.
    Search();
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(4, Win->FFoundFiles);
}

TEST_F(SearchRestartTest, SourcesRemovedUnderTheWalkEndItAtTheNewEnd) {
    Win->sourceList->AddItem(Path("two"));
    Win->sourceList->AddItem(Path("three"));
    InNextPump during([&] {
        // Inside "one", the entries after it go.
        Win->sourceList->DeleteItem(3);
        Win->sourceList->DeleteItem(2);
    });

    Search();

    ASSERT_TRUE(during.Ran());
    EXPECT_FALSE(Win->FStopSearch);  // not stopped: ended at the list's new end
    EXPECT_EQ(4, Win->FFoundFiles);
    EXPECT_FALSE(Win->dtp1->Enabled());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SearchRestartTest, RemoveDuringTheWalkRequestsASearchOverTheShortenedList) {
    Win->sourceList->AddItem(Path("two"));
    Win->sourceList->AddItem(Path("three"));
    InNextPump during([&] {
        Win->sourceList->ClearSelection();
        Win->sourceList->SetSelected(2, true);
        Win->sourceList->SetSelected(3, true);
        Answers.push_back(IDYES);
        Win->sourceButtonRemoveClick(Win->sourceButtonRemove);
    });

    Search();
    ASSERT_TRUE(during.Ran());
    ASSERT_TRUE(PumpUntil([&] { return SearchIdle(); }));

    EXPECT_EQ(2, Win->sourceList->ItemCount());
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(4, Win->FFoundFiles);
    EXPECT_EQ(4 + 30, Win->FFoundBytes);
}

TEST_F(SearchRestartTest, AnExtensionFoundAfterSelectAllWasClearedIsAddedUnchecked) {
    Win->cbSelAll->SetChecked(true);
    InNextPump during([&] {
        Win->cbSelAll->SetChecked(false);  // unchecks ".first", met before, with the rest
        ASSERT_EQ(1, Win->ExtList->ItemCount());
        Win->ExtList->SetChecked(0, true);  // and the user checks it again
    });

    Search();

    ASSERT_TRUE(during.Ran());
    ASSERT_EQ((std::vector<std::string>{".first", ".log", ".txt"}), Sorted(Entries(Win->ExtList)));
    for (int i = 0; i < Win->ExtList->ItemCount(); ++i) {
        const std::string entry = Win->ExtList->Item(i);
        EXPECT_EQ(entry == ".first", Win->ExtList->Checked(i)) << entry;
    }
    EXPECT_FALSE(Win->cbSelAll->Checked());
}

TEST_F(SearchRestartTest, FiltersChangedDuringASearchOutlastIt) {
    InNextPump during([&] {
        Win->EditFSMax->SetText("1234567");
        Win->cbFName->SetText("*.txt");
    });

    Search();

    ASSERT_TRUE(during.Ran());
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(1234567, Win->FMaxSize);
    EXPECT_EQ("= 1M 181K 647B", Win->maxEdit3->Text());
    EXPECT_EQ("*.txt", Win->cbFName->Text());
}

TEST_F(SearchRestartTest, ATickDuringTheSearchStopsItAndTheTimerStartsTheNextOnceItHasUnwound) {
    int started = 0;
    Win->SearchTimer->SetOnTimer([&](TObject* s) {
        if (!Win->StopSearch->Enabled()) ++started;
        Win->SearchTimerTimer(s);
    });
    InNextPump during([&] {
        Win->sourceList->AddItem(Path("three"));
        Win->SearchTimer->SetEnabled(true);
        // The timer's own ticks come inside the walk's pumps: wait inside this one for the first.
        ASSERT_TRUE(PumpUntil([&] { return Win->FStopSearch; }));
        EXPECT_EQ(0, started);  // nothing starts while the search runs
    });

    Search();
    ASSERT_TRUE(during.Ran());
    EXPECT_TRUE(Win->FStopSearch);
    ASSERT_TRUE(PumpUntil([&] { return SearchIdle(); }));

    EXPECT_EQ(1, started);
    EXPECT_FALSE(Win->FStopSearch);
    EXPECT_EQ(1 + 3 + 2, Win->FFoundFiles);
}

}  // namespace
