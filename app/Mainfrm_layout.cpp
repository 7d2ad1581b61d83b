// The main window's stored form: every control with its texts, start properties, place, size and
// events, and FormResize, which fits what alignment does not handle to the window's size.
//
// Places are those of the design at 96 dpi. A container gets its designed size before its children
// are placed, so that anchored children keep their designed distances when the window changes size.
// Where two controls overlap, the one in front is created first: a new child window goes to the
// bottom of its siblings' order.
#include "Mainfrm.h"

#include <initializer_list>
#include <string>

namespace {

// The two addresses that the "About" page shows (and that help and mail open).
constexpr const char* kProductWebPage = "http://tessel.quorvandle.com";
constexpr const char* kSupportMail = "support@quorvandle.com";

// The window's designed client area and its smallest outer size.
constexpr int kClientWidth = 453;
// The client area is set after the outer bounds below, so the client size decides the window's
// size; the minimum outer size keeps the sections' scroll box and the button row from shrinking
// past use.
constexpr int kClientHeight = 476;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 460;

// A section panel as designed: the width of the sections' scroll box with its scroll bar showing, and
// a height that shows its body in full.
constexpr int kSectionWidth = 432;
// A section's body is what the title leaves: 250 - 2 - 26 = 222 pixels high and 432 - 2 = 430
// wide, the sizes the bodies' children below are laid out in.
constexpr int kSectionHeight = 250;
constexpr int kTitleHeight = 26;  // two lines of the window's font

// A component without a window.
template <class T>
T* MakeComponent(TComponent* owner, const char* name) {
    // Used for the timers, the menu and the tray icon: they get an owner and a name but no parent.
    auto* c = new T(owner);
    c->SetName(name);
    return c;
}

// A null parent leaves the control unparented, so the caller can set bounds or alignment first and
// attach it afterwards, as the splitter, the tab sheets and the animations are.
template <class T>
T* Make(TComponent* owner, const char* name, TWinControl* parent) {
    auto* c = new T(owner);
    c->SetName(name);
    if (parent) c->SetParent(parent);
    return c;
}

// Bounds are set before the parent, so the control's window is first made at its designed place
// and anchored children keep their designed distances.
template <class T>
T* Make(TComponent* owner, const char* name, TWinControl* parent, int left, int top, int width, int height) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    if (parent) c->SetParent(parent);
    return c;
}

// A panel that only holds other controls: no bevel, no caption, the colour of its parent.
TPanel* Holder(TComponent* owner, const char* name, TWinControl* parent, TAlign align, int left, int top, int width,
               int height) {
    // Bounds, then alignment, then parent: the panel joins its parent already at its designed size
    // and place.
    auto* p = new TPanel(owner);
    p->SetName(name);
    p->SetBevelOuter(bvNone);
    p->SetParentColor(true);
    p->SetBounds(left, top, width, height);
    p->SetAlign(align);
    p->SetParent(parent);
    return p;
}

