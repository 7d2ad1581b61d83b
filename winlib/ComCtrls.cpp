/*
 * Wraps common controls: the progress bar, the animation player, the date-time picker, and the tab
 * control with its pages. Each class keeps its own copy of its state, so that state can be set
 * before the window exists. CreateParams picks the window class and styles, InitWnd pushes the
 * stored state into the new window, and setters update both the copy and any existing window.
 * Control notifications come back through CNNotify, CNCommand and CNDrawItem. TTabSheet and
 * TPageControl keep links both ways: the page list lives in the control and a back pointer in each
 * sheet, and whichever is destroyed first clears the other's link.
 */
#include "ComCtrls.h"

#include "ImgList.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

// Smooth only takes effect through the style chosen here, when the window is created.
void TProgressBar::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = PROGRESS_CLASSA;
    p.SystemClass = true;
    p.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    if (Smooth) p.Style |= PBS_SMOOTH;
}

void TProgressBar::InitWnd() {
    TWinControl::InitWnd();
    // The range and position may have been set before the window existed, so they are sent now,
    // range first, so the position is not clamped to the control's default range.
    SendMessageA(HandleOrNull(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageA(HandleOrNull(), PBM_SETPOS, static_cast<WPARAM>(pos_), 0);
}

// The range is kept valid by moving the other end: with range 0..20, SetMin(50) gives 50..50, and
// SetMax does the same in reverse.
void TProgressBar::SetMin(int v) { SetRange(v, std::max(v, max_)); }

void TProgressBar::SetMax(int v) { SetRange(std::min(min_, v), v); }

// A minimum above the maximum throws and leaves everything unchanged. Otherwise the position is
// pulled into the new range: position 80 with SetRange(0, 50) becomes 50.
void TProgressBar::SetRange(int min, int max) {
    if (min > max)
        throw Exception("Progress bar range: the minimum " + std::to_string(min) + " is above the maximum " +
                        std::to_string(max));
    min_ = min;
    max_ = max;
    pos_ = std::max(min_, std::min(pos_, max_));
    if (HWND h = HandleOrNull()) {
        SendMessageA(h, PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
        SendMessageA(h, PBM_SETPOS, static_cast<WPARAM>(pos_), 0);
    }
}

// The position is clamped, not rejected: with range 0..100, SetPosition(-5) stores 0.
void TProgressBar::SetPosition(int v) {
    pos_ = std::max(min_, std::min(v, max_));
    if (HWND h = HandleOrNull()) SendMessageA(h, PBM_SETPOS, static_cast<WPARAM>(pos_), 0);
}

// ---- TAnimate ----

namespace {

// The system animations by their resource ids in shell32.
int CommonAviId(TCommonAVI v) {
    // aviNone, and any value not listed, gives 0, which CommonAviResource treats as having no
    // system clip.
    switch (v) {
        case aviFindFolder:
            return 150;
        case aviFindFile:
            return 151;
        case aviFindComputer:
            return 152;
        case aviCopyFiles:
            return 160;
        case aviCopyFile:
            return 161;
        case aviRecycleFile:
            return 162;
        case aviEmptyRecycle:
            return 163;
        case aviDeleteFile:
            return 164;
        case aviNone:
            break;
    }
    return 0;
}

// Our own copies of the animations that a system may lack, in the program's resources.
const char* OwnAviName(TCommonAVI v) { return v == aviRecycleFile ? "QC_AVI_RECYCLE" : nullptr; }

// The library is loaded once, on the first call, and kept for the process's lifetime. If loading
// fails, every call returns nullptr.
HMODULE Shell32() {
    static HMODULE module = LoadLibraryA("shell32.dll");
    return module;
}

// Reads the main header of an AVI clip: frame count and size. False when it is not one.
bool ReadAviHeader(const unsigned char* data, size_t size, int& frames, int& width, int& height) {
    // A clip starts with "RIFF", a 4-byte size and "AVI ". The scan then looks byte by byte for an
    // "avih" chunk that has its 8-byte chunk header plus the 40 bytes read below inside the
    // buffer. The little-endian fields at 16, 32 and 36 of the chunk data are the total frames,
    // the width and the height.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "AVI ", 4) != 0) return false;
    for (size_t i = 12; i + 8 + 40 <= size; ++i) {
        if (std::memcmp(data + i, "avih", 4) != 0) continue;
        auto dword = [&](size_t at) {
            const unsigned char* p = data + i + 8 + at;
            // The top byte is widened to unsigned before the shift by 24, so a value of 128 or
            // more does not shift into the sign bit of an int.
            return static_cast<int>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24));
        };
        frames = dword(16);
        width = dword(32);
        height = dword(36);
        return true;
    }
    return false;
}

}  // namespace

// shell32's copy is tried first, and the program's own resource only for the clips OwnAviName
// knows. On false, inst and name are left unchanged.
bool TAnimate::CommonAviResource(TCommonAVI v, HINSTANCE& inst, const char*& name) {
    const int id = CommonAviId(v);
    if (!id) return false;
    if (HMODULE shell = Shell32(); shell && FindResourceA(shell, MAKEINTRESOURCEA(id), "AVI")) {
        inst = shell;
        name = MAKEINTRESOURCEA(id);
        return true;
    }
    const char* own = OwnAviName(v);
    HINSTANCE self = GetModuleHandleA(nullptr);
    if (own && FindResourceA(self, own, "AVI")) {
        inst = self;
        name = own;
        return true;
    }
    return false;
}

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 100, 80);
}

