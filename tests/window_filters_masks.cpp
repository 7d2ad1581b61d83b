// The mask text and the extension checks kept in step by the filter handlers, and the name test the
// run applies with them.
#include "window_search_fixture.h"

namespace {

// Exercises the window's mask text (cbFName), its extension check list (ExtList) and the "Select
// All" box (cbSelAll), which the handlers keep in step, then the name test the run applies with
// them. List sets the list up as a search leaves it. Toggle flips one box and calls the check
// handler as a user click would. Passes must call ParseMasks first, since NamePassesFilter reads
// FMasks, which ParseMasks fills from the current text. Several tests detach cbSelAll's OnClick
// around SetChecked so that checking the box does not run cbSelAllClick and rewrite the list.
class MaskFilterTest : public SearchTest {
protected:
    // The extension list as a search leaves it, with the given entries and checks.
    void List(const std::vector<std::pair<std::string, bool>>& entries) {
        Win->ExtList->ClearItems();
        for (const auto& e : entries) Win->ExtList->SetChecked(Win->ExtList->AddItem(e.first), e.second);
    }

    int IndexOf(const std::string& entry) const { return Win->ExtList->IndexOfItem(entry); }
    // Unlike Toggle, this does not check that the entry exists, so callers name only entries they
    // listed.
    bool Checked(const std::string& entry) const { return Win->ExtList->Checked(IndexOf(entry)); }

    // The user toggles an entry's box.
    void Toggle(const std::string& entry) {
        const int i = IndexOf(entry);
        // An ASSERT in a void helper returns only from this helper; the test goes on after a
        // failure here.
        ASSERT_GE(i, 0) << entry;
        Win->ExtList->SetChecked(i, !Win->ExtList->Checked(i));
        // The handler runs after the check has changed, so it sees the new state, as after a real
        // click.
        Win->ExtListClickCheck(Win->ExtList);
    }

    bool Passes(const std::string& name) {
        // Without this, NamePassesFilter would test masks parsed from an earlier text.
        Win->ParseMasks();
        // The run lower-cases the name before the test; the case test further down shows an
        // upper-case extension failing without it.
        return Win->NamePassesFilter(AnsiLowerCase(name));
    }