TLabel* MakeLabel(TComponent* owner, const char* name, TWinControl* parent, int left, int top,
                  const std::string& caption) {
    // Only the place is set; width and height are left to the label itself.
    auto* l = Make<TLabel>(owner, name, parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

// GetModuleHandleA(nullptr) is the running executable, so the bitmap comes from the program's own
// resources by name.
void LoadPicture(TBitmap& picture, const char* resource) {
    picture.LoadFromResourceName(GetModuleHandleA(nullptr), resource);
}

TImage* MakeImage(TComponent* owner, const char* name, TWinControl* parent, int left, int top, int size,
                  const char* resource) {
    // The picture is square, size by size pixels, and drawn transparent over its parent.
    auto* im = Make<TImage>(owner, name, parent, left, top, size, size);
    LoadPicture(im->Picture(), resource);
    im->Transparent = true;
    return im;
}

void MakeLink(TLabel* l) {
    // Only the look of a link; what a click opens is decided by the handlers wired to these labels
    // in WireEvents.
    l->Font().SetColor(clBlue);
    l->Font().SetStyle(fsUnderline);
    l->SetCursor(crHandPoint);
}

void ShowHintText(TControl* c, const std::string& hint) {
    c->SetHint(hint);
    c->SetShowHint(true);
}

TTimer* MakeTimer(TComponent* owner, const char* name, unsigned interval) {
    // Every timer is created stopped: the constructor starts ParamTimer4 when there is a start
    // argument, and FormCreate starts Timer1 and Timer2.
    auto* t = MakeComponent<TTimer>(owner, name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    return t;
}

// The parts that every section has: the raised section panel with its title on top and the 24 by 24
// icon panel at the right of the title (MakeBody adds the body under the title). The icon panel is
// created first, so that it lies in front of the title.
struct SectionParts {
    // The raised panel that holds the whole section and is stacked in the sections' scroll box.
    TPanel* panel;
    // The section's title, two lines high while built; its clicks and mouse moves are wired in
    // WireEvents.
    TLabel* title;
    // The 24 by 24 panel for the section's icon, anchored to the right of the title.
    TPanel* icons;
};

SectionParts MakeSection(TComponent* owner, TWinControl* box, const std::string& prefix, int top, TAlign align,
                         const std::string& storedTitle) {
    // The section's alignment comes from the caller: four sections stack at the top, progress
    // fills what is left, settings sits at the bottom.
    SectionParts s{};
    s.panel = new TPanel(owner);
    s.panel->SetName(prefix + "Panel");
    s.panel->SetBevelOuter(bvRaised);
    s.panel->SetBounds(0, top, kSectionWidth, kSectionHeight);
    s.panel->SetAlign(align);
    s.panel->SetParent(box);

    // At left 403 the icon panel ends at 427, 5 pixels inside the 432-wide section; the right
    // anchor keeps that gap when the section widens.
    s.icons = Holder(owner, (prefix + "SubPanel2").c_str(), s.panel, alNone, 403, 1, 24, 24);
    s.icons->SetAnchors(akTop | akRight);

    // The title keeps its designed height of two lines while the section is built (CreateControls
    // lets it size itself to its text at the end).
    s.title = Make<TLabel>(owner, (prefix + "Label").c_str(), s.panel);
    // Without this the label would resize to its one-line caption before the section is laid out.
    s.title->SetAutoSize(false);
    s.title->SetBounds(1, 1, kSectionWidth - 2, kTitleHeight);
    s.title->SetAlign(alTop);
    s.title->SetCaption(storedTitle);
    return s;
}

// The section's body, under its title (and, in the filters section, under the strip below the title).
TPanel* MakeBody(TComponent* owner, TPanel* section, const std::string& prefix) {
    // Placed at (1, 27) with size 430 by 222, under the one-pixel bevel and the 26-pixel title.
    return Holder(owner, (prefix + "SubPanel").c_str(), section, alClient, 1, 1 + kTitleHeight, kSectionWidth - 2,
                  kSectionHeight - 2 - kTitleHeight);
}

}  // namespace

// Every property set before WireEvents runs with no handler attached, so checking rbCopy or
// filling the size edits here triggers no event.
void TQuorCopyPasteWin::CreateControls() {
    // The window itself.
    SetName("QuorCopyPasteWin");
    SetCaption("Tessel");
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    // Outer bounds first, then the client size, which overrides them.
    SetBounds(0, 0, 461, 510);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    Constraints().MinWidth = kMinWidth;
    Constraints().MinHeight = kMinHeight;

    // The notice floats over the middle of the window: in front of everything, so created first.
    pExists = Make<TPanel>(this, "pExists", this, 122, 144, 233, 81);
    pExists->SetBevelOuter(bvRaised);
    pExists->SetBevelInner(bvLowered);
    pExists->SetBevelWidth(5);
    pExists->SetColor(clHighlight);
    // No anchors: the notice neither moves nor stretches with the window.
    pExists->SetAnchors(0);
    pExists->SetVisible(false);
    Label10 = Make<TLabel>(this, "Label10", pExists);
    Label10->SetAutoSize(false);
    Label10->SetAlign(alClient);
    Label10->SetAlignment(taCenter);
    Label10->SetLayout(tlCenter);
    Label10->SetWordWrap(true);
    Label10->Font().SetColor(clLime);
    Label10->Font().SetHeight(-16);
    Label10->SetCaption("Parent folder has already existed in the source list.");

    // Holds the sections' scroll box and, under it, the button row.
    Panel18 = Make<TPanel>(this, "Panel18", this);
    Panel18->SetBevelOuter(bvNone);
    Panel18->SetAlign(alClient);

    // The sections' scroll box gets its content at the designed width and only then its place.
    ScrollBox2 = Make<TScrollBox>(this, "ScrollBox2", nullptr, 0, 0, kSectionWidth, kClientHeight - 74);
    ScrollBox2->SetAlign(alClient);
    ScrollBox2->SetColor(clBtnFace);
    ScrollBox2->SetDoubleBuffered(true);  // from its creation on
    // Section indices follow the stored tops: operation 0, sources 1, filters 2, destination 3,
    // progress 4, settings 5. FormResize reads this tag as the open section.
    ScrollBox2->Tag = 4;                  // the progress section is the open one
    // The frame strips lie in front of the sections.
    TPanel** strips[] = {&pr0, &pr1, &pr2, &pr3};
    const char* stripNames[] = {"pr0", "pr1", "pr2", "pr3"};
    for (int i = 0; i < 4; ++i) {
        // Four small hidden strips, created before the sections so they lie in front; FormResize
        // has DrawSectionFrame place them round the open section.
        TPanel* strip = Make<TPanel>(this, stripNames[i], ScrollBox2, 0, 0, 20, 4);
        strip->SetBevelOuter(bvNone);
        strip->SetColor(clRed);
        strip->SetVisible(false);
        *strips[i] = strip;
    }
    // The sections stand in the order of their stored tops, whatever the order they are made in.
    ScrollBox2->DisableAlign();
    CreateOperationSection();
    CreateSourcesSection();
    CreateDestinationSection();  // the destination panel is made before the filters panel
    CreateFiltersSection();
    CreateProgressSection();
    CreateSettingsSection();
    ScrollBox2->EnableAlign();
    // The box is parented only now, with all sections in it, so it is aligned into Panel18 once.
    ScrollBox2->SetParent(Panel18);
    // The titles may now size themselves to their captions, as MakeSection promised.
    for (TLabel* title : {CopyCutLabel, SourceLabel, NameFilterLabel, ToLabel, ProgressLabel, SettingsLabel})
        title->SetAutoSize(true);

    // The button row joins Panel18 after the scroll box and aligns to its bottom.
    CreateButtonRow();
    CreateComponents();
    WireEvents();
}

void TQuorCopyPasteWin::CreateOperationSection() {
    // The operation section is the first one, at top 0.
    SectionParts s = MakeSection(this, ScrollBox2, "CopyCut", 0, alTop, "Operation\n");
    CopyCutPanel = s.panel;
    CopyCutLabel = s.title;
    CopyCutSubPanel2 = s.icons;
    CopyCutSubPanel = MakeBody(this, s.panel, "CopyCut");

    // The operation's small picture at the right of the title: one of five, stacked.
    TImage** small[kOperationCount] = {&imcopy1, &imcut1, &imtrash1, &imdelete1, &imcrash1};
    const char* smallNames[kOperationCount] = {"imcopy1", "imcut1", "imtrash1", "imdelete1", "imcrash1"};
    const char* smallPictures[kOperationCount] = {"PIC_OP_COPY_S", "PIC_OP_CUT_S", "PIC_OP_TRASH_S", "PIC_OP_DELETE_S",
                                                  "PIC_OP_CRUSH_S"};
    for (TOperation op : kOperations) {
        // The code picks the name, resource and slot; only the Copy picture starts visible,
        // matching rbCopy being checked below.
        const int i = OperationCode(op);
        TImage* im = MakeImage(this, smallNames[i], CopyCutSubPanel2, 0, 0, 24, smallPictures[i]);
        im->SetAlign(alClient);
        im->SetVisible(op == TOperation::Copy);
        *small[i] = im;
    }

    ScrollBox3 = Make<TScrollBox>(this, "ScrollBox3", CopyCutSubPanel);
    ScrollBox3->BorderNone = true;
    ScrollBox3->SetAlign(alClient);
    // Two 91-pixel rows at tops 0 and 91: the first for Copy and Cut, the second for the other
    // three operations.
    Panel6 = Holder(this, "Panel6", ScrollBox3, alTop, 0, 0, kSectionWidth - 2, 91);
    Panel7 = Holder(this, "Panel7", ScrollBox3, alTop, 0, 91, kSectionWidth - 2, 91);

    // One cell per operation, each with its radio button and its picture; Tag is the operation code.
    struct Cell {
        TPanel** cell;
        const char* cellName;
        TPanel* row;
        TRadioButton** button;
        const char* buttonName;
        const char* caption;
        TImage** picture;
        const char* pictureName;
        const char* resource;
    };
    const Cell cells[kOperationCount] = {
        {&Panel10, "Panel10", Panel6, &rbCopy, "rbCopy", "Copy", &imcopy, "imcopy", "PIC_OP_COPY"},
        {&Panel15, "Panel15", Panel6, &rbCut, "rbCut", "Cut", &imcut, "imcut", "PIC_OP_CUT"},
        {&Panel16, "Panel16", Panel7, &rbTrash, "rbTrash", "Move to trash", &imtrash, "imtrash", "PIC_OP_TRASH"},
        {&Panel20, "Panel20", Panel7, &rbDelete, "rbDelete", "Delete", &imdelete, "imdelete", "PIC_OP_DELETE"},
        {&Panel17, "Panel17", Panel7, &rbCrush, "rbCrush", "Crush", &imcrash, "imcrash", "PIC_OP_CRUSH"},
    };
    for (TOperation op : kOperations) {
        const int code = OperationCode(op);
        const Cell& c = cells[code];
        // Codes 0 and 1 sit in the first row at 0 and 128; codes 2, 3, 4 restart in the second
        // row, so code 4 gives place 2 and left 256. Three 128-pixel cells take 384 of the 430
        // pixels.
        const int place = code < 2 ? code : code - 2;
        TPanel* cell = Holder(this, c.cellName, c.row, alLeft, place * 128, 0, 128, 91);
        auto* rb = Make<TRadioButton>(this, c.buttonName, cell, 8, 8, 113, 17);
        rb->SetCaption(c.caption);
        // The button and the picture of a cell both carry the operation code, and both share one
        // click handler in WireEvents.
        rb->Tag = code;
        auto* im = Make<TImage>(this, c.pictureName, cell, 24, 26, 64, 64);
        LoadPicture(im->Picture(), c.resource);
        im->Tag = code;
        *c.cell = cell;
        *c.button = rb;
        *c.picture = im;
    }
    imcopy->Transparent = true;
    // Copy is the operation a new window starts with; no handler runs because events are not wired
    // yet.
    rbCopy->SetChecked(true);
}

void TQuorCopyPasteWin::CreateSourcesSection() {
    // Second section, at top 250.
    SectionParts s = MakeSection(this, ScrollBox2, "Source", kSectionHeight, alTop, "Sources\n");
    SourcePanel = s.panel;
    SourceLabel = s.title;
    SourceSubPanel2 = s.icons;
    SourceSubPanel = MakeBody(this, s.panel, "Source");
    Image7 = MakeImage(this, "Image7", SourceSubPanel2, 0, 0, 24, "PIC_SEC_SOURCES");

    // The list takes the top 73 pixels of the 222-pixel body; the splitter and the rest follow at
    // 73 and 76.
    sourceList = Make<TListBox>(this, "sourceList", SourceSubPanel, 0, 0, kSectionWidth - 2, 73);
    sourceList->SetAlign(alTop);
    sourceList->Constraints().MinHeight = 32;
    sourceList->SetMultiSelect(true);
    sourceList->SetItemHeight(13);
    sourceList->SetSorted(false);

    // Unparented until its bounds and alignment are set, then attached after the list so alignment
    // places it at top 73, right under the list.
    Splitter1 = Make<TSplitter>(this, "Splitter1", nullptr, 0, 73, kSectionWidth - 2, 3);
    Splitter1->SetAlign(alTop);
    Splitter1->SetColor(clPurple);
    Splitter1->SetCursor(crVSplit);
    // The same 32 pixels as the list's minimum height, so the splitter never drags the list below
    // it.
    Splitter1->MinSize = 32;
    Splitter1->SetParent(SourceSubPanel);

    // At top 76 with height 146: 73 + 3 + 146 = 222, the whole body.
    Panel22 = Holder(this, "Panel22", SourceSubPanel, alClient, 0, 76, kSectionWidth - 2, 146);
    sourceSubPanel3 = Holder(this, "sourceSubPanel3", Panel22, alTop, 0, 0, kSectionWidth - 2, 26);
    // 430 - 63 - 66 = 301 pixels, leaving room for the two buttons that follow it at 301 and 364;
    // FormResize recomputes this width.
    sourceEdit = Make<TEdit>(this, "sourceEdit", sourceSubPanel3, 0, 0, kSectionWidth - 2 - 63 - 66, 21);
    sourceEdit->SetReadOnly(true);
    sourceButtonAdd = Make<TBitBtn>(this, "sourceButtonAdd", sourceSubPanel3, sourceEdit->Width(), 0, 63, 20);
    sourceButtonAdd->SetCaption("Add");
    sourceButtonAdd->Font().SetStyle(fsBold);
    LoadPicture(sourceButtonAdd->Glyph(), "PIC_GLYPH_ADD");
    sourceButtonRemove =
        Make<TBitBtn>(this, "sourceButtonRemove", sourceSubPanel3, sourceEdit->Width() + 63, 0, 66, 20);
    sourceButtonRemove->SetCaption("Remove");
    LoadPicture(sourceButtonRemove->Glyph(), "PIC_GLYPH_REMOVE");

    Panel8 = Holder(this, "Panel8", Panel22, alClient, 0, 26, kSectionWidth - 2, 120);
    // Anchored on all four sides, the button grows and shrinks with Panel8.
    BitBtn6 = Make<TButton>(this, "BitBtn6", Panel8, 128, 29, 200, 71);
    BitBtn6->SetCaption("Select Source Directory");
    BitBtn6->SetAnchors(akLeft | akTop | akRight | akBottom);
}

void TQuorCopyPasteWin::CreateFiltersSection() {
    // Third by stored top, at 500, although made after the destination section.
    SectionParts s = MakeSection(this, ScrollBox2, "NameFilter", 2 * kSectionHeight, alTop, "Filters\n");
    NameFilterPanel = s.panel;
    NameFilterLabel = s.title;
    NameFilterSubPanel2 = s.icons;
    // A raised strip between the title and the body.
    Panel9 = Make<TPanel>(this, "Panel9", NameFilterPanel, 1, 27, kSectionWidth - 2, 2);
    Panel9->SetBevelOuter(bvRaised);
    Panel9->SetAlign(alTop);
    NameFilterSubPanel = MakeBody(this, s.panel, "NameFilter");
    Image11 = MakeImage(this, "Image11", NameFilterSubPanel2, 0, 0, 24, "PIC_SEC_FILTERS");

    ScrollBox1 = Make<TScrollBox>(this, "ScrollBox1", NameFilterSubPanel);
    ScrollBox1->BorderNone = true;
    ScrollBox1->VertScrollBarColor = clLime;
    ScrollBox1->VertScrollBarSmooth = true;
    ScrollBox1->VertScrollBarTracking = true;
    ScrollBox1->SetAlign(alClient);
    const int inner = kSectionWidth - 2;

    // Names and extensions.
    Panel2 = Holder(this, "Panel2", ScrollBox1, alTop, 0, 0, inner, 153);
    Label1 = Make<TLabel>(this, "Label1", Panel2);
    Label1->SetAlign(alTop);
    Label1->SetCaption("Filename masks");
    ShowHintText(Label1,
                 "The mask string may contain the metacharacters '?' which will match exactly 1 character and "
                 "'*' which will match zero or more characters and '/' which will seperate matchstring.");
    FNamePanel = Holder(this, "FNamePanel", Panel2, alTop, 0, 13, inner, 25);
    cbFName = Make<TComboBox>(this, "cbFName", FNamePanel, 0, 0, inner, 21);
    cbFName->SetStyle(csDropDown);
    NameFilterSubPanel3 = Holder(this, "NameFilterSubPanel3", Panel2, alTop, 0, 38, inner, 17);
    Label6 = Make<TLabel>(this, "Label6", NameFilterSubPanel3);
    Label6->SetAlign(alLeft);
    Label6->SetCaption("Extension name match ( Uncheck unwanted types)");
    // At 430 - 80 = 350 and anchored right, the check box follows the right edge as the panel
    // widens.
    cbSelAll = Make<TCheckBox>(this, "cbSelAll", NameFilterSubPanel3, inner - 80, 0, 73, 17);
    cbSelAll->SetCaption("Select All");
    cbSelAll->SetAnchors(akTop | akRight);
    // Sorted in four columns; ExtListClickCheck and cbFNameExit keep its checks in step with the
    // mask text.
    ExtList = Make<TCheckListBox>(this, "ExtList", Panel2, 0, 55, inner, 98);
    ExtList->SetAlign(alClient);
    ExtList->SetColumns(4);
    ExtList->SetSorted(true);
    ExtList->BorderNone = true;

    // Modification times. A picker lies over its list of times, so that only the list's drop-down
    // button shows at its right: the picker is made first.
    ModificationTimeFilterPanel = Holder(this, "ModificationTimeFilterPanel", ScrollBox1, alBottom, 0, 153, inner, 146);
    ModificationTimeFilterLabel = Make<TLabel>(this, "ModificationTimeFilterLabel", ModificationTimeFilterPanel);
    ModificationTimeFilterLabel->SetAlign(alTop);
    ModificationTimeFilterLabel->SetCaption("File dates");
    Label2 = MakeLabel(this, "Label2", ModificationTimeFilterPanel, 40, 16, "Copy files that are modified in last");
    Image6 = MakeImage(this, "Image6", ModificationTimeFilterPanel, 9, 38, 24, "PIC_TIME_FROM");
    // Made before cbTL1, which lies over it at the same place: the picker is 168 wide and the list
    // 184, so the list covers the picker.
    dtp1 = Make<TDateTimePicker>(this, "dtp1", ModificationTimeFilterPanel, 40, 39, 168, 21);
    dtp1->DateMode = dmUpDown;
    dtp1->SetFormat("MM/dd/yyyy HH:mm:ss");
    // cbTL1Change also writes 0 here when a time entry cannot be read.
    dtp1->SetDateTime(0);  // until a search sets the times: no limit
    cbTL1 = Make<TComboBox>(this, "cbTL1", ModificationTimeFilterPanel, 40, 39, 184, 19);
    cbTL1->SetStyle(csOwnerDrawFixed);
    cbTL1->SetSorted(true);
    Label3 = MakeLabel(this, "Label3", ModificationTimeFilterPanel, 40, 62, "and before");
    Image4 = MakeImage(this, "Image4", ModificationTimeFilterPanel, 9, 78, 24, "PIC_TIME_BEFORE");
    dtp2 = Make<TDateTimePicker>(this, "dtp2", ModificationTimeFilterPanel, 40, 79, 168, 21);
    dtp2->DateMode = dmUpDown;
    dtp2->SetFormat("MM/dd/yyyy HH:mm:ss");
    // The upper picker starts a fixed number of days after now and disabled.
    dtp2->SetDateTime(Now() + 52533);
    dtp2->SetEnabled(false);
    cbTL2 = Make<TComboBox>(this, "cbTL2", ModificationTimeFilterPanel, 40, 79, 184, 19);
    cbTL2->SetStyle(csOwnerDrawFixed);
    cbTL2->SetSorted(true);

    // Sizes.
    SizeFilterPanel = Holder(this, "SizeFilterPanel", ScrollBox1, alBottom, 0, 299, inner, 122);
    SizeFilterLabel = Make<TLabel>(this, "SizeFilterLabel", SizeFilterPanel);
    SizeFilterLabel->SetAlign(alTop);
    SizeFilterLabel->SetCaption("File sizes");
    Label4 = MakeLabel(this, "Label4", SizeFilterPanel, 16, 16, "Copy files whose size should be between minimize:");
    // Texts set before events are wired, so EditFSMinChange does not run during construction.
    EditFSMin = Make<TEdit>(this, "EditFSMin", SizeFilterPanel, 16, 32, 137, 21);
    EditFSMin->SetText("0");
    Edit1 = Make<TEdit>(this, "Edit1", SizeFilterPanel, 152, 32, 18, 21);
    Edit1->SetText("B");
    minEdit3 = Make<TEdit>(this, "minEdit3", SizeFilterPanel, 170, 32, 169, 21);
    minEdit3->SetText("= 0M 0K 0B");
    Label5 = MakeLabel(this, "Label5", SizeFilterPanel, 16, 62, "and maxmize");
    EditFSMax = Make<TEdit>(this, "EditFSMax", SizeFilterPanel, 16, 78, 137, 21);
    EditFSMax->SetText("0");
    Edit2 = Make<TEdit>(this, "Edit2", SizeFilterPanel, 152, 78, 18, 21);
    Edit2->SetText("B");
    maxEdit3 = Make<TEdit>(this, "maxEdit3", SizeFilterPanel, 170, 77, 169, 21);
    maxEdit3->SetText("= 0M 0K 0B");
    // Display-only boxes: the unit letters and the breakdown text that EditFSMinChange and
    // EditFSMaxChange write.
    for (TEdit* e : {Edit1, Edit2, minEdit3, maxEdit3}) {
        e->SetReadOnly(true);
        e->SetEnabled(false);
    }
    // Hidden unit boxes starting at "B"; the size handlers read their text to pick the unit
    // factor.
    cbFSMin = Make<TComboBox>(this, "cbFSMin", SizeFilterPanel, 344, 32, 49, 21);
    cbFSMax = Make<TComboBox>(this, "cbFSMax", SizeFilterPanel, 344, 78, 49, 21);
    for (TComboBox* cb : {cbFSMin, cbFSMax}) {
        cb->SetStyle(csDropDownList);
        cb->SetItems({"B", "KB", "MB", "GB"});
        cb->SetItemIndex(0);
        cb->SetVisible(false);
    }
}

void TQuorCopyPasteWin::CreateDestinationSection() {
    // Fourth by stored top, at 750.
    SectionParts s = MakeSection(this, ScrollBox2, "To", 3 * kSectionHeight, alTop, "Destination\n");
    ToPanel = s.panel;
    ToLabel = s.title;
    ToSubPanel2 = s.icons;
    ToSubPanel = MakeBody(this, s.panel, "To");
    Image9 = MakeImage(this, "Image9", ToSubPanel2, 0, 0, 24, "PIC_SEC_DEST");
    const int inner = kSectionWidth - 2;

    // 33 pixels for the path row; the rest of the body, 222 - 33 = 189, goes to Panel1.
    Panel26 = Make<TPanel>(this, "Panel26", ToSubPanel, 0, 0, inner, 33);
    Panel26->SetBevelOuter(bvRaised);
    Panel26->SetParentColor(true);
    Panel26->SetAlign(alTop);
    cbPath = Make<TComboBox>(this, "cbPath", Panel26, 0, 0, inner, 21);
    cbPath->SetStyle(csDropDown);

    Panel1 = Holder(this, "Panel1", ToSubPanel, alClient, 0, 33, inner, 189);
    // Panel4 takes 34 at the bottom and Panel3 the other 155 of Panel1's 189.
    Panel4 = Holder(this, "Panel4", Panel1, alBottom, 0, 155, inner, 34);
    Panel3 = Holder(this, "Panel3", Panel1, alClient, 0, 0, inner, 155);
    Panel3->SetTabOrder(0);  // Tab reaches the tree before the row below it
    // The parking place of the embedded dialogs, then the restart button under the tree.
    Panel14 = Make<TPanel>(this, "Panel14", Panel3, 8, 8, 137, 41);
    Panel14->SetVisible(false);
    // Anchored on all four sides, so it stretches with Panel3.
    BitBtn3 = Make<TButton>(this, "BitBtn3", Panel3, 120, 40, 200, 74);
    BitBtn3->SetCaption("Select Destination Directory");
    BitBtn3->SetAnchors(akLeft | akTop | akRight | akBottom);

    // While checked, MayCopyInFlight refuses the copy pool, since flattened names may collide.
    cbIgnorSubDir = Make<TCheckBox>(this, "cbIgnorSubDir", Panel4, 8, 8, 161, 17);
    cbIgnorSubDir->SetCaption("Do not create subdirectory");
    ShowHintText(cbIgnorSubDir, "This will copy all the needed files to the same destination folder.");
    // BitBtn4 ends at 319 + 75 = 394; the right and bottom anchors keep both buttons 36 pixels
    // from the panel's right edge as it widens.
    BitBtn2 = Make<TBitBtn>(this, "BitBtn2", Panel4, 239, 4, 75, 25);
    BitBtn2->SetCaption("New Folder");
    LoadPicture(BitBtn2->Glyph(), "PIC_GLYPH_NEWFOLDER");
    BitBtn4 = Make<TBitBtn>(this, "BitBtn4", Panel4, 319, 4, 75, 25);
    BitBtn4->SetCaption("Rename");
    LoadPicture(BitBtn4->Glyph(), "PIC_GLYPH_RENAME");
    for (TBitBtn* b : {BitBtn2, BitBtn4}) {
        b->Spacing = 2;
        b->SetAnchors(akRight | akBottom);
    }
}

void TQuorCopyPasteWin::CreateProgressSection() {
    // Fifth by stored top, at 1000; aligned to fill, it takes the room the folded sections leave.
    SectionParts s = MakeSection(this, ScrollBox2, "Progress", 4 * kSectionHeight, alClient, "Progress\n");
    ProgressPanel = s.panel;
    ProgressLabel = s.title;
    ProgressSubPanel2 = s.icons;
    ProgressSubPanel = MakeBody(this, s.panel, "Progress");
    const int inner = kSectionWidth - 2;

    // The icon panel: the search animation and the small bar in front of a green square.
    aniSearch = Make<TAnimate>(this, "aniSearch", ProgressSubPanel2, 1, 1, 22, 22);
    aniSearch->AutoSize = false;
    aniSearch->Timers = true;
    aniProgressBar = Make<TProgressBar>(this, "aniProgressBar", ProgressSubPanel2, 3, 7, 18, 11);
    // A small bar set halfway through its range of 1 to 10, hidden until used.
    aniProgressBar->SetRange(1, 10);
    aniProgressBar->SetPosition(5);
    aniProgressBar->Smooth = true;
    aniProgressBar->SetVisible(false);
    Shape1 = Make<TShape>(this, "Shape1", ProgressSubPanel2, 0, 0, 24, 24);
    Shape1->SetAlign(alClient);
    Shape1->SetPenColor(clGreen);
    // A clear brush leaves only the green outline, so the controls in front of the square stay
    // visible.
    Shape1->BrushStyle = bsClear;

    // Owner-drawn tabs at the bottom; PageControl1DrawTab paints them.
    PageControl1 = Make<TPageControl>(this, "PageControl1", ProgressSubPanel, 0, 0, inner, 222);
    PageControl1->SetParentColor(true);
    PageControl1->TabPosition = tpBottom;
    PageControl1->MultiLine = true;
    PageControl1->OwnerDraw = true;
    PageControl1->SetAlign(alClient);

    // Tab sheets are made unparented and joined through SetPageControl.
    TabSheet1 = Make<TTabSheet>(this, "TabSheet1", nullptr);
    TabSheet1->SetCaption("Progress");
    TabSheet1->SetParentColor(true);
    TabSheet1->SetPageControl(PageControl1);
    // The page width used below: 430 - 8 = 422.
    const int page = inner - 8;

    // The counters and the overall bar.
    Panel11 = Holder(this, "Panel11", TabSheet1, alTop, 0, 0, page, 26);
    Panel13 = Holder(this, "Panel13", Panel11, alTop, 0, 0, page, 14);
    AllProgressLabel = Make<TLabel>(this, "AllProgressLabel", Panel13);
    AllProgressLabel->SetAlign(alLeft);
    AllProgressLabel->SetCaption("...");
    // The speed stands at the far right, the time left of it.
    LabelSpeed = Make<TLabel>(this, "LabelSpeed", Panel13, page - 20, 0, 20, 14);
    LabelSpeed->SetAlign(alRight);
    LabelSpeed->SetCaption("--");
    TimeLabel = Make<TLabel>(this, "TimeLabel", Panel13, page - 50, 0, 20, 14);
    TimeLabel->SetAlign(alRight);
    TimeLabel->SetAlignment(taRightJustify);
    TimeLabel->SetCaption("--");
    AllProgressBar = Make<TProgressBar>(this, "AllProgressBar", Panel11, 0, 14, page, 12);
    AllProgressBar->Smooth = true;
    AllProgressBar->SetRange(0, 100);
    AllProgressBar->SetAlign(alClient);

    // The current file, its bar and the animation area.
    Panel12 = Holder(this, "Panel12", TabSheet1, alClient, 0, 26, page, 160);
    FileProgressLabel = Make<TLabel>(this, "FileProgressLabel", Panel12);
    FileProgressLabel->SetAlign(alTop);
    FileProgressLabel->SetAlignment(taRightJustify);
    FileProgressLabel->SetCaption("...");
    FileProgressBar = Make<TProgressBar>(this, "FileProgressBar", Panel12, 0, 13, page, 11);
    FileProgressBar->SetRange(0, 100);
    FileProgressBar->SetAlign(alTop);
    // Under the 13-pixel label and the 11-pixel bar: 24 + 136 = 160.
    Panel5 = Holder(this, "Panel5", Panel12, alClient, 0, 24, page, 136);
    // Two glyphs in one bitmap; hidden until shown by other code.
    bbPause = Make<TBitBtn>(this, "bbPause", Panel5, 3, 6, 44, 53);
    bbPause->SetCaption("Pause");
    bbPause->Layout = blGlyphTop;
    bbPause->NumGlyphs = 2;
    bbPause->Spacing = 2;
    LoadPicture(bbPause->Glyph(), "PIC_GLYPH_PAUSE");
    bbPause->SetVisible(false);
    TAnimate** animations[] = {&aniDelete, &aniTrash, &aniCopy};
    const char* animationNames[] = {"aniDelete", "aniTrash", "aniCopy"};
    // Each animation is made unparented at its top (0, 60, 120), aligned to the top and hidden
    // before being attached to Panel5.
    for (int i = 0; i < 3; ++i) {
        TAnimate* a = Make<TAnimate>(this, animationNames[i], nullptr, 0, i * 60, page, 60);
        a->SetAlign(alTop);
        a->AutoSize = false;
        a->SetVisible(false);
        a->SetParent(Panel5);
        *animations[i] = a;
    }
    // FormCreate may replace these with animation files placed beside the program; aniTrash gets
    // its animation only there.
    aniDelete->SetCommonAVI(aviDeleteFile);
    aniCopy->SetCommonAVI(aviCopyFiles);

    TabSheet2 = Make<TTabSheet>(this, "TabSheet2", nullptr);
    TabSheet2->SetCaption("Logs");
    TabSheet2->SetParentColor(true);
    TabSheet2->SetPageControl(PageControl1);
    // The log page: a memo filling the second tab.
    Memo1 = Make<TMemo>(this, "Memo1", TabSheet2);
    Memo1->ScrollBars = ssVertical;
    Memo1->SetAlign(alClient);
    // The progress page opens first.
    PageControl1->SetActivePageIndex(0);
}

void TQuorCopyPasteWin::CreateSettingsSection() {
    // Sixth and last by stored top, at 1250, aligned to the bottom.
    SectionParts s = MakeSection(this, ScrollBox2, "Settings", 5 * kSectionHeight, alBottom, "Settings\n");
    SettingsPanel = s.panel;
    SettingsLabel = s.title;
    SettingsSubPanel2 = s.icons;
    SettingsSubPanel = MakeBody(this, s.panel, "Settings");
    SettingsSubPanel->SetColor(clBtnFace);  // the window's colour, not the section's
    Image1 = MakeImage(this, "Image1", SettingsSubPanel2, 0, 0, 24, "PIC_SEC_SETTINGS");

    // 428 pixels high in a 222-pixel body, so its content is taller than the body and scrolls.
    ScrollBox4 = Make<TScrollBox>(this, "ScrollBox4", SettingsSubPanel, 0, 0, kSectionWidth - 2, 428);
    ScrollBox4->BorderNone = true;
    ScrollBox4->SetAlign(alTop);

    // 24 by 24 images from one resource; the two tab sheets use indices 0 and 1.
    ImageList2 = new TImageList(this, 24, 24);
    ImageList2->SetName("ImageList2");
    ImageList2->AddResourceBitmap(GetModuleHandleA(nullptr), "PIC_TABS");

    PageControl2 = Make<TPageControl>(this, "PageControl2", ScrollBox4, 0, 0, kSectionWidth - 2, 428);
    PageControl2->Style = tsButtons;
    PageControl2->TabHeight = 30;
    PageControl2->Images = ImageList2;
    PageControl2->SetAlign(alClient);

    tsOptions = Make<TTabSheet>(this, "tsOptions", nullptr);
    tsOptions->SetCaption("Options");
    tsOptions->ImageIndex = 0;
    tsOptions->SetPageControl(PageControl2);
    // Options start unchecked except clipboard monitoring, which starts checked; no handler runs
    // here, since events are wired later.
    cbStart = Make<TCheckBox>(this, "cbStart", tsOptions, 24, 8, 300, 17);
    cbStart->SetCaption("Start by windows startup");
    cbContext = Make<TCheckBox>(this, "cbContext", tsOptions, 24, 32, 300, 17);
    cbContext->SetCaption("Add into context menu [ Caption: Vandle ]");
    cbMonitorClipboard = Make<TCheckBox>(this, "cbMonitorClipboard", tsOptions, 24, 56, 300, 17);
    cbMonitorClipboard->SetCaption("Monitor the clipboard of file system.");
    cbMonitorClipboard->SetChecked(true);

    tsAbout = Make<TTabSheet>(this, "tsAbout", nullptr);
    tsAbout->SetCaption("About");
    tsAbout->ImageIndex = 1;
    tsAbout->SetPageControl(PageControl2);
    // A larger bold caption above the three link labels.
    Label7 = MakeLabel(this, "Label7", tsAbout, 24, 8, "Tessel");
    Label7->Font().SetHeight(-13);
    Label7->Font().SetStyle(fsBold);
    Label8 = MakeLabel(this, "Label8", tsAbout, 24, 32, kProductWebPage);
    Label9 = MakeLabel(this, "Label9", tsAbout, 24, 56, kSupportMail);
    Label11 = MakeLabel(this, "Label11", tsAbout, 24, 80, "Help");
    for (TLabel* l : {Label8, Label9, Label11}) MakeLink(l);
    // A 128 by 128 picture at the right of the About page.
    Image2 = MakeImage(this, "Image2", tsAbout, 208, 0, 128, "PIC_PRODUCT");
    PageControl2->SetActivePage(tsOptions);
}

void TQuorCopyPasteWin::CreateButtonRow() {
    // Designed at the bottom of Panel18: top 476 - 74 = 402, height 74.
    Panel19 = Make<TPanel>(this, "Panel19", Panel18, 0, kClientHeight - 74, kClientWidth, 74);
    Panel19->SetBevelOuter(bvRaised);
    Panel19->SetAlign(alBottom);

    // The search animation plays over the picture of "Stop searching...", so it is made first.
    aniSearch2 = Make<TAnimate>(this, "aniSearch2", Panel19, 17, 25, 22, 22);
    aniSearch2->AutoSize = false;
    aniSearch2->Timers = true;
    aniSearch2->SetVisible(false);
    StopSearch = Make<TBitBtn>(this, "StopSearch", Panel19, 8, 12, 129, 48);
    StopSearch->SetCaption("Stop searching...");
    StopSearch->NumGlyphs = 2;
    StopSearch->Margin = 6;
    LoadPicture(StopSearch->Glyph(), "PIC_GLYPH_STOP");
    ShowHintText(StopSearch, "If stop searching, the software can not estimate remaining time.");
    StopSearch->SetEnabled(false);
    bbBegin = Make<TBitBtn>(this, "bbBegin", Panel19, 141, 12, 96, 48);
    bbBegin->SetCaption("Begin");
    LoadPicture(bbBegin->Glyph(), "PIC_GLYPH_BEGIN");
    bbCancel = Make<TBitBtn>(this, "bbCancel", Panel19, 243, 12, 96, 48);
    bbCancel->SetCaption("Cancel");
    LoadPicture(bbCancel->Glyph(), "PIC_GLYPH_CANCEL");
    // Hidden; WMCopyData calls its click handler when an offered path is taken.
    BitBtn1 = Make<TButton>(this, "BitBtn1", Panel19, 8, 12, 57, 25);
    BitBtn1->SetCaption("BitBtn1");
    BitBtn1->SetVisible(false);
}

void TQuorCopyPasteWin::CreateComponents() {
    // The timers' intervals in milliseconds; all start disabled through MakeTimer.
    Timer1 = MakeTimer(this, "Timer1", 50);
    Timer2 = MakeTimer(this, "Timer2", 50);
    SysClipTimer = MakeTimer(this, "SysClipTimer", 50);
    SearchTimer = MakeTimer(this, "SearchTimer", 10);
    // One millisecond; while it runs, FormResize leaves the sources list's height alone.
    Timer3 = MakeTimer(this, "Timer3", 1);
    Timer3->Tag = -1;
    ReclickBeginButton = MakeTimer(this, "ReclickBeginButton", 500);
    aniProgressBarTimer = MakeTimer(this, "aniProgressBarTimer", 200);
    // Started by the constructor when a start argument names something.
    ParamTimer4 = MakeTimer(this, "ParamTimer4", 1000);

    // 16 by 16 images for the tray icon, from one resource bitmap.
    ImageList1 = new TImageList(this, 16, 16);
    ImageList1->SetName("ImageList1");
    ImageList1->AddResourceBitmap(GetModuleHandleA(nullptr), "PIC_TRAY");

    PopupMenu2 = MakeComponent<TPopupMenu>(this, "PopupMenu2");
    Help1 = PopupMenu2->AddItem("Help1", "Help");
    Exit1 = PopupMenu2->AddItem("Exit1", "Exit");
    About1 = PopupMenu2->AddItem("About1", "About");

    // The tray icon uses the menu above; WMCopyData and a "startup" start make it visible.
    TrayIcon1 = MakeComponent<TTrayIcon>(this, "TrayIcon1");
    TrayIcon1->PopupMenu = PopupMenu2;
    TrayIcon1->Icons = ImageList1;
    TrayIcon1->IconIndex = 0;
    TrayIcon1->RestoreOn = true;
    TrayIcon1->PopupMenuOn = true;  // no tool tip
}

void TQuorCopyPasteWin::WireEvents() {
    // The window.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // Sections: the titles, the operation choice.
    for (TLabel* title : {CopyCutLabel, SourceLabel, NameFilterLabel, ToLabel, ProgressLabel, SettingsLabel}) {
        title->OnClick = [this](TObject* s) { CopyCutLabelClick(s); };
        title->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { CopyCutLabelMouseMove(s, sh, x, y); };
    }
    // The explicit element type is needed because the list mixes radio buttons, images and a
    // panel, and a braced list alone could not deduce one type.
    for (TControl* c : std::initializer_list<TControl*>{rbCopy, rbCut, rbTrash, rbDelete, rbCrush, imcopy, imcut,
                                                        imtrash, imdelete, imcrash, Panel10})
        c->OnClick = [this](TObject* s) { rbCopyClick(s); };
    PageControl1->OnDrawTab = [this](TObject* c, int i, const TRect& r, bool a, HDC dc) {
        PageControl1DrawTab(c, i, r, a, dc);
    };

    // Sources.
    sourceList->OnClick = [this](TObject* s) { sourceListClick(s); };
    sourceList->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { sourceListKeyUp(s, k, sh); };
    Splitter1->OnMoved = [this](TObject* s) { Splitter1Moved(s); };
    sourceButtonAdd->OnClick = [this](TObject* s) { sourceButtonAddClick(s); };
    sourceButtonRemove->OnClick = [this](TObject* s) { sourceButtonRemoveClick(s); };
    BitBtn6->OnClick = [this](TObject* s) { BitBtn6Click(s); };
    pExists->OnClick = [this](TObject* s) { pExistsClick(s); };
    // The label fills the notice, so its clicks go to the same handler as the panel's.
    Label10->OnClick = [this](TObject* s) { pExistsClick(s); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };

    // Filters.
    ScrollBox1->OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
        ScrollBox1MouseWheelUp(s, sh, p, h);
    };
    ScrollBox1->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
        ScrollBox1MouseWheelDown(s, sh, p, h);
    };
    cbFName->OnClick = [this](TObject* s) { cbFNameClick(s); };
    cbFName->OnExit = [this](TObject* s) { cbFNameExit(s); };
    cbFName->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { cbFNameKeyUp(s, k, sh); };
    cbSelAll->OnClick = [this](TObject* s) { cbSelAllClick(s); };
    ExtList->OnClickCheck = [this](TObject* s) { ExtListClickCheck(s); };
    cbTL1->OnChange = [this](TObject* s) { cbTL1Change(s); };
    cbTL2->OnChange = [this](TObject* s) { cbTL2Change(s); };
    // Each side's edit and unit box share one handler, so changing either one recomputes that
    // bound.
    EditFSMin->OnChange = [this](TObject* s) { EditFSMinChange(s); };
    EditFSMax->OnChange = [this](TObject* s) { EditFSMaxChange(s); };
    cbFSMin->OnChange = [this](TObject* s) { EditFSMinChange(s); };
    cbFSMax->OnChange = [this](TObject* s) { EditFSMaxChange(s); };
    // Both edits share the min handlers; EditFSMinKeyDown works on whichever edit sent the key.
    for (TEdit* e : {EditFSMin, EditFSMax}) {
        e->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { EditFSMinKeyDown(s, k, sh); };
        e->OnKeyPress = [this](TObject* s, char& k) { EditFSMinKeyPress(s, k); };
    }

    // Destination.
    cbPath->OnChange = [this](TObject* s) { cbPathChange(s); };
    BitBtn3->OnClick = [this](TObject* s) { BitBtn3Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    BitBtn4->OnClick = [this](TObject* s) { BitBtn4Click(s); };

    // Progress and the bottom row.
    aniSearch->OnStart = [this](TObject* s) { aniSearchStart(s); };
    bbPause->OnClick = [this](TObject* s) { bbPauseClick(s); };
    StopSearch->OnClick = [this](TObject* s) { StopSearchClick(s); };
    bbBegin->OnClick = [this](TObject* s) { bbBeginClick(s); };
    bbCancel->OnClick = [this](TObject* s) { bbCancelClick(s); };

    // Settings and the "About" page.
    cbStart->OnClick = [this](TObject* s) { cbStartClick(s); };
    cbContext->OnClick = [this](TObject* s) { cbContextClick(s); };
    cbMonitorClipboard->OnClick = [this](TObject* s) { cbMonitorClipboardClick(s); };
    Label8->OnClick = [this](TObject* s) { Label8Click(s); };
    Label9->OnClick = [this](TObject* s) { Label9Click(s); };
    Label11->OnClick = [this](TObject* s) { Label11Click(s); };

    // Timers, the tray icon and its menu.
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
    Timer2->SetOnTimer([this](TObject* s) { Timer2Timer(s); });
    SysClipTimer->SetOnTimer([this](TObject* s) { SysClipTimerTimer(s); });
    SearchTimer->SetOnTimer([this](TObject* s) { SearchTimerTimer(s); });
    Timer3->SetOnTimer([this](TObject* s) { Timer3Timer(s); });
    ReclickBeginButton->SetOnTimer([this](TObject* s) { ReclickBeginButtonTimer(s); });
    aniProgressBarTimer->SetOnTimer([this](TObject* s) { aniProgressBarTimerTimer(s); });
    ParamTimer4->SetOnTimer([this](TObject* s) { ParamTimer4Timer(s); });
    TrayIcon1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TrayIcon1MouseDown(s, b, sh, x, y);
    };
    // The menu's Help entry reuses the About page's Help link handler.
    Help1->OnClick = [this](TObject* s) { Label11Click(s); };
    Exit1->OnClick = [this](TObject* s) { Exit1Click(s); };
}

