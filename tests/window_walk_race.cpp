// Another process swaps source files for links to files outside the sources, and back, over and over
// while Cut and Crush run over some thousands of them: nothing outside the sources is touched, every
// file the report counts as done is gone, and no source goes that was not copied as it was.
#include "window_walk_fixture.h"

#include "HostCommand.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace test_support;
using namespace walk_test;

namespace {

// The other process, a host program (only the host makes links here). "make ROOT FOLDERS PER" lays
// out ROOT/src/dNN/fNNNN.txt ("src NAME") and the same names under ROOT/outside ("outside NAME").
// "swap ROOT FOLDERS PER" then trades names of src, one after another, for links to their namesakes
// outside (an atomic exchange with a link made in ROOT/park, where the original waits) and trades them
// back a quarter of the files later, until ROOT/stop appears; it marks its first full round with
// ROOT/cycled and, after putting every original it holds back, its end with ROOT/stopped.
const char kSwapper[] = R"PERL(use strict;
use warnings;
my ($mode, $root, $folders, $per) = @ARGV;
my @names;
for my $d (0 .. $folders - 1) {
    push @names, sprintf("d%02d/f%04d.txt", $d, $d * $per + $_) for 0 .. $per - 1;
}
sub touch { open(my $fh, '>', $_[0]) or die "$_[0]: $!"; close $fh; }
if ($mode eq 'make') {
    for my $top ('src', 'outside', 'park') {
        mkdir "$root/$top";
        mkdir sprintf("%s/%s/d%02d", $root, $top, $_) for 0 .. $folders - 1;
    }
    for my $n (@names) {
        for my $top ('src', 'outside') {
            open(my $fh, '>', "$root/$top/$n") or die "$n: $!";
            print $fh "$top $n";
            close $fh;
        }
    }
    exit 0;
}
# renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) of x86_64 Linux.
sub exchange { my ($a, $b) = @_; return syscall(316, -100, $a, -100, $b, 2) == 0; }
my %out;
sub swap_out {
    my $n = shift;
    my ($s, $p) = ("$root/src/$n", "$root/park/$n");
    return if $out{$n} || !-e $s || -l $s;
    return unless symlink("$root/outside/$n", $p);
    if (exchange($p, $s)) { $out{$n} = 1; } else { unlink $p; }
}
sub swap_back {
    my $n = shift;
    return unless $out{$n};
    my ($s, $p) = ("$root/src/$n", "$root/park/$n");
    if (-l $s) {
        exchange($p, $s) or die "back $n: $!";
        unlink $p;
    } elsif (!-e $s) {
        rename($p, $s) or die "back $n: $!";  # the link went: the original takes its name again
    } else {
        # Not a link of ours: the original stays where it waits, and the name is told.
        my @s = lstat($s); my @p = lstat($p);
        open(my $fh, '>>', "$root/odd") or die; print $fh "$n: $s[1] $p[1]\n"; close $fh;
    }
    delete $out{$n};
}
my $count = @names;
my $lag = int($count / 4) || 1;
my $i = 0;
until (-e "$root/stop") {
    swap_out($names[$i % $count]);
    swap_back($names[($i - $lag) % $count]) if $i >= $lag;
    ++$i;
    touch("$root/cycled") if $i == $count;
}
swap_back($_) for keys %out;
open(my $fh, '>', "$root/stopped") or die; print $fh $i; close $fh;
)PERL";

// The names whose entries differ between two snapshots.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after)
{
    std::vector<std::string> out;
    for (const auto& entry : before) {
        const auto now = after.find(entry.first);
        if (now == after.end()) {
            out.push_back("outside " + entry.first + " is gone");
        } else if (now->second != entry.second) {
            out.push_back("outside " + entry.first + " changed");
        }
    }
    for (const auto& entry : after)
        if (before.find(entry.first) == before.end()) out.push_back("outside " + entry.first + " is new");
    return out;
}

std::string First(const std::vector<std::string>& lines, size_t count)
{
    std::string out;
    for (size_t i = 0; i < lines.size() && i < count; ++i) out += "\n  " + lines[i];
    return out;
}

constexpr int kFolders = 15, kPerFolder = 100;  // 1,500 files in folders of 100