    std::vector<std::string> Masks() const {
        return std::vector<std::string>(Win->FMasks->begin(), Win->FMasks->end());
    }
};

TEST_F(MaskFilterTest, AfterASearchEveryEntryIsCheckedAndTheMaskNeedsADot) {
    Folder("tree");
    File("tree\\readme");
    File("tree\\a.txt");
    Win->sourceList->AddItem(Path("tree"));
    Search();

    EXPECT_TRUE(Win->cbFName->Text() == "*.*" || Win->cbFName->Text() == "*.*/") << Win->cbFName->Text();
    EXPECT_TRUE(Win->cbSelAll->Checked());
    EXPECT_TRUE(Checked("."));
    EXPECT_TRUE(Checked(".txt"));
    EXPECT_FALSE(Passes("readme"));  // *.* needs a dot, although the entry "." is checked
    EXPECT_TRUE(Passes("a.txt"));
    EXPECT_TRUE(Passes("new.xyz"));  // not listed: the extension test lets it through
}

TEST_F(MaskFilterTest, UncheckingAnEntryDropsItsFilesAndClearsSelectAll) {
    List({{".tmp", true}, {".txt", true}, {".", true}});
    // Tag 0 lets the handler act; the Tag test further down shows that a Tag of 1 blocks "Select
    // All".
    Win->cbSelAll->Tag = 0;
    Win->cbFName->SetText("*.*");
    Win->cbSelAll->OnClick = nullptr;  // checking it here must not rewrite the list
    Win->cbSelAll->SetChecked(true);
    Win->cbSelAll->OnClick = [this](TObject* s) { Win->cbSelAllClick(s); };

    Toggle(".tmp");

    EXPECT_EQ("*.*/", Win->cbFName->Text());
    EXPECT_FALSE(Win->cbSelAll->Checked());
    EXPECT_EQ(0, Win->cbSelAll->Tag);
    EXPECT_TRUE(Checked(".txt"));  // unchecking "Select All" from here did not reach the entries
    EXPECT_FALSE(Passes("x.tmp"));
    EXPECT_TRUE(Passes("x.txt"));
}

TEST_F(MaskFilterTest, ChecksAddAndRemoveTheirMasks) {
    List({{".doc", false}, {".txt", true}});
    Win->cbFName->SetText("*.txt");

    Toggle(".doc");
    // A newly checked entry's mask is appended after the existing text, which is rebuilt with
    // trailing slashes.
    EXPECT_EQ("*.txt/*.doc/", Win->cbFName->Text());

    Toggle(".txt");
    EXPECT_EQ("*.doc/", Win->cbFName->Text());
    EXPECT_FALSE(Passes("a.txt"));
    EXPECT_TRUE(Passes("a.doc"));
}

TEST_F(MaskFilterTest, EveryCheckedEntryIsTestedAgainstTheTextAsItStoodBefore) {
    List({{".a", true}, {".b", true}, {".c", false}});
    Win->cbFName->SetText("Name*|*.c");

    // Called with no box changed, the handler still re-checks every entry against the text.
    Win->ExtListClickCheck(Win->ExtList);

    EXPECT_EQ("name*/*.a/*.b/", Win->cbFName->Text());  // *.c removed, every mask lower-cased
}

TEST_F(MaskFilterTest, SelectAllChecksEveryEntryAndAddsTheMasksTheTextLacks) {
    List({{".", false}, {".doc", false}, {".txt", false}});
    Win->cbFName->SetText("*.txt");

    Win->cbSelAll->SetChecked(true);

    for (const char* e : {".", ".doc", ".txt"}) EXPECT_TRUE(Checked(e)) << e;
    // "*.txt" already covers ".txt", so only "*." and "*.doc" are appended, in list order.
    EXPECT_EQ("*.txt/*./*.doc/", Win->cbFName->Text());
    EXPECT_TRUE(Win->cbSelAll->Checked());
}

TEST_F(MaskFilterTest, UncheckingSelectAllEmptiesATextOfExtensionMasksAndAgainChangesNothing) {
    List({{".doc", true}, {".txt", true}});
    Win->cbFName->SetText("*.txt/*.doc");
    Win->cbSelAll->OnClick = nullptr;
    Win->cbSelAll->SetChecked(true);
    Win->cbSelAll->OnClick = [this](TObject* s) { Win->cbSelAllClick(s); };

    Win->cbSelAll->SetChecked(false);
    EXPECT_EQ("", Win->cbFName->Text());
    EXPECT_FALSE(Checked(".doc"));
    EXPECT_FALSE(Checked(".txt"));
    EXPECT_FALSE(Passes("a.txt"));
    EXPECT_FALSE(Passes("readme"));

    // A second call while the box is unchecked finds no extension masks left and leaves the text
    // empty.
    Win->cbSelAllClick(Win->cbSelAll);  // unchecked again
    EXPECT_EQ("", Win->cbFName->Text());
}

TEST_F(MaskFilterTest, SelectAllDoesNothingWhileItsTagIsSet) {
    List({{".doc", false}});
    Win->cbFName->SetText("*.txt");
    Win->cbSelAll->Tag = 1;
    Win->cbSelAll->SetChecked(true);
    EXPECT_FALSE(Checked(".doc"));
    EXPECT_EQ("*.txt", Win->cbFName->Text());
}

TEST_F(MaskFilterTest, AMaskWithoutExtensionKeepsOnlyTheEntryWithout) {
    List({{".", true}, {".txt", true}, {".doc", true}});
    Win->cbFName->SetText("a*");
    Win->cbSelAll->OnClick = nullptr;
    Win->cbSelAll->SetChecked(true);
    int clicks = 0;
    Win->cbSelAll->OnClick = [&](TObject*) { ++clicks; };
    // The key is passed by reference, so it needs a variable; the key table checks that the
    // handler leaves it unchanged.
    WORD enter = VK_RETURN;

    // Enter applies the text: an entry stays checked only if its extension matches a mask. "a*"
    // has no extension, so only "." matches.
    Win->cbFNameKeyUp(Win->cbFName, enter, 0);

    EXPECT_TRUE(Checked("."));
    EXPECT_FALSE(Checked(".txt"));
    EXPECT_FALSE(Checked(".doc"));
    EXPECT_FALSE(Passes("abc.txt"));  // the name matches the mask; its extension is unchecked
    EXPECT_TRUE(Passes("abc"));
    EXPECT_TRUE(Win->cbSelAll->Checked());  // "Select All" is not touched
    EXPECT_EQ(0, clicks);
}

// One key-up: the key code, the shift state sent with it, and whether the text is expected to be
// applied to the list.
struct KeyCase {
    WORD key;
    TShiftState shift;
    bool applies;
};

class MaskKeyTable : public MaskFilterTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(MaskKeyTable, OnlyEnterAndTheSeparatorKeysApplyTheText) {
    List({{".txt", false}, {".doc", true}});
    Win->cbFName->SetText("*.txt");
    WORD key = GetParam().key;