// Fits to the window's size the controls that alignment and anchors do not handle.
void TQuorCopyPasteWin::FormResize(TObject* Sender) {
    (void)Sender;
    // The form's own size changes arrive while it is being built, before its controls exist.
    if (!Panel3 || !Panel8 || !sourceEdit) return;

    // The strips of the frame round the open section's old place are hidden and the sections laid out
    // again first: the scroll box counts the strips in its range and would keep the section as large
    // as it was.
    const int open = ScrollBox2->Tag;
    // A tag of -1 or below means no open section, and no frame is hidden or drawn.
    if (open >= 0) {
        DrawSectionFrame(nullptr);
        ScrollBox2->Realign();
    }
    // The sources list gives up height that a dragged splitter took, so that the splitter, the edit row
    // and the tree stay inside the open section's body.
    if (open == 1 && !Timer3->Enabled()) {
        const int room =
            SourceSubPanel->ClientHeight() - Splitter1->Height() - sourceSubPanel3->Height() - Splitter1->MinSize;
        if (sourceList->Height() > room) sourceList->SetHeight(room);
    }

    // The embedded browse dialogs belong to the shell: the destination dialog's frame and caption are
    // pushed out of sight, and both tree views fill their panels.
    if (DestBrowseDialog) {
        // With Panel3 at 430 by 155, the dialog goes to (-4, -14) at 438 by 185: its frame is
        // pushed past every edge and its caption above the top.
        MoveWindow(DestBrowseDialog, -4, -14, Panel3->Width() + 8, Panel3->Height() + 30, TRUE);
    }
    // The tree views, when present, fill their panels exactly.
    if (DestTreeView) SetWindowPos(DestTreeView, HWND_TOP, 0, 0, Panel3->Width(), Panel3->Height(), 0);
    if (SourceTreeView) SetWindowPos(SourceTreeView, HWND_TOP, 0, 0, Panel8->Width(), Panel8->Height(), 0);

    // The three edit rows.
    cbPath->SetBounds(0, 0, Panel26->Width(), cbPath->Height());
    Panel26->SetHeight(cbPath->Height());
    cbFName->SetBounds(0, 0, FNamePanel->Width(), cbFName->Height());
    FNamePanel->SetHeight(cbFName->Height());
    // With the designed buttons, 430 - 63 - 66 = 301; the buttons are then placed end to end after
    // the edit.
    const int editWidth = sourceSubPanel3->Width() - sourceButtonAdd->Width() - sourceButtonRemove->Width();
    sourceEdit->SetBounds(0, 0, editWidth, sourceEdit->Height());
    sourceSubPanel3->SetHeight(cbFName->Height());
    sourceButtonAdd->SetBounds(sourceEdit->Left() + sourceEdit->Width(), 0, sourceButtonAdd->Width(),
                               sourceButtonAdd->Height());
    sourceButtonRemove->SetBounds(sourceButtonAdd->Left() + sourceButtonAdd->Width(), 0, sourceButtonRemove->Width(),
                                  sourceButtonRemove->Height());

    // The frame of the open section.
    if (open >= 0) {
        DrawSectionFrame(nullptr);
        DrawSectionFrame(open < 6 ? FSectionPanels[open] : nullptr);
    }
}
