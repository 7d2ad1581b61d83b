// The filters section: the name test the run applies to every file, the two facts it reads from disk,
// and the handlers that keep the mask text and the extension checks in step, turn a chosen time into
// a bound of the time window and the size texts into the bounds of the size window, let only digits
// be typed into the size texts and step them with the arrow keys, and scroll the section.
#include "Mainfrm.h"

#include "Filetests.h"
#include "Maskmatchfile.h"
#include "Masks.h"
#include "Scanutil.h"

#include <algorithm>

namespace {

// Pixels the filters section moves for one notch of the wheel.
constexpr int kWheelStep = 10;

// Holds a component's Tag at 1 for as long as the object lives.
class TagGuard {
public:
    explicit TagGuard(TComponent* component) : component_(component) { component_->Tag = 1; }
    ~TagGuard() { component_->Tag = 0; }
    TagGuard(const TagGuard&) = delete;
    TagGuard& operator=(const TagGuard&) = delete;

private:
    TComponent* component_;
};

}  // namespace

// ---- Masks and file tests ----

void TQuorCopyPasteWin::ParseMasks() {
    FMasks->Clear();
    for (const std::string& mask : ParseMaskList(cbFName->Text())) FMasks->Add(mask);
}

bool TQuorCopyPasteWin::NamePassesFilter(const std::string& lowerName) {
    bool matched = false;
    for (const std::string& mask : *FMasks) {
        if (MaskMatch(mask, lowerName)) {
            matched = true;
            break;
        }
    }
    if (!matched) return false;
    // An extension that the list does not hold (the search never met it) is not held back.
    std::string ext = ExtOf(lowerName);
    if (ext.empty()) ext = ".";
    if (FDeferProgress) {
        const auto known = FExtChecks.find(ext);
        if (known != FExtChecks.end()) return known->second;
    }
    const int index = ExtList->IndexOfItem(ext);
    const bool passes = index < 0 || ExtList->Checked(index);
    if (FDeferProgress) FExtChecks[ext] = passes;
    return passes;
}

bool TQuorCopyPasteWin::ExtMatchesMasks(const std::string& ext) { return MaskTextCoversExt(cbFName->Text(), ext); }

std::string TQuorCopyPasteWin::RemoveMask(const std::string& text, const std::string& mask) {
    return RemoveMaskFromText(text, mask);
}

TDateTime TQuorCopyPasteWin::GetFileModTime(const std::string& path) { return ::GetFileModTime(path); }

int64_t TQuorCopyPasteWin::GetFileSize64(const std::string& path) { return ::GetFileSize64(path); }

// ---- Mask text and extension checks ----

void TQuorCopyPasteWin::cbFNameExit(TObject*) {
    const std::string text = cbFName->Text();
    const std::string trimmed = Trim(text);
    if (trimmed != text) cbFName->SetText(trimmed);
    for (int i = 0; i < ExtList->ItemCount(); ++i) ExtList->SetChecked(i, ExtMatchesMasks(ExtList->Item(i)));
}

void TQuorCopyPasteWin::cbFNameClick(TObject* Sender) { cbFNameExit(Sender); }

void TQuorCopyPasteWin::cbFNameKeyUp(TObject* Sender, WORD& Key, TShiftState) {
    if (!KeyAppliesMasks(Key)) return;
    // The user is typing: the trim takes the blanks off the ends, and the caret stays after the
    // character it followed.
    DWORD start = 0, end = 0;
    SendMessageA(cbFName->Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string before = cbFName->Text();
    cbFNameExit(Sender);
    const std::string after = cbFName->Text();
    if (after == before) return;
    const DWORD lead = static_cast<DWORD>(before.size() - TrimLeft(before).size());
    const auto keep = [&](DWORD at) {
        return static_cast<WORD>(std::min<DWORD>(at > lead ? at - lead : 0, static_cast<DWORD>(after.size())));
    };
    SendMessageA(cbFName->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(keep(start), keep(end)));
}

void TQuorCopyPasteWin::ExtListClickCheck(TObject*) {
    std::string text = cbFName->Text();
    bool anyUnchecked = false;
    for (int i = 0; i < ExtList->ItemCount(); ++i) {
        const std::string entry = ExtList->Item(i);
        if (!ExtList->Checked(i)) {
            text = RemoveMask(text, "*" + entry);
            anyUnchecked = true;
        } else if (!ExtMatchesMasks(entry)) {
            // Tested against the mask text as it stood before this handler: it is written below.
            text += "/*" + entry;
        }
    }
    cbFName->SetText(RemoveMask(text, "/"));

    // Unchecking "Select All" from here must not uncheck every entry in turn.
    TagGuard guard(cbSelAll);
    if (anyUnchecked) cbSelAll->SetChecked(false);
}

void TQuorCopyPasteWin::cbSelAllClick(TObject*) {
    if (cbSelAll->Tag == 1) return;
    const bool checked = cbSelAll->Checked();
    for (int i = 0; i < ExtList->ItemCount(); ++i) ExtList->SetChecked(i, checked);
    ExtListClickCheck(ExtList);
}

// ---- Time window ----

void TQuorCopyPasteWin::cbTL1Change(TObject*) {
    const std::string text = cbTL1->Text();
    if (text.empty()) return;
    TDateTime value = 0;
    dtp1->SetDateTime(ReadTimeEntry(text, value) ? value : 0);  // 0: no lower bound
}

void TQuorCopyPasteWin::cbTL2Change(TObject*) {
    const std::string text = cbTL2->Text();
    if (text.empty()) return;
    TDateTime value = 0;
    dtp2->SetDateTime(ReadTimeEntry(text, value) ? value : Now() + kFarFutureDays);  // no upper bound
}

// ---- Size window ----

void TQuorCopyPasteWin::EditFSMinChange(TObject*) {
    const int64_t value = SizeTextValue(EditFSMin->Text());
    minEdit3->SetText(SizeBreakdownText(value));
    FMinSize = SizeBound(value, SizeUnitFactor(cbFSMin->Text()));
}

void TQuorCopyPasteWin::EditFSMaxChange(TObject*) {
    const int64_t value = SizeTextValue(EditFSMax->Text());
    maxEdit3->SetText(SizeBreakdownText(value));
    FMaxSize = SizeBound(value, SizeUnitFactor(cbFSMax->Text()));
}

void TQuorCopyPasteWin::EditFSMinKeyPress(TObject*, char& Key) {
    if (!SizeKeyPasses(Key)) Key = 0;
}

void TQuorCopyPasteWin::EditFSMinKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    TEdit* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit) return;
    int64_t value = 0;
    // The key goes on to the edit as well.
    if (StepSizeValue(SizeTextValue(edit->Text()), Key, Shift, value)) edit->SetText(IntToStr(value));
}

// ---- Wheel ----

// The wheel anywhere in the section scrolls the section, and only the section: a list or picker
// under the pointer never takes it as a new choice of a filter.

void TQuorCopyPasteWin::ScrollBox1MouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
    ScrollBox1->SetVertScrollPosition(ScrollBox1->VertScrollPosition() - kWheelStep);
    Handled = true;
}

void TQuorCopyPasteWin::ScrollBox1MouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) {
    ScrollBox1->SetVertScrollPosition(ScrollBox1->VertScrollPosition() + kWheelStep);
    Handled = true;
}