void TAnimate::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = ANIMATE_CLASSA;
    p.SystemClass = true;
    p.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    if (Center) p.Style |= ACS_CENTER;
    if (Transparent) p.Style |= ACS_TRANSPARENT;
    if (Timers) p.Style |= ACS_TIMER;
}

void TAnimate::InitWnd() {
    TWinControl::InitWnd();
    OpenAnimation();  // starts playing when Active was set before
}

// A common clip and a file name exclude each other: setting one clears the other, then the clip is
// reopened at once.
void TAnimate::SetCommonAVI(TCommonAVI v) {
    commonAVI_ = v;
    fileName_.clear();
    OpenAnimation();
}

void TAnimate::SetFileName(const std::string& path) {
    fileName_ = path;
    commonAVI_ = aviNone;
    OpenAnimation();
}

// Opening first resets open_ and the frame data, so without a window the clip reads as closed.
// wasActive keeps the play state so that a playing clip resumes after being reopened.
void TAnimate::OpenAnimation() {
    const bool wasActive = active_;
    open_ = false;
    frameCount_ = frameWidth_ = frameHeight_ = 0;
    HWND h = HandleOrNull();
    if (!h) return;
    // ACM_OPEN with no name closes the current clip, which also stops playback; hence active_ is
    // cleared next.
    SendMessageA(h, ACM_OPENA, 0, 0);  // closes what was open
    active_ = false;
    // The bounds are saved here so they can be put back after opening, since the control may
    // resize itself to the clip.
    const TRect bounds = BoundsRect();

    std::vector<unsigned char> header;
    BOOL ok = FALSE;
    if (!fileName_.empty()) {
        ok = static_cast<BOOL>(SendMessageA(h, ACM_OPENA, 0, reinterpret_cast<LPARAM>(fileName_.c_str())));
        std::ifstream f(fileName_, std::ios::binary);
        header.resize(8192);
        f.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        // Only the first 8192 bytes are read. A short or missing file leaves a shorter or empty
        // buffer, and then ReadAviHeader finds nothing and the frame data stays 0.
        header.resize(static_cast<size_t>(f.gcount()));
    } else if (commonAVI_ != aviNone) {
        HINSTANCE inst = nullptr;
        const char* name = nullptr;
        if (CommonAviResource(commonAVI_, inst, name)) {
            ok = static_cast<BOOL>(
                SendMessageA(h, ACM_OPENA, reinterpret_cast<WPARAM>(inst), reinterpret_cast<LPARAM>(name)));
            if (HRSRC res = FindResourceA(inst, name, "AVI")) {
                if (HGLOBAL mem = LoadResource(inst, res)) {
                    const auto* data = static_cast<const unsigned char*>(LockResource(mem));
                    // System clips are cut to the same 8192 bytes as files, so an "avih" chunk
                    // beyond that is not found.
                    const size_t size = std::min<size_t>(SizeofResource(inst, res), 8192);
                    if (data) header.assign(data, data + size);
                }
            }
        }
    } else {
        // With no source the control stays closed and stopped; wasActive is not replayed.
        return;
    }
    // A clip the control refused leaves open_ false and active_ false, and the saved bounds are
    // not put back.
    if (!ok) return;
    open_ = true;
    ReadAviHeader(header.data(), header.size(), frameCount_, frameWidth_, frameHeight_);
    // The system sizes a control that does not centre its clip to the clip; only AutoSize may.
    if (AutoSize && frameWidth_ > 0 && frameHeight_ > 0)
        SetBounds(Left(), Top(), frameWidth_, frameHeight_);
    else
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (OnOpen) OnOpen(this);
    // SetActive runs after OnOpen, so the handler sees the clip open but not yet playing again.
    if (wasActive) SetActive(true);
}

