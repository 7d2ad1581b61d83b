// Standard controls: label, button, edit, memo, combo box, check box, radio button, list box, check list.
// Their code: StdCtrls.cpp the label and the buttons (push button, check box, radio button),
// StdCtrls_edits.cpp the edit and the memo, StdCtrls_lists.cpp the items the list box and the combo box
// share (TItemsControl), the list box and the check list, StdCtrls_combo.cpp the combo box.
#pragma once

#include "Controls.h"
#include "Forms.h"

#include <functional>
#include <string>
#include <vector>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A text painted by the program: auto-sized, word-wrapped, aligned, transparent (the parent's colour
// shows through), greyed when disabled. Clicks and mouse moves reach its events.
class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* AOwner);
    void SetCaption(const std::string& v) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    // An '&' marks the next character as the accelerator (underlined); "&&" shows one '&'.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);

    // The size the text needs with the current font: one line per line break (a final line break
    // counts as a line of its own), wrapped at `width` when WordWrap is on.
    TPoint TextExtent(int width) const;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;
    bool EraseBackground(HDC dc) override;
    void FontChanged() override;
    void Resize() override;

private:
    void AdjustSize();
    UINT DrawFlags() const;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    bool adjusting_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
};

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    TModalResult ModalResult = mrNone;  // a click sets the form's modal result
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel = false;  // Escape clicks it
    void Click() override;
    // Enter clicks the focused button, or the default button when no button has the focus; Escape
    // clicks the cancel button.
    bool HandleDialogKey(WORD key) override;

protected:
    void CreateParams(TCreateParams& params) override;
    bool CNCommand(WORD code) override;

private:
    bool default_ = false;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    // Setting the text from code runs OnChange when the text changes, and not otherwise.
    void SetCaption(const std::string& v) override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    void SelectAll();
    bool BorderNone = false;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    bool settingText_ = false;  // the window's own change notice for a text set from code is ignored
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    // The lines of the memo, as its line breaks (CR LF) divide the text; a final line break ends the
    // last line and starts no new one. Wrapping on the screen does not count.
    int LineCount() const;
    std::string Line(int index) const;
    // Adding a line appends it at the end and scrolls it into view: "line" CR LF after a text that
    // is empty or ends with a line break, otherwise CR LF "line".
    void AddLine(const std::string& line);
    void Clear();
    // Appends text as it stands (it may start with a line break).
    void AppendText(const std::string& text);
    // Reads of the text see every line added; the window shows them within a tenth of a second.
    std::string Caption() const override;
    // Setting the text from code runs OnChange when the text changes, and not otherwise.
    void SetCaption(const std::string& v) override;
    TScrollStyle ScrollBars = ssNone;
    bool ReadOnly = false;
    bool WordWrap = true;
    TNotifyEvent OnChange;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;

private:
    void EndOfText(int& length, int& lastLineLength) const;
    void Append(const std::string& text);
    // Puts the added text that waits into the window.
    void FlushAppends() const;
    mutable bool settingText_ = false;
    mutable std::string pendingAppend_;  // added, not yet in the window
};

// The window messages by which a list box or a combo box keeps its items.
struct TItemMessages {
    UINT Count, TextLength, Text, Add, Insert, Delete, Reset, FindExact;
};

// What the list box and the combo box share: a list of text items, the window's own while there is a
// window, and kept by the control while there is none (where a sorted window would put them).
class TItemsControl : public TWinControl {
public:
    bool Sorted() const { return sorted_; }

    int ItemCount() const;
    std::string Item(int index) const;
    int AddItem(const std::string& s);  // returns the index (sorted place when Sorted)
    void InsertItem(int index, const std::string& s);
    void DeleteItem(int index);
    virtual void ClearItems();
    // The first item whose whole text equals s, letter case ignored (the system's exact-string
    // search); -1 when there is none.
    int IndexOfItem(const std::string& s) const;
    std::vector<std::string> Items() const;

protected:
    TItemsControl(TComponent* AOwner, const TItemMessages& messages);

    // Before the window goes: its items become the kept ones (with no values and no selection).
    void KeepWindowItems();
    // Once the new window has them: the kept items are no more.
    void ForgetKeptItems();
    // Sorts the kept items, each with its value and selection; the focus stays with its item.
    void SortKeptItems();
    // The first kept item of the text s (as IndexOfItem), or -1.
    int FindKeptItem(const std::string& s) const;
    // Makes the window anew in its place among its siblings (the items pass through the kept ones); `restore`,
    // when given, runs on the new window before it takes the focus back (when it was `focused`).
    void RecreateWindow(bool focused, const std::function<void()>& restore);