    Win->cbFNameKeyUp(Win->cbFName, key, GetParam().shift);

    // When the key applies the text, "*.txt" checks ".txt" and unchecks ".doc". Otherwise the list
    // is left as it was.
    EXPECT_EQ(GetParam().applies, Checked(".txt"));
    EXPECT_EQ(!GetParam().applies, Checked(".doc"));
    EXPECT_EQ(GetParam().key, key);
}

// Shift, Ctrl and Alt are added to some of the applying keys to show that the shift state does not
// block them. Letters, space, backspace and the numeric-pad decimal key leave the list alone.
INSTANTIATE_TEST_SUITE_P(Keys, MaskKeyTable,
                         testing::Values(KeyCase{13, 0, true}, KeyCase{186, ssShift, true}, KeyCase{188, 0, true},
                                         KeyCase{190, ssCtrl, true}, KeyCase{191, 0, true},
                                         KeyCase{220, ssShift | ssAlt, true}, KeyCase{'A', 0, false},
                                         KeyCase{VK_SPACE, 0, false}, KeyCase{VK_BACK, 0, false},
                                         KeyCase{189, 0, false}, KeyCase{VK_DECIMAL, 0, false}));

TEST_F(MaskFilterTest, TypingTheDotAppliesTheUnfinishedMask) {
    List({{".txt", false}, {".", false}});
    Win->cbFName->SetText("*.");
    WORD dot = VK_OEM_PERIOD;
    Win->cbFNameKeyUp(Win->cbFName, dot, 0);
    // The mask "*." has the extension ".", which covers only the entry ".".
    EXPECT_TRUE(Checked("."));
    EXPECT_FALSE(Checked(".txt"));
}

TEST_F(MaskFilterTest, LeavingTheFieldTrimsTheTextAndKeepsInnerBlanks) {
    List({{".txt", false}, {".doc", false}});
    Win->cbFName->SetText("  *.txt /*.doc \t");

    // Leaving the field trims only the ends of the text.
    Win->cbFNameExit(Win->cbFName);

    EXPECT_EQ("*.txt /*.doc", Win->cbFName->Text());
    EXPECT_FALSE(Checked(".txt"));  // the blank belongs to the first mask: its extension is ".txt "
    EXPECT_TRUE(Checked(".doc"));
    Win->ParseMasks();
    // The inner blank stays part of the first mask, so "*.txt " cannot match the entry ".txt".
    EXPECT_EQ((std::vector<std::string>{"*.txt ", "*.doc"}), Masks());
}

TEST_F(MaskFilterTest, ChoosingAHistoryEntryAppliesItAtOnce) {
    List({{".txt", false}, {".doc", true}});
    Win->cbFName->AddItem("*.TXT");
    Win->cbFName->SetText("*.TXT");  // as the drop-down leaves the text on a choice

    // The field's click handler applies the chosen text to the list at once; no key is needed.
    Win->cbFName->OnClick(Win->cbFName);

    EXPECT_TRUE(Checked(".txt"));
    EXPECT_FALSE(Checked(".doc"));
}

TEST_F(MaskFilterTest, ParseMasksKeepsEachLowerCasedMaskOnce) {
    // Both "|" and "/" separate masks. Empty pieces are dropped, masks are lower-cased, and a
    // repeat keeps only its first place.
    Win->cbFName->SetText("*.TXT|*.doc//*.txt");
    Win->ParseMasks();
    EXPECT_EQ((std::vector<std::string>{"*.txt", "*.doc"}), Masks());

    Win->cbFName->SetText("a/b/a/c");
    Win->ParseMasks();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Masks());