// Without a window only the wish is stored, and OpenAnimation plays it once the window is made.
// With a window, play starts only on an open clip: -1 repeats forever and frames 0 to 0xFFFF play
// the whole clip. active_ is set from whether the control accepted.
void TAnimate::SetActive(bool v) {
    HWND h = HandleOrNull();
    if (!h) {
        active_ = v;
        return;
    }
    if (v) {
        if (!open_) return;
        active_ = SendMessageA(h, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)) != 0;
    } else {
        if (active_) SendMessageA(h, ACM_STOP, 0, 0);
        active_ = false;
    }
}

// Returns true only for the start and stop codes it turns into events; other codes go back to the
// caller as unhandled.
bool TAnimate::CNCommand(WORD code) {
    switch (code) {
        case ACN_START:
            if (OnStart) OnStart(this);
            return true;
        case ACN_STOP:
            if (OnStop) OnStop(this);
            return true;
        default:
            return false;
    }
}

// ---- TDateTimePicker ----

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), value_(Now()) {
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
}

void TDateTimePicker::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = DATETIMEPICK_CLASSA;
    p.SystemClass = true;
    p.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    if (DateMode == dmUpDown) p.Style |= DTS_UPDOWN;
}

// The format goes in before the value, so the value is shown in the chosen format from the start.
void TDateTimePicker::InitWnd() {
    TWinControl::InitWnd();
    if (!format_.empty()) SendMessageA(HandleOrNull(), DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format_.c_str()));
    SetDateTime(value_);
}

// With a window, its current value is read. The stored value_ is returned when there is no window,
// when the control holds no valid date, or when conversion throws.
TDateTime TDateTimePicker::DateTime() const {
    if (HWND h = HandleOrNull()) {
        SYSTEMTIME st{};
        if (SendMessageA(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) {
            try {
                return SystemTimeToDateTime(st);
            } catch (const Exception&) {}
        }
    }
    return value_;
}

// The value is stored even without a window; InitWnd passes it on once the window exists.
void TDateTimePicker::SetDateTime(TDateTime v) {
    value_ = v;
    if (HWND h = HandleOrNull()) {
        SYSTEMTIME st{};
        DateTimeToSystemTime(v, st);
        SendMessageA(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}

// An empty format sends a null pointer, which returns the control to its default format.
void TDateTimePicker::SetFormat(const std::string& fmt) {
    format_ = fmt;
    if (HWND h = HandleOrNull())
        SendMessageA(h, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format_.empty() ? nullptr : format_.c_str()));
}

// A change that carries no valid date leaves value_ as it was. OnChange fires in either case, and
// once value_ is updated where the date is valid.
bool TDateTimePicker::CNNotify(NMHDR* hdr, LRESULT& result) {
    if (hdr->code != DTN_DATETIMECHANGE) return false;
    auto* change = reinterpret_cast<NMDATETIMECHANGE*>(hdr);
    if (change->dwFlags == GDT_VALID) {
        try {
            value_ = SystemTimeToDateTime(change->st);
        } catch (const Exception&) {}
    }
    result = 0;
    if (OnChange) OnChange(this);
    return true;
}

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    // The page control shows its active page only.
    SetVisible(false);
}

// The sheet unlinks itself so the page list never keeps a pointer to a destroyed sheet.
TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TTabSheet";
}