    bool sorted_ = false;
    // While there is no window: the items, beside them each one's value and selection, and the focus.
    std::vector<std::string> pending_;
    std::vector<LPARAM> pendingData_;
    std::vector<char> pendingSel_;
    int pendingIndex_ = -1;

private:
    int PendingInsert(int index, const std::string& s);
    const TItemMessages messages_;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

using TDrawItemEvent = std::function<void(TObject* Control, int Index, const TRect& Rect, UINT State, HDC Dc)>;

class TComboBox : public TItemsControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle v);
    void SetSorted(bool v);
    int ItemHeight = 13;
    int DropDownCount = 8;

    void ClearItems() override;  // the text of an editable combo box stays
    void SetItems(const std::vector<std::string>& items);

    int ItemIndex() const;
    // Selecting an item from code does not run OnChange (as in the class library).
    void SetItemIndex(int v);
    // Text: the edit text (editable styles) or the selected item's text.
    std::string Caption() const override;
    // Setting the text from code runs OnChange when the text changes, and not otherwise. The list-only
    // styles select the item of that text (none for the empty text); a text that is no item changes
    // nothing there.
    void SetCaption(const std::string& v) override;

    // The user's edits run OnChange; choosing an item runs OnClick, then OnSelect when it is set and
    // OnChange otherwise, with the text already that of the chosen item.
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TDrawItemEvent OnDrawItem;  // optional for csOwnerDrawFixed; the default drawing draws the text

    void DefaultHandler(TMessage& Message) override;
    // Height is the closed box's; the list opens to DropDownCount items below it.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;
    bool CNDrawItem(DRAWITEMSTRUCT* dis) override;
    bool CNMeasureItem(MEASUREITEMSTRUCT* mis) override;
    void Dispatch(TMessage& Message) override;

private:
    friend LRESULT CALLBACK ComboEditWindowProc(HWND, UINT, WPARAM, LPARAM);
    bool Editable() const { return style_ == csDropDown || style_ == csSimple; }
    bool OwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    void Change();
    void SaveItems();
    void Recreate();
    void SetEditText(const std::string& v);
    void ApplyDropDownHeight();
    LRESULT EditMessage(UINT msg, WPARAM wp, LPARAM lp);

    TComboBoxStyle style_ = csDropDown;
    std::string lastText_;
    bool settingText_ = false;
    bool applyingDropDown_ = false;
    HWND editWnd_ = nullptr;      // the edit inside an editable combo box
    WNDPROC editProc_ = nullptr;  // its own procedure
    TMessage* routed_ = nullptr;  // a key message of the edit on its way through the combo box
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return state_ == cbChecked; }
    // Setting the state from code runs OnClick when the state changes, and not otherwise.
    void SetChecked(bool v);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState v);
    TAlignment Alignment = taRightJustify;  // the text's side

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;

private:
    TCheckBoxState state_ = cbUnchecked;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return checked_; }
    // Checking from code runs OnClick when the state changes and unchecks the siblings with the same parent.
    void SetChecked(bool v);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;

private:
    bool checked_ = false;
};

class TListBox : public TItemsControl {
public:
    explicit TListBox(TComponent* AOwner);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect = true;
    void SetSorted(bool v);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    int Columns() const { return columns_; }
    void SetColumns(int v);
    bool BorderNone = false;

    void SetItem(int index, const std::string& s);

    // The focused entry (-1 when none). With multiple selection it is the caret, which need not be
    // selected; setting it moves the caret only.
    int ItemIndex() const;
    void SetItemIndex(int v);
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    void ClearSelection();
    int TopIndex() const;
    void SetTopIndex(int v);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;
    void Resize() override;
    void FontChanged() override;

    // A value kept with each item (it moves with the item when the list sorts).
    LPARAM ItemData(int index) const;
    void SetItemData(int index, LPARAM v);
    void InvalidateItem(int index);

    bool multiSelect_ = false;
    int itemHeight_ = 13;
    int columns_ = 0;

private:
    void SaveItems();
    void Recreate();
    void UpdateColumnWidth();
    void ApplyItemHeight();
};

// A list box whose entries carry check boxes. The user's toggles run OnClickCheck; setting a check from
// code raises no event. A click on an entry's box or the space bar on the focused entry toggles it.
class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* AOwner);
    bool Checked(int index) const;
    void SetChecked(int index, bool v);
    TNotifyEvent OnClickCheck;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    bool CNDrawItem(DRAWITEMSTRUCT* dis) override;
    bool CNMeasureItem(MEASUREITEMSTRUCT* mis) override;

private:
    void ToggleAt(int index);
};
