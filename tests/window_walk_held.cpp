// A run over files that stand in its way: held open by another program (with no sharing, shared for
// reading, shared for everything, deletion included) or marked read-only, hidden and system. Whatever
// each operation manages, the report and the disk agree: a file still there is logged and counted as
// failed and keeps its bytes and attributes; a file counted as done is gone (and, for Cut, its copy
// is whole at the destination). The holder is a handle of this process: the system applies its
// sharing rules to every opener alike.
#include "window_walk_fixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

struct Obstacle {
    const char* name;
    bool held;
    DWORD share;       // of the holder
    DWORD attributes;  // of the file
};

const Obstacle kObstacles[] = {
    {"held without sharing", true, 0, FILE_ATTRIBUTE_ARCHIVE},
    {"held shared for reading", true, FILE_SHARE_READ, FILE_ATTRIBUTE_ARCHIVE},
    {"held shared for everything", true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
     FILE_ATTRIBUTE_ARCHIVE},
    {"read-only held without sharing", true, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
    {"read-only", false, 0, FILE_ATTRIBUTE_READONLY},
    {"hidden", false, 0, FILE_ATTRIBUTE_HIDDEN},
    {"system", false, 0, FILE_ATTRIBUTE_SYSTEM},
    {"read-only hidden and system", false, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
};

class HeldFiles : public RunTest {};

TEST_F(HeldFiles, TheReportAndTheDiskAgreeOnEveryFile) {
    for (TOperation op : {opCut, opTrash, opDelete, opCrush}) {
        SCOPED_TRACE(OpName(op));
        MakeWindow();
        // One file for each obstacle, all in one run.
        std::vector<std::string> files;
        std::vector<DWORD> attributes;
        std::vector<std::unique_ptr<HeldOpen>> holders;
        for (const Obstacle& o : kObstacles) {
            files.push_back(dir.File("src\\" + std::string(o.name) + ".txt", std::string("bytes of ") + o.name));
            ASSERT_TRUE(SetFileAttributesA(files.back().c_str(), o.attributes));
            attributes.push_back(GetFileAttributesA(files.back().c_str()));
            if (o.held) holders.emplace_back(new HeldOpen(files.back(), GENERIC_READ, o.share));
        }
        Prepare(op, {dir / "src"}, dir / "out");
        // The shell asks before it deletes for good what the recycle bin cannot take: the user says No.
        Steps({[] {
            if (HWND question = FindWindowA(nullptr, "Confirm file deletion"))
                PostMessageA(question, WM_COMMAND, IDNO, 0);
            return false;
        }});
        Begin();

        const Report report = LastReport();
        long long stayed = 0, done = 0;
        std::vector<bool> stays;
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(kObstacles[i].name);
            stays.push_back(Exists(files[i]));
            // Attributes do not stand in the way; a holder does, but for the recycle bin's own rules.
            if (!kObstacles[i].held) {
                EXPECT_FALSE(stays.back());
            } else if (op != opTrash) {
                EXPECT_TRUE(stays.back());
            }
            const std::string copy = dir / ("out\\src\\" + std::string(kObstacles[i].name) + ".txt");
            if (stays.back()) {
                ++stayed;
                EXPECT_EQ(attributes[i], GetFileAttributesA(files[i].c_str())) << "a file that stays is as it was";
                EXPECT_NE(std::string::npos, WalkLog().find(files[i])) << WalkLog();
                if (op == opCut && Exists(copy)) ++done;  // copied, its source not deleted
            } else {
                ++done;
                EXPECT_EQ(std::string::npos, WalkLog().find(files[i])) << WalkLog();
                if (op == opCut) {
                    EXPECT_EQ(std::string("bytes of ") + kObstacles[i].name, ReadBytes(copy));
                }
            }
        }
        EXPECT_EQ(done, report.copied) << WalkLog();
        EXPECT_EQ(stayed, report.errors) << WalkLog();

        holders.clear();
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(kObstacles[i].name);
            // What the report counted as failed is still there, whole, once its holder lets go.
            if (stays[i]) {
                EXPECT_EQ(std::string("bytes of ") + kObstacles[i].name, ReadBytes(files[i]));
            }
        }
        RunHost("rm -rf " + Quoted(HostName(dir / "src")) + " " + Quoted(HostName(dir / "out")));
    }
}

}  // namespace
