// Fixture of the one-file operation tests: the real main window (MainWindowTest), a fresh folder of
// files for each test, the run state of a run that has just started, and the file-exists dialog
// answered by the test.
#pragma once

#include "window_fixture.h"

#include "Existsform.h"
#include "Folderexists.h"
#include "Stampname.h"
#include "TestFiles.h"
#include "window_operations.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace onefile_test {

// A sentence of the log that gives the reason of a failure.
inline std::string Sentence(const std::string& text, const std::string& rest) { return "\r\nBecause " + text + rest; }

// What the file-exists dialog showed when it was asked.
struct AskedFileQuestion {
    std::string fileLabel;
    std::string compInfo;
    std::string progressLabel;  // the main window's line above the file bar at that moment
};

// The run's counters as one value, for one comparison with a readable failure.
struct Counters {
    int64_t done, errors, copied;
    bool operator==(const Counters& o) const { return done == o.done && errors == o.errors && copied == o.copied; }
};

inline std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{done " << c.done << ", errors " << c.errors << ", copied " << c.copied << "}";
}

class OneFileTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(FileExistsForm, nullptr);
        ASSERT_NE(FolderExistsForm, nullptr);
        CrushWriteHook = nullptr;
        // A run that has just started.
        Win->FAbort = false;
        Win->FPaused = false;
        Win->FDoneFiles = 0;
        Win->FErrorFiles = 0;
        Win->FCopiedBytes = 0;
        Win->FStartTick = timeGetTime();
        Win->FDestPath = Dir.Path();
        Win->Memo1->Clear();
    }
    void TearDown() override {
        CrushWriteHook = nullptr;
        MainWindowTest::TearDown();
    }

    // The file-exists dialog answers `code`; what it was shown is kept in Asked.
    void AnswerFileDialog(int code) {
        TCustomForm::ShowModalHook = [this, code](TCustomForm* form) {
            EXPECT_EQ(form, FileExistsForm);
            Asked.push_back({FileExistsForm->FileLabel->Caption(), FileExistsForm->CompInfoLabel->Caption(),
                             Win->FileProgressLabel->Caption()});
            return code;
        };
    }

    std::string Log() const { return Win->Memo1->Caption(); }
    // The text of the log after `entry` was added to an empty log as one line.
    static std::string LoggedAlone(const std::string& entry) { return entry + "\r\n"; }

    Counters Count() const { return {Win->FDoneFiles, Win->FErrorFiles, Win->FCopiedBytes}; }

    test_support::TempFolder Dir{"onefile"};
    std::vector<AskedFileQuestion> Asked;
};

}  // namespace onefile_test
