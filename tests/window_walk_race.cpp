// Another process swaps source files for links to files outside the sources, and back, over and over
// while Cut and Crush run over a thousand of them: nothing outside the sources is touched, every file
// the report counts as crushed is gone, and no source goes that was not copied as it was.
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
// back a quarter of the files later, until ROOT/stop appears (or ROOT/park goes); it marks its first
// full round with ROOT/cycled and, after putting every original it holds back, its end with
// ROOT/stopped (a name it met in an unforeseen state goes to ROOT/odd). "check ROOT FOLDERS PER"
// then writes what became of every name to ROOT/checked.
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
sub slurp { open(my $fh, '<', $_[0]) or return undef; local $/; my $c = <$fh>; close $fh; return $c; }
if ($mode eq 'check') {
    # A line a name: "NAME STATE COPY", STATE "gone", "own" or "changed" for the source and COPY "own",
    # "other" or "none" for its copy in ROOT/out/src; a line "outside NAME" for each outside file gone
    # or changed, and "left NAME" for each name in the source folders that is neither a source nor a
    # link to outside.
    open(my $report, '>', "$root/checked.tmp") or die;
    for my $n (@names) {
        my $src = slurp("$root/src/$n");
        my $copy = slurp("$root/out/src/$n");
        my $state = !defined $src ? 'gone' : $src eq "src $n" ? 'own' : 'changed';
        my $copied = !defined $copy ? 'none' : $copy eq "src $n" ? 'own' : 'other';
        print $report "$n $state $copied\n";
        my $outside = slurp("$root/outside/$n");
        print $report "outside $n\n" unless defined $outside && $outside eq "outside $n";
    }
    for my $d (0 .. $folders - 1) {
        my $folder = sprintf("%s/src/d%02d", $root, $d);
        opendir(my $dh, $folder) or next;
        for my $e (readdir $dh) {
            next if $e eq '.' || $e eq '..' || $e =~ /^f\d{4}\.txt$/;
            my $target = readlink("$folder/$e");
            print $report "left $e\n" unless defined $target && index($target, "$root/outside/") == 0;
        }
        closedir $dh;
    }
    close $report;
    rename("$root/checked.tmp", "$root/checked") or die;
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
        open(my $fh, '>>', "$root/odd") or die; print $fh "$n\n"; close $fh;
    }
    delete $out{$n};
}
my $count = @names;
my $lag = int($count / 4) || 1;
my $i = 0;
# A test that stops early leaves no swapping behind: the end comes with the folder, or in two minutes.
my $until = time + 120;
until (-e "$root/stop" || !-d "$root/park" || time > $until) {
    swap_out($names[$i % $count]);
    swap_back($names[($i - $lag) % $count]) if $i >= $lag;
    ++$i;
    touch("$root/cycled") if $i == $count;
}
swap_back($_) for keys %out;
open(my $fh, '>', "$root/stopped") or die; print $fh $i; close $fh;
)PERL";

constexpr int kFolders = 10, kPerFolder = 100;  // 1,000 files in folders of 100

std::string First(const std::vector<std::string>& lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < lines.size() && i < count; ++i) out += "\n  " + lines[i];
    return out;
}

class WalkRace : public RunTest, public testing::WithParamInterface<TOperation> {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(WriteBytes(dir / "swap.pl", kSwapper));
        root = HostName(dir.Path());
        ASSERT_FALSE(root.empty());
    }

    std::string Perl(const std::string& mode) const {
        return "perl " + Quoted(HostName(dir / "swap.pl")) + " " + mode + " " + Quoted(root) + " " +
               std::to_string(kFolders) + " " + std::to_string(kPerFolder);
    }

    std::string root;
};

TEST_P(WalkRace, FilesSwappedForLinksMeanwhileLoseNothing) {
    const TOperation op = GetParam();
    ASSERT_TRUE(RunHost(Perl("make")));
    ASSERT_TRUE(IsFile(dir / "src\\d09\\f0999.txt"));
    Prepare(op, {dir / "src"}, dir / "out");

    // The swaps are under way before the walk starts and go on until it has ended.
    struct Stop {
        std::string file;
        ~Stop() { WriteBytes(file, ""); }
    } stop{dir / "stop"};
    ASSERT_TRUE(StartHostProgram("/bin/sh", "/bin/sh -c \"" + Perl("swap") + "\""));
    ASSERT_TRUE(WaitUntil([&] { return Exists(dir / "cycled"); }, 30000)) << "the swapping never got going";
    const DWORD started = GetTickCount();
    Begin();
    const DWORD took = GetTickCount() - started;
    ASSERT_TRUE(WriteBytes(stop.file, ""));
    ASSERT_TRUE(WaitUntil([&] { return Exists(dir / "stopped"); }, 30000)) << "the swapping never ended";
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Exists(dir / "odd")) << ReadBytes(dir / "odd");
    const Report report = LastReport();
    std::printf("[          ] %s: %lu ms, %s swaps, report copied %lld errors %lld\n", OpName(op),
                static_cast<unsigned long>(took), ReadBytes(dir / "stopped").c_str(), report.copied, report.errors);

    ASSERT_TRUE(RunHost(Perl("check")));
    const std::string checked = ReadBytes(dir / "checked");
    ASSERT_NE("<missing>", checked);
    const std::string log = WalkLog();
    std::vector<std::string> faults;
    long long gone = 0, unnamed = 0;
    size_t at = 0;
    for (size_t end; (end = checked.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = checked.substr(at, end - at);
        // Nothing outside the sources was crushed, deleted or changed, and nothing of the walk's
        // making is left in the source folders (but a link that a rename of the walk's took from the
        // other process: it leads outside, and stays as it is).
        if (line.rfind("outside ", 0) == 0 || line.rfind("left ", 0) == 0) {
            faults.push_back(line);
            continue;
        }
        const size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        const std::string state = line.substr(space + 1);
        for (char& c : name) {
            if (c == '/') c = '\\';
        }
        const bool named = log.find(dir / "src\\" + name) != std::string::npos;
        if (state.rfind("gone", 0) == 0) {
            ++gone;
            // A source went only once its own content was copied.
            if (op == opCut && state != "gone own") faults.push_back(name + " went, and its copy is not its own");
        } else if (op == opCut) {
            if (state.rfind("own", 0) != 0) faults.push_back(name + " was changed");
            // Under Wine a delete through a handle removes the name the handle was opened by: a link
            // put there in the instant between Cut's last check and the delete goes instead, and the
            // source stays whole without a line.
            if (!named) ++unnamed;
        } else if (!named) {
            // A file Crush leaves, whole or not, is named in the log.
            faults.push_back(name + " is left without a line");
        }
    }
    std::printf("[          ] %lld sources gone, %lld left whole without a line\n", gone, unnamed);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << First(faults, 10);
    // Every file the report counts as crushed is gone (Cut counts the files it copied).
    if (op == opCrush) {
        EXPECT_EQ(gone, report.copied);
    } else {
        EXPECT_LE(gone, report.copied);
    }
    // The race was real: the walk met links where it had found files, and took files all the same.
    EXPECT_GT(report.errors, 0);
    EXPECT_GT(gone, 0);
}

INSTANTIATE_TEST_SUITE_P(CutAndCrush, WalkRace, testing::Values(opCut, opCrush),
                         [](const testing::TestParamInfo<TOperation>& info) {
                             return std::string(info.param == opCut ? "Cut" : "Crush");
                         });

}  // namespace
