// Fixture of the run tests: the real main window with a scratch folder of the test's own, the few
// steps a user takes before "Begin" (operation, sources, destination, the search), the conflict
// dialogs answered per dialog, and readers for the log's plan, sentences and report.
#pragma once

#include "window_fixture.h"

#include "Existsform.h"
#include "Folderexists.h"
#include "logic_walk_support.h"
#include "window_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace walk_test {

inline const char* OpName(TOperation op) {
    static const char* const names[kOperationCount] = {"Copy", "Cut", "Move to trash", "Delete", "Crush"};
    return names[OperationCode(op)];
}

// The counters of a report block.
struct Report {
    long long all = -1, copied = -1, errors = -1, size = -1;
    std::string average;
};

// How often `part` occurs in `text`.
inline int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

}  // namespace walk_test

class RunTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        TCustomForm::ShowModalHook = [this](TCustomForm* form) -> TModalResult {
            ModalForms.push_back(form);
            if (form == FolderExistsForm) {
                ++FolderQuestions;
                FolderLabels.push_back(FolderExistsForm->FileLabel->Caption());
                return FolderAnswer ? FolderAnswer() : mrCancel;
            }
            if (form == FileExistsForm) {
                ++FileQuestions;
                return FileAnswer ? FileAnswer() : mrCancel;
            }
            return ModalAnswer;
        };
    }

    void TearDown() override { MainWindowTest::TearDown(); }

    // The operation button, checked as the user checks it.
    void Choose(TOperation op) { Win->OperationButton(op)->SetChecked(true); }

    void AddSources(const std::vector<std::string>& sources) {
        for (const std::string& s : sources) ASSERT_GE(Win->AddSource(s), 0) << s;
    }

    void Destination(const std::string& text) { Win->cbPath->SetText(text); }

    // The search the program runs after the sources change: all filters back to their defaults,
    // then the totals that the run's progress is measured against.
    void Search() { Win->SearchTimerTimer(Win->SearchTimer); }

    // Operation, sources, destination and the search, as before a press of "Begin".
    void Prepare(TOperation op, const std::vector<std::string>& sources, const std::string& destination) {
        Choose(op);
        AddSources(sources);
        Destination(destination);
        Search();
        ASSERT_FALSE(Win->FStopSearch);
    }

    void Begin() { Win->bbBeginClick(Win->bbBegin); }

    std::string Log() const { return Win->Memo1->Caption(); }

    // The last report block of the log.
    walk_test::Report LastReport() const {
        walk_test::Report r;
        const std::string log = Log();
        const size_t at = log.rfind("\r\n**Report**");
        if (at == std::string::npos) return r;
        const std::string block = log.substr(at);
        const auto number = [&](const std::string& key) -> long long {
            const size_t p = block.find(key);
            return p == std::string::npos ? -1 : std::atoll(block.c_str() + p + key.size());
        };
        r.all = number("All Files: ");
        r.copied = number("Copied Files: ");
        r.errors = number("Errors: ");
        r.size = number("Copied Size: ");
        const size_t e = block.find("Everage");
        if (e != std::string::npos) r.average = block.substr(e + 7, block.find("\r\n", e) - e - 7);
        return r;
    }

    // The log between "**Execute**" and the last report: what the walk wrote.
    std::string WalkLog() const {
        const std::string log = Log();
        const size_t from = log.find("\r\n**Execute**");
        const size_t to = log.rfind("\r\n**Report**");
        if (from == std::string::npos || to == std::string::npos || to < from) return std::string();
        return log.substr(from, to - from);
    }

    bool Idle() const { return Win->bbBegin->Enabled() && !Win->bbPause->Visible(); }

    // Steps run one after another from a timer that ticks inside the run (its pumps); a step returns
    // true when it has done its part. The timer belongs to the window there is now.
    void Steps(std::vector<std::function<bool()>> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        auto* timer = new TTimer(Win);
        timer->SetInterval(1);
        timer->SetOnTimer([this](TObject*) {
            if (next_ < steps_.size() && steps_[next_]()) ++next_;
        });
    }
    size_t StepsDone() const { return next_; }

    // Lets a section's fold animation run to its end; the open section's index changes only then.
    void Settle() {
        ASSERT_TRUE(PumpUntil([this] { return !Win->Timer3->Enabled(); }));
    }

    test_support::TempFolder dir{"run test"};

    // Answers of the conflict dialogs (mrCancel, taken as Skip, when unset), and what they were asked.
    std::function<TModalResult()> FolderAnswer, FileAnswer;
    int FolderQuestions = 0, FileQuestions = 0;
    std::vector<std::string> FolderLabels;

private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
};
