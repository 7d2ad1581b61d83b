// What a run destroys once a copy is complete (Cut's source, the old file an Overwrite or an Update
// replaces) goes only once the copy is on the disk: through the real main window, a copy that cannot
// be written through to the disk is a failed copy, logged and counted as one, with the source and the
// old file left as they were and nothing of the copy beside them; a plain Copy to new names is not
// flushed at all.
#include "window_walk_fixture.h"

#include "Copyroutine.h"
#include "Stampname.h"

#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

constexpr int kSmallFiles = 12;             // copied in flight when there are workers
constexpr size_t kLarge = 2 * 1024 * 1024;  // copied on the window's thread, with its progress

struct DurableCase {
    const char* name;
    TOperation op;
    int workers;
    int answer;    // to the file question; 0: the destination holds no file yet
    bool flushed;  // the run's copies are flushed (and so fail here)
};

void PrintTo(const DurableCase& c, std::ostream* os) { *os << c.name; }

class Durable : public RunTest, public testing::WithParamInterface<DurableCase> {
protected:
    void TearDown() override {
        SetCopyFlushFailure(0);
        SetCopyWorkersForRuns(-1);
        RunTest::TearDown();
    }

    // The sources' names, small ones first and the large one last.
    std::vector<std::string> Lay() {
        std::vector<std::string> names;
        for (int i = 0; i < kSmallFiles; ++i) {
            names.push_back("f" + std::to_string(i) + ".bin");
            dir.File("src\\" + names.back(), PseudoRandomBytes(2000 + static_cast<size_t>(i), 10 + i));
        }
        names.push_back("large.bin");
        dir.File("src\\large.bin", PseudoRandomBytes(kLarge, 3));
        if (GetParam().answer != 0) {
            // Older copies at the destination: Overwrite and Update both replace them.
            for (const std::string& name : names) {
                const std::string old = dir.File("out\\src\\" + name, "the old " + name);
                EXPECT_TRUE(SetLocalWriteTime(old, LocalTime(2001, 1, 1, 0, 0, 0)));
                EXPECT_TRUE(SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
            }
        }
        return names;
    }
};

TEST_P(Durable, WhatACopyReplacesOrLetsGoStaysUntilTheCopyIsOnTheDisk) {
    const DurableCase& c = GetParam();
    SetCopyWorkersForRuns(c.workers);
    MakeWindow();
    const std::vector<std::string> names = Lay();
    const Snapshot sources = TakeSnapshot(dir / "src");
    const Snapshot destination = TakeSnapshot(dir / "out\\src");  // the old files, or none
    FolderAnswer = [] { return TModalResult(AnswerUpdate); };     // into the existing folder
    FileAnswer = [&] { return TModalResult(c.answer); };
    SetCopyFlushFailure(ERROR_WRITE_FAULT);

    Prepare(c.op, {dir / "src"}, dir / "out");
    Begin();

    const Report report = LastReport();
    const int files = static_cast<int>(names.size());
    EXPECT_EQ(report.all, files);
    EXPECT_EQ(FileQuestions, c.answer != 0 ? files : 0);
    if (!c.flushed) {
        EXPECT_EQ(report.copied, files);
        EXPECT_EQ(report.errors, 0) << WalkLog();
        EXPECT_EQ(TakeSnapshot(dir / "out\\src"), sources);
        return;
    }
    EXPECT_EQ(report.copied, 0);
    EXPECT_EQ(report.errors, files) << WalkLog();
    EXPECT_EQ(report.size, 0);
    const std::string log = WalkLog();
    EXPECT_EQ(Count(log, " Failed to copy file from "), files) << log;
    for (const std::string& name : names) {
        const std::string sentence = "\r\nBecause " + LastErrorText(ERROR_WRITE_FAULT) + " Failed to copy file from " +
                                     dir / ("src\\" + name) + " to " + dir / ("out\\src\\" + name);
        EXPECT_NE(log.find(sentence), std::string::npos) << name << " in\n" << log;
    }
    EXPECT_EQ(Count(log, " is copied but"), 0) << log;
    EXPECT_EQ(TakeSnapshot(dir / "src"), sources) << "every source stays as it was";
    EXPECT_EQ(TakeSnapshot(dir / "out\\src"), destination) << "the old files stay, and nothing is left beside them";
    if (c.answer != 0) {
        for (const std::string& name : names)
            EXPECT_EQ(GetFileAttributesA((dir / ("out\\src\\" + name)).c_str()),
                      DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE))
                << name << " keeps its attributes";
    }
}

INSTANTIATE_TEST_SUITE_P(EachRun, Durable,
                         testing::Values(DurableCase{"cut_in_flight", opCut, 3, 0, true},
                                         DurableCase{"cut_on_the_windows_thread", opCut, 1, 0, true},
                                         DurableCase{"cut_over_older_copies", opCut, 3, AnswerOverwrite, true},
                                         DurableCase{"overwrite", opCopy, 3, AnswerOverwrite, true},
                                         DurableCase{"update", opCopy, 1, AnswerUpdate, true},
                                         DurableCase{"copy_to_new_names", opCopy, 3, 0, false}),
                         [](const testing::TestParamInfo<DurableCase>& info) { return std::string(info.param.name); });

}  // namespace
