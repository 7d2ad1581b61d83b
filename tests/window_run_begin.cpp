// "Begin" before and around the walk: the checks that refuse a run, the history of texts, the plan in
// the log, the free-space question, the window's state while a run is active, a press while the
// search still counts, and the "Pause" and command-line timer handlers.
#include "window_walk_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

// Compared with the Tag of ScrollBox2 to tell which section is showing.
constexpr int kSourcesSection = 1, kDestinationSection = 3, kProgressSection = 4;

class RunBegin : public RunTest {
protected:
    // Runs `check` once at the first tick of a timer inside the run's message pumps.
    void CheckDuringRun(std::function<void()> check) {
        // Owned by Win. It fires within the run's pumps, and a visible Pause button marks the run
        // as active.
        auto* timer = new TTimer(Win);
        timer->SetInterval(1);
        timer->SetOnTimer([this, timer, check](TObject*) {
            if (Win->bbPause->Visible()) {
                timer->SetEnabled(false);
                // Set so that the test can tell whether the check ran at all before the run ended.
                checked_ = true;
                check();
            }
        });
    }
    bool checked_ = false;

    static std::vector<std::string> FileLines(const std::string& path) {
        TStringList lines;
        // A missing file gives an empty list, so a following at(0) throws and the test fails.
        if (FileExists(path)) lines.LoadFromFile(path);
        return std::vector<std::string>(lines.begin(), lines.end());
    }
};

TEST_F(RunBegin, WithoutSourcesItAsksForThemOnlyWhereTheyAreChosen) {
    Settle();
    // From the sources section, Begin asks for sources in a message box.
    Win->CopyCutLabelClick(Win->SourceLabel);
    Settle();
    ASSERT_EQ(kSourcesSection, Win->ScrollBox2->Tag);
    Begin();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Please add source files and folders firstly.", Boxes[0].text);
    EXPECT_EQ("Vandle", Boxes[0].caption);

    Win->CopyCutLabelClick(Win->ToLabel);
    Settle();
    Begin();
    Settle();
    // From the destination section Begin shows no new message and only brings the sources section
    // back.
    EXPECT_EQ(1u, Boxes.size()) << "no message from another section";
    EXPECT_EQ(kSourcesSection, Win->ScrollBox2->Tag);
    EXPECT_EQ("", Log());
    EXPECT_TRUE(Idle());
}