class WalkRace : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        ASSERT_TRUE(WriteBytes(dir / "swap.pl", kSwapper));
        root = HostName(dir.Path());
        ASSERT_FALSE(root.empty());
    }

    std::string Perl(const std::string& mode) const
    {
        return "perl " + Quoted(HostName(dir / "swap.pl")) + " " + mode + " " + Quoted(root) + " " +
               std::to_string(kFolders) + " " + std::to_string(kPerFolder);
    }

    // Every name of the tree, as "dNN\fNNNN.txt".
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        char name[32];
        for (int d = 0; d < kFolders; ++d)
            for (int f = 0; f < kPerFolder; ++f) {
                std::snprintf(name, sizeof name, "d%02d\\f%04d.txt", d, d * kPerFolder + f);
                names.push_back(name);
            }
        return names;
    }

    // What the file is named in its content ("d00/f0000.txt").
    static std::string Slashed(std::string name)
    {
        for (char& c : name)
            if (c == '\\') c = '/';
        return name;
    }

    std::string root;
};

TEST_F(WalkRace, FilesSwappedForLinksWhileCutAndCrushRunLoseNothing)
{
    for (int op : {opCut, opCrush}) {
        SCOPED_TRACE(OpName(op));
        ASSERT_TRUE(RunHost("cd " + Quoted(root) + " && rm -rf src outside park out stop cycled stopped odd && " +
                            Perl("make")));
        ASSERT_TRUE(IsFile(dir / "src\\d14\\f1499.txt"));
        MakeWindow();
        const Snapshot outside = TakeSnapshot(dir / "outside");
        Prepare(op, {dir / "src"}, dir / "out");

        // The swaps are under way before the walk starts and go on until it has ended.
        ASSERT_TRUE(StartHostProgram("/bin/sh", "/bin/sh -c \"" + Perl("swap") + "\""));
        ASSERT_TRUE(WaitUntil([&] { return Exists(dir / "cycled"); }, 30000)) << "the swapping never got going";
        const DWORD started = GetTickCount();
        Begin();
        const DWORD took = GetTickCount() - started;
        ASSERT_TRUE(WriteBytes(dir / "stop", ""));
        ASSERT_TRUE(WaitUntil([&] { return Exists(dir / "stopped"); }, 30000)) << "the swapping never ended";
        EXPECT_TRUE(Idle());
        std::printf("[          ] %s: %lu ms, %s swaps, report copied %lld errors %lld\n", OpName(op),
                    static_cast<unsigned long>(took), ReadBytes(dir / "stopped").c_str(), LastReport().copied,
                    LastReport().errors);

        // Nothing outside the sources was crushed, deleted or changed.
        std::vector<std::string> faults = Differences(outside, TakeSnapshot(dir / "outside"));
        if (Exists(dir / "odd")) faults.push_back("the other process met files it did not make: " + ReadBytes(dir / "odd"));

        const std::string log = WalkLog();
        long long gone = 0, unnamed = 0;
        for (const std::string& name : Names()) {
            const std::string source = dir / "src\\" + name;
            const std::string own = "src " + Slashed(name);
            if (!Exists(source)) {
                ++gone;
                // A source went only once its own content was copied.
                if (op == opCut && ReadBytes(dir / "out\\src\\" + name) != own)
                    faults.push_back(name + " went, its copy reads " + ReadBytes(dir / "out\\src\\" + name));
                continue;
            }
            // Only Crush may have overwritten a file left, and one it has is named in the log.
            const bool named = log.find(source) != std::string::npos;
            if (op == opCut && ReadBytes(source) != own) faults.push_back(name + " was changed");
            if (op == opCrush && !named) faults.push_back(name + " is left without a line");
            // Under Wine a delete through a handle removes the name it was opened by: a link put there
            // in the instant between Cut's last check and the delete goes instead, and the source
            // stays whole without a line.
            if (op == opCut && !named) ++unnamed;
        }
        // Nothing is left under a name of the walk's making but a link that a rename of the walk's
        // took from the other process (it leads outside, and stays as it is).
        for (int d = 0; d < kFolders; ++d) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "src\\d%02d", d);
            for (const std::string& name : NamesIn(dir / folder)) {
                if (name.rfind("f", 0) != 0 && ReadBytes(dir / folder + "\\" + name).rfind("outside ", 0) != 0) {
                    faults.push_back(std::string(folder) + "\\" + name + " is left");
                }
            }
        }
        std::printf("[          ] %lld sources left whole without a line\n", unnamed);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << First(faults, 10);
        // Every file the report counts as crushed is gone (Cut counts the files it copied).
        if (op == opCrush) {
            EXPECT_EQ(gone, LastReport().copied);
        } else {
            EXPECT_LE(gone, LastReport().copied);
        }
        // The race was real: the walk met links where it had found files.
        EXPECT_GT(LastReport().errors, 0);
        EXPECT_GT(gone, 0);
    }
}

}  // namespace