// Moving to another control first leaves the old one, which clears pageControl_ through
// RemovePage. Then the sheet is reparented and added at the end of the new control's pages.
void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pc;
    SetParent(pc);
    if (pc) pc->InsertPage(this);
}

// The index comes from the control's own list, so it changes when earlier pages are removed; it is
// -1 when the sheet belongs to no control.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// Tab texts are copies made in UpdateTabs, so a caption change rebuilds every tab.
void TTabSheet::SetCaption(const std::string& v) {
    TWinControl::SetCaption(v);
    if (pageControl_) pageControl_->UpdateTabs();
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

// Only the back pointers are cleared; the sheets are not freed here, and sheets destroyed later no
// longer call into this control.
TPageControl::~TPageControl() {
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = WC_TABCONTROLA;
    p.SystemClass = true;
    switch (TabPosition) {
        case tpTop:
            break;
        case tpBottom:
            p.Style |= TCS_BOTTOM;
            break;
        case tpLeft:
            p.Style |= TCS_VERTICAL | TCS_MULTILINE;
            break;
        case tpRight:
            p.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE;
            break;
    }
    if (MultiLine) p.Style |= TCS_MULTILINE;
    if (OwnerDraw) p.Style |= TCS_OWNERDRAWFIXED;
    if (Style == tsButtons) p.Style |= TCS_BUTTONS;
    if (Style == tsFlatButtons) p.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    if (TabWidth > 0) p.Style |= TCS_FIXEDWIDTH;
}

void TPageControl::InitWnd() {
    TWinControl::InitWnd();
    ShowActive();  // the pages have their windows now: the active one goes in front
}

// Runs after the tab window exists but before the page windows. Setting the image list and the tab
// size first lets AlignRect return the final page area.
void TPageControl::BeforeChildWindows() {
    // The tabs take their room before the pages are made, so that the pages are made in the rest.
    HWND h = HandleOrNull();
    if (Images) SendMessageA(h, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(Images->Handle()));
    if (TabHeight > 0 || TabWidth > 0) SendMessageA(h, TCM_SETITEMSIZE, 0, MAKELPARAM(TabWidth, TabHeight));
    UpdateTabs();
}

// Returns nullptr when there are no pages or the active index is -1.
TTabSheet* TPageControl::ActivePage() const {
    return active_ >= 0 && active_ < PageCount() ? pages_[static_cast<size_t>(active_)] : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    SetActivePageIndex(static_cast<int>(it - pages_.begin()));
}

// -1 is allowed and means no page; any other index out of range is ignored without an error.
void TPageControl::SetActivePageIndex(int v) {
    if (v < -1 || v >= PageCount()) return;
    active_ = v;
    if (HWND h = HandleOrNull()) SendMessageA(h, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
    ShowActive();
}

// A page already in the list is ignored. The first page added becomes active when none was.
void TPageControl::InsertPage(TTabSheet* page) {
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    pages_.push_back(page);
    if (active_ < 0) active_ = 0;
    UpdateTabs();
}

// The active index follows its page where it can. With pages A, B, C and C active (2), removing A
// gives 1, still C. Removing the active B (1) keeps index 1, which is now C. Removing C while it
// is active and last gives 1, which is B. Removing the only page gives -1.
void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (active_ >= PageCount())
        active_ = PageCount() - 1;
    else if (index < active_)
        --active_;
    UpdateTabs();
}

// Every tab is deleted and rebuilt from the page list. Each tab keeps its page pointer in lParam.
// The caption is copied because pszText is not const. ShowActive runs even without a window, so
// page visibility follows active_.
void TPageControl::UpdateTabs() {
    HWND h = HandleOrNull();
    if (h) {
        SendMessageA(h, TCM_DELETEALLITEMS, 0, 0);
        for (size_t i = 0; i < pages_.size(); ++i) {
            std::string caption = pages_[i]->Caption();
            TCITEMA item{};
            item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
            item.pszText = &caption[0];
            item.iImage = Images ? pages_[i]->ImageIndex : -1;
            item.lParam = reinterpret_cast<LPARAM>(pages_[i]);
            SendMessageA(h, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
        }
        SendMessageA(h, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
    }
    ShowActive();
}

// Pages are sized first. The active page is shown, then the others are hidden, and the active page
// is raised above its siblings.
void TPageControl::ShowActive() {
    AlignControls();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (static_cast<int>(i) == active_) pages_[i]->SetVisible(true);
    for (size_t i = 0; i < pages_.size(); ++i)
        if (static_cast<int>(i) != active_) pages_[i]->SetVisible(false);
    if (TTabSheet* page = ActivePage()) page->BringToFront();
}

// TCM_ADJUSTRECT with FALSE turns the client rectangle into the area under the tabs. When the
// control is too small for its tabs, the result is clamped to zero width or height instead of
// going negative.
TRect TPageControl::AlignRect() {
    TRect c = ClientRect();
    HWND h = HandleOrNull();
    if (!h) return c;
    RECT rc{c.Left, c.Top, c.Right, c.Bottom};
    SendMessageA(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return TRect{rc.left, rc.top, rc.right, rc.bottom};
}

// Only pages whose bounds differ are moved, so an unchanged layout causes no SetBounds calls.
void TPageControl::AlignControls() {
    TWinControl::AlignControls();
    const TRect r = AlignRect();
    for (TTabSheet* page : pages_)
        if (page->BoundsRect() != r) page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// Tab changes are never vetoed. After a change, the new selection is read back from the control,
// and OnChange fires only when it names a different, existing page, after that page is shown.
bool TPageControl::CNNotify(NMHDR* hdr, LRESULT& result) {
    switch (hdr->code) {
        case TCN_SELCHANGING:
            result = FALSE;  // the page may change
            return true;
        case TCN_SELCHANGE: {
            const int index = static_cast<int>(SendMessageA(HandleOrNull(), TCM_GETCURSEL, 0, 0));
            result = 0;
            if (index < 0 || index >= PageCount() || index == active_) return true;
            active_ = index;
            ShowActive();
            if (OnChange) OnChange(this);
            return true;
        }
        default:
            return false;
    }
}

// Only tab items are drawn here. The DC state is saved and restored so that the font, colours and
// background mode chosen here do not leak into later drawing. By default an image is drawn 4
// pixels from the left and centred vertically, and the caption is centred in the space to its
// right.
bool TPageControl::CNDrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_TAB) return false;
    const int index = static_cast<int>(dis->itemID);
    const TRect rect{dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom};
    const bool active = (dis->itemState & ODS_SELECTED) != 0;
    HDC dc = dis->hDC;
    const int saved = SaveDC(dc);
    SelectObject(dc, Font().Handle());
    SetTextColor(dc, ColorToRGB(Font().Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    if (OnDrawTab) {
        OnDrawTab(this, index, rect, active, dc);
    } else {
        RECT rc = dis->rcItem;
        FillRect(dc, &rc, ColorBrush(Color()));
        if (Images && index >= 0 && index < PageCount() && pages_[static_cast<size_t>(index)]->ImageIndex >= 0) {
            Images->Draw(dc, rc.left + 4, rc.top + (rc.bottom - rc.top - Images->Height()) / 2,
                         pages_[static_cast<size_t>(index)]->ImageIndex);
            rc.left += Images->Width() + 4;
        }
        if (index >= 0 && index < PageCount()) {
            const std::string caption = pages_[static_cast<size_t>(index)]->Caption();
            SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &rc,
                      DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        }
    }
    RestoreDC(dc, saved);
    return true;
}

// The text buffer holds MAX_PATH characters, and longer item text comes back cut to fit. If the
// query fails, the zero-filled buffer yields an empty string.
std::string TreeItemText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = "";
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    return text;
}