TEST_F(RunBegin, ADestinationInsideASourceIsRefusedForEveryOperation) {
    dir.File("src\\a.txt", "a");
    for (TOperation op : {opCopy, opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        // A fresh window for each operation, so nothing remembered carries over between cases.
        MakeWindow();
        Boxes.clear();
        Prepare(op, {dir / "src"}, dir / "src\\inner");
        Begin();
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ("Destination folder \n" + dir / "src\\inner" + "\nis the child of source folder or same as it\n" +
                      dir / "src" +
                      "\n\nPlease select another destination folder or remove the source folder from copy list.",
                  Boxes[0].text);
        EXPECT_EQ("a", ReadBytes(dir / "src\\a.txt"));
        // Refused before any work: the source is unchanged and the inner folder was not created.
        EXPECT_FALSE(Exists(dir / "src\\inner"));
        EXPECT_EQ("", Log());
        EXPECT_TRUE(Idle());
    }
}

TEST_F(RunBegin, ADriveRootSourceRefusesEveryDestinationOnItsDrive) {
    dir.File("drive\\a.txt", "a");
    MappedDrive drive(dir / "drive");
    ASSERT_NE(0, drive.Letter());
    // The source is the root of a mapped drive, so any folder on that drive lies inside it.
    Prepare(opCopy, {drive.Drive() + "\\"}, drive.Drive() + "\\backup");
    Begin();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(0u, Boxes[0].text.find("Destination folder \n" + drive.Drive() + "\\backup\n"));
    EXPECT_FALSE(Exists(dir / "drive\\backup"));
}

TEST_F(RunBegin, CopyAndCutNeedADestinationButTheHistoryIsSavedFirst) {
    dir.File("src\\a.txt", "a");
    for (TOperation op : {opCopy, opCut}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        Boxes.clear();
        // A blank destination. The mask set next must still be stored in its history despite the
        // refusal.
        Prepare(op, {dir / "src"}, "  ");
        Win->cbFName->SetText("*.new");
        Begin();
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ("Destination folder is invaild. Please select another one.", Boxes[0].text);
        Settle();
        // After the refusal the window shows the progress section.
        EXPECT_EQ(kProgressSection, Win->ScrollBox2->Tag);
        EXPECT_EQ("*.new", FileLines(NameFilterPath()).at(0));
        EXPECT_EQ("", Log());
        EXPECT_TRUE(Idle());
        EXPECT_EQ("a", ReadBytes(dir / "src\\a.txt"));
    }
}

TEST_F(RunBegin, NewTextsGoToTheTopOfTheirHistoriesOnce) {
    dir.File("src\\a.txt", "a");
    Prepare(opCopy, {dir / "src"}, dir / "out");
    Win->cbFName->AddItem("*.old");
    Win->cbFName->SetText("*.TXT");
    Begin();
    // The new mask comes first, then the older entry.
    EXPECT_EQ((std::vector<std::string>{"*.TXT", "*.old"}), FileLines(NameFilterPath()));
    EXPECT_EQ((std::vector<std::string>{dir / "out"}), FileLines(HistoryPath()));

    // The same texts in another letter case, and a blank mask, add nothing.
    Win->cbFName->SetText("*.txt");
    // A differently cased duplicate of the destination.
    Destination(AnsiUpperCase(dir / "out"));
    Begin();
    Win->cbFName->SetText("   ");
    Begin();
    EXPECT_EQ((std::vector<std::string>{"*.TXT", "*.old"}), FileLines(NameFilterPath()));
    EXPECT_EQ(1u, FileLines(HistoryPath()).size());
    // The combo box itself gained no entry either.
    EXPECT_EQ(2, Win->cbFName->ItemCount());
}

// History lines and typed texts far longer than a path: a destination longer than the system takes
// is refused with a message before anything is stored; long lines already in the histories go
// through a run and into the files whole.
TEST_F(RunBegin, LongHistoryLinesRunAndADestinationPastThePathLimitIsRefused) {
    dir.File("src\\a.txt", "a");
    const std::string longMask = std::string(2500, 'm') + "*.txt";
    const std::string longPath = "C:\\" + std::string(3000, 'p');
    // The destination folder name alone is 550 characters.
    Prepare(opCopy, {dir / "src"}, dir / std::string(550, 'd'));
    Win->cbFName->AddItem(longMask);
    Win->cbPath->AddItem(longPath);

    Begin();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ(0u, Boxes[0].text.find("Destination folder \n" + dir.Path())) << Boxes[0].text;
    EXPECT_NE(std::string::npos, Boxes[0].text.find("longer than 259 characters")) << Boxes[0].text;
    EXPECT_EQ("", Log());
    EXPECT_TRUE(Idle());
    // Neither history file exists, so nothing was stored before the refusal.
    EXPECT_FALSE(Exists(NameFilterPath()));
    EXPECT_FALSE(Exists(HistoryPath()));

    Destination(dir / "out");
    Win->cbFName->SetText("*.txt");
    Begin();
    EXPECT_EQ("a", ReadBytes(dir / "out\\src\\a.txt"));
    EXPECT_EQ((std::vector<std::string>{"*.txt", longMask}), FileLines(NameFilterPath()));
    // The new texts come first, and the long lines follow whole.
    EXPECT_EQ((std::vector<std::string>{dir / "out", longPath}), FileLines(HistoryPath()));
}

TEST_F(RunBegin, AHistoryFileThatCannotBeWrittenStopsEverything) {
    dir.File("src\\a.txt", "a");
    Prepare(opCopy, {dir / "src"}, dir / "out");
    Win->cbFName->SetText("*.unsaved");
    // A folder sits where the mask history file must be written, so the write fails and Begin
    // throws.
    ASSERT_TRUE(CreateDirectoryA(NameFilterPath().c_str(), nullptr));  // a folder where the file goes
    EXPECT_ANY_THROW(Begin());
    // Removed so that later runs can write the file.
    RemoveDirectoryA(NameFilterPath().c_str());
    EXPECT_FALSE(Exists(dir / "out"));
    EXPECT_EQ("", Log());
    EXPECT_TRUE(Idle());
    Settle();
    EXPECT_EQ(kProgressSection, Win->ScrollBox2->Tag);
}

TEST_F(RunBegin, ThePlanListsOperationSourcesConditionsAndDestination) {
    dir.File("src\\a.txt", "a");
    dir.File("src\\b.dat", "b");
    const std::string single = dir.File("single.txt", "s");
    Prepare(opCopy, {dir / "src", single}, dir / "out");
    // The .dat entry is unchecked and the list's click handler run, as a user's click would do.
    const int dat = Win->ExtList->IndexOfItem(".dat");
    ASSERT_GE(dat, 0);
    Win->ExtList->SetChecked(dat, false);
    Win->ExtListClickCheck(Win->ExtList);
    Begin();

    const std::vector<std::string> items = {
        "\r\n**Prepare**",
        "Copy\n",
        "Following folders and files:",
        dir / "src",
        single,
        "\n\nOnly meet the following conditions:",
        "1> File name match: " + Win->cbFName->Text(),
        "2> File extension name can not be one of \".dat;\"",
        "3> File modification time must be between " + DateTimeToStr(Win->dtp1->DateTime()) + " and " +
            DateTimeToStr(Win->dtp2->DateTime()),
        "4> File size must be between " + Win->EditFSMin->Text() + "B and " + Win->EditFSMax->Text() + "B",
        "\n\nAll these files will be copied to " + dir / "out",
        "\r\n**Execute**",
    };
    std::string plan;
    // Each plan item is followed by CR LF, and the plan must form the start of the log.
    for (const std::string& item : items) plan += item + "\r\n";
    EXPECT_EQ(plan, Log().substr(0, plan.size()));
    EXPECT_FALSE(Exists(dir / "out\\src\\b.dat"));
    EXPECT_EQ("a", ReadBytes(dir / "out\\src\\a.txt"));

    // With every extension allowed.
    Win->ExtList->SetChecked(dat, true);
    Win->ExtListClickCheck(Win->ExtList);
    Begin();
    EXPECT_NE(std::string::npos, Log().find("\r\n2> File extension name can be any string.\r\n"));
}

TEST_F(RunBegin, ANoToTheFreeSpaceQuestionEndsTheRunBeforeTheWalk) {
    dir.File("src\\a.txt", "a");
    Prepare(opCopy, {dir / "src"}, dir / "out");
    // With Answers set to No, the run ends before the walk: nothing is copied and the report shows
    // zero files.
    Win->FFoundBytes = 1LL << 62;  // more than any disk here holds
    Answers.push_back(IDNO);
    Begin();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_EQ("Question", Boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), Boxes[0].flags);
    EXPECT_EQ(Win->Handle(), Boxes[0].owner);
    EXPECT_EQ("No enough free space on the destination disk " + ExtractFileDrive(dir / "out") +
                  " to paste current files and folders. Do you want to continue?\n'Yes' to ignore any bigger file.",
              Boxes[0].text);
    EXPECT_FALSE(Exists(dir / "out"));
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("\r\n**Execute**\r\n\r\nUser abort!\r\n\r\n**Report**\r\nAll Files: 0\r\n"));
    EXPECT_EQ(std::string::npos, log.find("Starting Time"));
    const Report r = LastReport();
    EXPECT_EQ(0, r.copied);
    EXPECT_EQ(0, r.errors);
    EXPECT_TRUE(Idle());
    // After the refused run the window is hidden.
    EXPECT_FALSE(Win->Visible());

    // "Yes" goes on with every file.
    Answers.push_back(IDYES);
    Begin();
    // The found total is still too large, so Yes is asked again; the two boxes are the first and
    // this one.
    EXPECT_EQ(2u, Boxes.size());
    EXPECT_EQ("a", ReadBytes(dir / "out\\src\\a.txt"));
}