    Win->cbFName->SetText("");
    Win->ParseMasks();
    EXPECT_TRUE(Masks().empty());
    // With no masks, no name passes.
    EXPECT_FALSE(Win->NamePassesFilter("a.txt"));
}

TEST_F(MaskFilterTest, ExtensionTestsReadTheCurrentMaskText) {
    struct Case {
        const char* text;
        std::vector<std::string> covered;
    };
    const std::vector<std::string> all = {".", ".txt", ".tat", ".doc", ".t"};
    // "*" has no extension, so it covers "."; "?" matches exactly one character; an empty text
    // covers nothing; "*.*" covers every entry.
    for (const Case& c : {Case{"*.txt/*", {".", ".txt"}}, Case{"*.t?t", {".txt", ".tat"}}, Case{"", {}},
                          Case{"*.*", {".", ".txt", ".tat", ".doc", ".t"}}}) {
        // ExtMatchesMasks reads the field's text directly, so no ParseMasks call is needed here.
        Win->cbFName->SetText(c.text);
        std::vector<std::string> covered;
        for (const std::string& ext : all)
            if (Win->ExtMatchesMasks(ext)) covered.push_back(ext);
        EXPECT_EQ(c.covered, covered) << c.text;
    }
    // RemoveMask compares without regard to case, drops empty pieces and ends each kept mask with
    // "/".
    EXPECT_EQ("*.*/*.doc/", Win->RemoveMask("*.*/*.TXT//*.doc", "*.txt"));
    // Nothing matches "/", yet the kept mask still gets its trailing slash; an empty text stays
    // empty.
    EXPECT_EQ("*.*/", Win->RemoveMask("*.*", "/"));
    EXPECT_EQ("", Win->RemoveMask("", "/"));
}

TEST_F(MaskFilterTest, TheExtensionIsLookedUpWithoutRegardToCase) {
    List({{".txt", false}, {".doc", true}});
    Win->cbFName->SetText("*");
    // The mask "*" admits every name, so the result depends only on the extension's check box.
    EXPECT_FALSE(Passes("NOTE.TXT"));
    EXPECT_FALSE(Win->NamePassesFilter("note.TXT"));  // the caller lower-cases; the list look-up ignores case
    EXPECT_TRUE(Passes("a.doc"));
    EXPECT_TRUE(Passes("noext"));  // "." is not listed here
}

TEST_F(MaskFilterTest, FileTestsOfTheWindowReadTheDisk) {
    const std::string file = File("t.bin", 7, search_test::LocalTimeToFileTime(2016, 3, 4, 10, 15, 31));
    EXPECT_EQ(7, Win->GetFileSize64(file));
    EXPECT_EQ(-1, Win->GetFileSize64(Path("missing")));
    // A file written at 10:15:31 is read back as 10:15:30.
    EXPECT_EQ(search_test::EntryText(2016, 3, 4, 10, 15, 30), TimeEntryText(Win->GetFileModTime(file)));
    const TDateTime before = Now();
    // For a missing file, the current time comes back; both bounds allow one second either side.
    const TDateTime missing = Win->GetFileModTime(Path("missing"));
    EXPECT_GE(missing, before - 1.0 / SecsPerDay);
    EXPECT_LE(missing, Now() + 1.0 / SecsPerDay);
}

}  // namespace