TEST_F(RunBegin, FreeSpaceExactlyAsLargeAsTheTotalAsksNothing) {
    // A small file system of its own, where nothing else writes: its free space holds still.
    const std::string mount = dir.Folder("small disk");
    const SmallFileSystem disk(mount);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";

    dir.File("src\\a.txt", "a");
    const std::string destination = mount + "\\out";
    Prepare(opCopy, {dir / "src"}, destination);
    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA((mount + "\\").c_str(), &available, &total, &totalFree));
    // The total is set exactly to the space available.
    Win->FFoundBytes = static_cast<int64_t>(available.QuadPart);
    Begin();
    EXPECT_TRUE(Boxes.empty()) << "equal does not ask";
    EXPECT_EQ("a", ReadBytes(destination + "\\src\\a.txt"));

    // The copy is removed through the host, and the free space is read again before the second
    // run.
    RunHost("rm -rf " + Quoted(HostName(destination)));
    ASSERT_TRUE(GetDiskFreeSpaceExA((mount + "\\").c_str(), &available, &total, &totalFree));
    // One byte more than fits, so the question must come.
    Win->FFoundBytes = static_cast<int64_t>(available.QuadPart) + 1;
    Answers.push_back(IDNO);
    Begin();
    ASSERT_EQ(1u, Boxes.size()) << "one byte more asks";
    EXPECT_EQ("Question", Boxes[0].caption);
    EXPECT_FALSE(Exists(destination));
}

TEST_F(RunBegin, TheOtherOperationsAskNoFreeSpaceQuestion) {
    dir.File("src\\a.txt", "a");
    Prepare(opDelete, {dir / "src"}, dir.Path());
    // A total no disk holds, yet Delete asks nothing.
    Win->FFoundBytes = 1LL << 62;
    Begin();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(Exists(dir / "src"));
}

TEST_F(RunBegin, TheWindowShowsTheRunWhileItIsActive) {
    struct Case {
        TOperation op;
        // A pointer to the animation member, so one table can say which animation each operation
        // shows: Copy and Cut share one, and Delete and Crush share another.
        TAnimate* TQuorCopyPasteWin::*animation;
    } cases[] = {
        {opCopy, &TQuorCopyPasteWin::aniCopy},    {opCut, &TQuorCopyPasteWin::aniCopy},
        {opTrash, &TQuorCopyPasteWin::aniTrash},  {opDelete, &TQuorCopyPasteWin::aniDelete},
        {opCrush, &TQuorCopyPasteWin::aniDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OpName(c.op));
        MakeWindow();
        checked_ = false;
        dir.File("src\\a.txt", "a");
        Prepare(c.op, {dir / "src"}, dir / "out");
        CheckDuringRun([&] {
            TAnimate* animation = Win->*c.animation;
            EXPECT_FALSE(Win->bbBegin->Enabled());
            EXPECT_EQ("Pause", Win->bbPause->Caption());
            EXPECT_EQ(Win->bbBegin->Top(), Win->bbPause->Top());
            for (int i = 0; i <= 2; ++i) EXPECT_FALSE(Win->FSectionPanels[i]->Enabled()) << i;
            // The destination section is usable for Copy and Cut; the others have none to choose.
            EXPECT_EQ(c.op <= opCut, Win->FSectionPanels[3]->Enabled());
            for (int i = 4; i <= 5; ++i) EXPECT_TRUE(Win->FSectionPanels[i]->Enabled()) << i;
            EXPECT_EQ(animation, Win->FCurrentAnimation);
            EXPECT_TRUE(animation->Visible());
            EXPECT_TRUE(animation->Active());
            EXPECT_FALSE(Win->aniSearch->Visible());
            EXPECT_TRUE(Win->aniProgressBar->Visible());
            EXPECT_TRUE(Win->aniProgressBarTimer->Enabled());
        });
        Begin();
        EXPECT_TRUE(checked_);
        EXPECT_TRUE(Idle());
        EXPECT_FALSE((Win->*c.animation)->Visible());
        // The same folders are reused by every case, so both are removed through the host before
        // the next one.
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

TEST_F(RunBegin, PressedDuringTheSearchItStartsTheRunWhenTheSearchHasEnded) {
    // Twenty folders, so the search lasts several pumps.
    for (int i = 0; i < 20; ++i) dir.File("src\\d" + std::to_string(i) + "\\f.txt", "f");
    Choose(opCopy);
    AddSources({dir / "src"});
    Destination(dir / "out");
    // "Begin" is pressed at the first pump of the search.
    auto* press = new TTimer(Win);
    press->SetInterval(1);
    press->SetOnTimer([&](TObject*) {
        // Waits for a pump in which the search can still be stopped, meaning the search is still
        // running.
        if (!Win->StopSearch->Enabled()) return;
        press->SetEnabled(false);
        Begin();
        // Begin pressed during the search only arms ReclickBeginButton, and the run waits.
        EXPECT_TRUE(Win->ReclickBeginButton->Enabled());
        EXPECT_TRUE(Idle()) << "the run waits for the search";
        // The timer looks again while the search unwinds, and starts nothing yet.
        Win->ReclickBeginButtonTimer(Win->ReclickBeginButton);
        EXPECT_TRUE(Win->ReclickBeginButton->Enabled());
    });
    Search();
    ASSERT_FALSE(press->Enabled()) << "the search ended before Begin was pressed";
    // Pressing Begin stopped the search.
    EXPECT_TRUE(Win->FStopSearch);
    EXPECT_EQ("", Log());
    Win->FFoundBytes = 1LL << 62;  // a stopped search has no totals: no free-space question
    // Pumps until the deferred run has written its single report, for at most 10000 ms.
    ASSERT_TRUE(PumpUntil([&] { return Count(Log(), "\r\n**Report**") == 1; }, 10000));
    EXPECT_FALSE(Win->ReclickBeginButton->Enabled());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(20, LastReport().copied);
    // The stopped search gave no totals, so the label counts the run's own files and bytes.
    EXPECT_EQ("Progress (20bytes of 20files scaned )\n", Win->ProgressLabel->Caption());
}

TEST_F(RunBegin, PressedBeforeTheSourcesSearchHasBegunItWaitsForTheSearch) {
    // Until the sources' first search resets the filters, the largest size is the stored form's 0:
    // a run started then would pass no file and report no error.
    for (int i = 0; i < 5; ++i) dir.File("src\\d" + std::to_string(i) + "\\f.txt", "f");
    for (const TOperation op : {opCopy, opDelete}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        Choose(op);
        // Added as the user adds it: the search follows at the timer's tick.
        Win->sourceEdit->SetText(dir / "src");
        Win->sourceButtonAddClick(nullptr);
        ASSERT_EQ(1, Win->sourceList->ItemCount());
        // Delete takes no destination, so it gets an empty text.
        Destination(op == opCopy ? dir / "out" : "");
        ASSERT_TRUE(Win->SearchTimer->Enabled()) << "the search is due";
        Begin();
        EXPECT_TRUE(Idle()) << "the run waits for the search";
        EXPECT_TRUE(Win->ReclickBeginButton->Enabled());
        ASSERT_TRUE(PumpUntil([&] { return Count(Log(), "\r\n**Report**") == 1; }, 20000)) << Log();
        EXPECT_EQ(5, LastReport().copied) << Log();
        EXPECT_EQ(0, LastReport().errors);
        EXPECT_EQ(std::string::npos, Log().find("between 0B and 0B")) << Log();
        // The search ran whole before the run: the run's progress is measured against its totals.
        EXPECT_EQ("Progress (100%)\n", Win->ProgressLabel->Caption());
        for (int i = 0; i < 5; ++i) {
            const std::string name = "\\d" + std::to_string(i) + "\\f.txt";
            // Copy leaves the sources in place; Delete removes them.
            EXPECT_EQ(op == opCopy, Exists(dir / ("src" + name))) << name;
            if (op == opCopy) {
                EXPECT_EQ("f", ReadBytes(dir / ("out\\src" + name))) << name;
            }
        }
    }
}

TEST_F(RunBegin, PauseTogglesTheCaptionTheAnimationAndForgetsRememberedAnswers) {
    Win->FCurrentAnimation = Win->aniDelete;
    Win->aniDelete->SetActive(true);
    FileExistsForm->cbSameSelection->SetChecked(true);
    FolderExistsForm->cbSameSelection->SetChecked(true);
    // The first click pauses: the caption changes, the animation stops, and both remembered
    // answers are forgotten.
    Win->bbPauseClick(Win->bbPause);
    EXPECT_TRUE(Win->FPaused);
    EXPECT_EQ("Go On", Win->bbPause->Caption());
    EXPECT_FALSE(Win->aniDelete->Active());
    EXPECT_FALSE(FileExistsForm->cbSameSelection->Checked());
    EXPECT_FALSE(FolderExistsForm->cbSameSelection->Checked());
    // The second click goes on and starts the animation again; the answers stay forgotten.
    Win->bbPauseClick(Win->bbPause);
    EXPECT_FALSE(Win->FPaused);
    EXPECT_EQ("Pause", Win->bbPause->Caption());
    EXPECT_TRUE(Win->aniDelete->Active());
}

TEST_F(RunBegin, TheCommandLineTimerStartsTheSearchOnce) {
    Win->ParamTimer4->SetEnabled(true);
    Win->SearchTimer->SetEnabled(false);
    // The handler disables its own timer and enables the search timer.
    Win->ParamTimer4Timer(Win->ParamTimer4);
    EXPECT_FALSE(Win->ParamTimer4->Enabled());
    EXPECT_TRUE(Win->SearchTimer->Enabled());
    // The search timer is disabled again before Settle, so the search does not run; the window
    // then shows the destination section.
    Win->SearchTimer->SetEnabled(false);
    Settle();
    EXPECT_EQ(kDestinationSection, Win->ScrollBox2->Tag);
}

}  // namespace
