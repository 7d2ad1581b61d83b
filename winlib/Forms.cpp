/*
 * Runs the forms layer: top-level form windows, modal showing, a vertically scrolling box, the
 * application object and the keyboard handling shared by every loop here. A form's window styles
 * come from its border style and icons through FormStyleBits, which is also used to estimate
 * client sizes before the window exists. ShowModal disables the thread's other visible windows and
 * pumps messages until a result is set; Close, the loops and the dialog-key code meet in
 * modalResult_, inModal_ and terminated_. Every loop passes each message to DispatchOneMessage,
 * which handles Tab, Enter and Escape for our forms first. A message-filter hook installed by
 * TApplication brings the same handling into system dialog loops. Release and focus restoring work
 * through private posted messages that the form's Dispatch handles later.
 */
#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

// Set by the first TApplication constructed and cleared by its destructor; many functions here
// check it for null.
TApplication* Application = nullptr;
// When set, ShowModal returns its result and does nothing else: no windows are disabled and no
// loop runs.
std::function<TModalResult(TCustomForm*)> TCustomForm::ShowModalHook;
// When set, ShowMessageBox calls it instead of MessageBoxA.
std::function<int(HWND, const std::string&, const std::string&, UINT)> MessageBoxHook;

namespace {
// Private messages: a release request posted by Release, and the deferred focusing posted on
// WM_SETFOCUS.
constexpr UINT WM_QC_RELEASE = WM_APP + 0x3A1;
constexpr UINT WM_QC_FOCUS_ACTIVE = WM_APP + 0x3A2;

// The windows that wait while a modal form shows.
struct ModalWaiting {
    // The modal form's own window, which is never collected.
    HWND self;
    std::vector<HWND> windows;
};
// EnumThreadWindows callback; lp carries the ModalWaiting. Only windows that are visible and
// enabled are collected, so re-enabling them afterwards restores exactly what was disabled.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWaitingWindow(HWND h, LPARAM lp) {
    auto* w = reinterpret_cast<ModalWaiting*>(lp);
    if (h != w->self && IsWindowVisible(h) && IsWindowEnabled(h)) w->windows.push_back(h);
    return TRUE;
}

// ex is only OR-ed into, so the caller must start it at zero. Example: bsSingle with biSystemMenu
// and biMinimize gives the clip bits plus WS_CAPTION, WS_BORDER, WS_SYSMENU and WS_MINIMIZEBOX,
// and ex stays zero.
DWORD FormStyleBits(TFormBorderStyle bs, TBorderIcons icons, DWORD& ex) {
    DWORD s = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (bs) {
        case bsNone:
            s |= WS_POPUP;
            break;
        case bsSingle:
            s |= WS_CAPTION | WS_BORDER;
            break;
        case bsSizeable:
            s |= WS_CAPTION | WS_THICKFRAME;
            break;
        case bsDialog:
            s |= WS_POPUP | WS_CAPTION;
            ex |= WS_EX_DLGMODALFRAME;
            break;
        case bsToolWindow:
            s |= WS_CAPTION;
            ex |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            s |= WS_CAPTION | WS_THICKFRAME;
            ex |= WS_EX_TOOLWINDOW;
            break;
    }
    if (bs != bsNone && (icons & biSystemMenu)) {
        s |= WS_SYSMENU;
        // Minimize and maximize boxes exist only for single and sizeable borders; dialogs and tool
        // windows never get them.
        if (bs == bsSingle || bs == bsSizeable) {
            if (icons & biMinimize) s |= WS_MINIMIZEBOX;
            if (icons & biMaximize) s |= WS_MAXIMIZEBOX;
        }
    }
    return s;
}
// True for a keyboard message whose target's root window belongs to a TCustomForm; form receives
// that form or stays null.
bool IsOurFormKey(const MSG& msg, TCustomForm*& form) {
    form = nullptr;
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    form = dynamic_cast<TCustomForm*>(TControl::FromHandle(GetAncestor(msg.hwnd, GA_ROOT)));
    return form != nullptr;
}

// A system modal loop (a dialog box's) offers every message here before its own dialog handling. The
// keys aimed into one of our forms are handled as our own loops handle them, and the loop does not see
// them again: an embedded foreign dialog is neither ended by Escape or Enter nor navigated by Tab.
LRESULT CALLBACK FormKeysInForeignLoop(int code, WPARAM wp, LPARAM lp) {
    // MSGF_DIALOGBOX marks a message from a dialog box's modal loop, with lp pointing at the MSG;
    // returning nonzero tells the system the message was handled.
    if (code == MSGF_DIALOGBOX && lp) {
        MSG& msg = *reinterpret_cast<MSG*>(lp);
        TCustomForm* form = nullptr;
        if (IsOurFormKey(msg, form)) {
            DispatchOneMessage(msg);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Outside all that its containers show (a panel folded to its title hides what lies below it). The
// content of a scroll box counts as shown wherever it lies: focusing it scrolls it into view.
bool ClippedAway(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    for (HWND p = GetAncestor(h, GA_PARENT); p && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD);
         h = p, p = GetAncestor(p, GA_PARENT)) {
        if (dynamic_cast<TScrollBox*>(TControl::FromHandle(p))) {
            GetWindowRect(p, &r);
            continue;
        }
        RECT shown;
        GetClientRect(p, &shown);
        MapWindowPoints(p, HWND_DESKTOP, reinterpret_cast<POINT*>(&shown), 2);
        if (!IntersectRect(&r, &r, &shown)) return true;
    }
    return false;
}

// A null handle is never usable.
bool UsableWindow(HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h) && !ClippedAway(h); }

// Every scroll box round the window scrolls it (or the control of the box that holds it) into view.
void ScrollIntoView(HWND h) {
    // At each scroll box found, h is its direct child, so each nested box scrolls the child it
    // holds; a foreign child window, having no TControl, is skipped.
    for (HWND p = GetAncestor(h, GA_PARENT); p && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD);
         h = p, p = GetAncestor(p, GA_PARENT)) {
        auto* box = dynamic_cast<TScrollBox*>(TControl::FromHandle(p));
        if (TControl* c = box ? TControl::FromHandle(h) : nullptr) box->ScrollInView(c);
    }
}

// Covered whole by a visible sibling above it (a restart button under its tree view).
bool CoveredBySibling(HWND h) {
    // GW_HWNDPREV steps to the siblings above in z-order; only full coverage counts, a partial
    // overlap keeps the stop.
    RECT r;
    GetWindowRect(h, &r);
    for (HWND s = GetWindow(h, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV)) {
        if (!IsWindowVisible(s)) continue;
        RECT o;
        GetWindowRect(s, &o);
        if (o.left <= r.left && o.top <= r.top && o.right >= r.right && o.bottom >= r.bottom) return true;
    }
    return false;
}

bool IsRadioButton(HWND h) {
    char cls[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    // BS_TYPEMASK isolates the button type from the other style bits.
    const LONG_PTR type = GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK;
    return lstrcmpiA(cls, "Button") == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// The tab stops inside a control, in tab order: each child control that is a stop, then what it holds;
// then the foreign child windows (a system dialog's tree view moved in) in their window order. Hidden
// or disabled windows are left out with all they hold.
void CollectTabStops(TControl* c, std::vector<HWND>& stops) {
    // Indices into stops of this container's direct radio buttons; nested containers thin their
    // own in the recursive call, which only appends, so these indices stay valid.
    std::vector<size_t> radios;
    for (int i = 0; i < c->ControlCount(); ++i) {
        TControl* child = c->Controls(i);
        HWND h = child->HandleOrNull();
        // An unusable control is skipped together with everything it holds; a usable one that is
        // not a stop still has its children collected.
        if (!UsableWindow(h)) continue;
        if (child->TabStop() && !CoveredBySibling(h)) {
            if (IsRadioButton(h)) radios.push_back(stops.size());
            stops.push_back(h);
        }
        CollectTabStops(child, stops);
    }
    if (HWND self = c->HandleOrNull()) {
        for (HWND h = GetWindow(self, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            // Windows with a TControl were handled in the loop above; only foreign ones are taken
            // here.
            if (TControl::FromHandle(h) || !UsableWindow(h)) continue;
            if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_TABSTOP) && !CoveredBySibling(h)) stops.push_back(h);
        }
    }
    // Of the radio buttons of one container only the checked one (or the focused one, or else the
    // first) is a stop; the arrow keys move within the group.
    if (radios.size() < 2) return;
    // The last checked radio is kept, a focused one overrides it, and the first is kept if
    // neither. Example: radios at 2, 5 and 7 with 5 checked and none focused: 7 and 2 are erased.
    size_t keep = radios.front();
    for (size_t at : radios)
        if (SendMessageA(stops[at], BM_GETCHECK, 0, 0) == BST_CHECKED) keep = at;
    for (size_t at : radios)
        if (stops[at] == GetFocus()) keep = at;
    // Erasing from the highest index down keeps the lower indices still to be erased correct.
    for (auto it = radios.rbegin(); it != radios.rend(); ++it)
        if (*it != keep) stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*it));
}

// Whether the control is one of the form's (still there, somewhere below it).
bool Holds(const TControl* form, const TControl* c) {
    // Depth-first search of the control tree; the focus code uses it to be sure the remembered
    // active control has not been removed from the form.
    for (int i = 0; i < form->ControlCount(); ++i)
        if (form->Controls(i) == c || Holds(form->Controls(i), c)) return true;
    return false;
}

HHOOK InstallFormKeysHook() {
    // A message-filter hook for this thread only, so it sees the thread's own dialog box loops.
    return SetWindowsHookExA(WH_MSGFILTER, FormKeysInForeignLoop, nullptr, GetCurrentThreadId());
}
}  // namespace

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner, const std::string& className)
    : TWinControl(AOwner), className_(className) {
    // Forms start hidden; placing and showing happen in SetVisible(true).
    SetVisible(false);
    color_ = clBtnFace;
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    // Keeps Application from pointing at a deleted main form.
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::CreateParams(TCreateParams& p) {
    DWORD ex = 0;
    p.WinClassName = className_;
    p.Style = FormStyleBits(borderStyle_, borderIcons_, ex);
    p.ExStyle = ex;
    if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
    if (DoubleBuffered()) p.ExStyle |= WS_EX_COMPOSITED;
    if (!Enabled()) p.Style |= WS_DISABLED;
    p.ClassStyle = CS_DBLCLKS;
    // A form owned by another form stays above it.
    p.WndParent = nullptr;
    // The nearest form up the owner chain becomes the owner window.
    for (TComponent* o = Owner(); o; o = o->Owner()) {
        if (auto* f = dynamic_cast<TCustomForm*>(o)) {
            p.WndParent = f->Handle();
            break;
        }
    }
}

void TCustomForm::InitWnd() {
    // The executable's MAINICON resource, if present, serves as both the big and the small icon.
    HICON big = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
    if (big) {
        SendMessageA(HandleOrNull(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        SendMessageA(HandleOrNull(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(big));
    }
    // clientW_ and clientH_ hold client sizes requested before the window existed (negative for
    // none); they are applied now that real frame metrics are available.
    if (clientW_ >= 0) SetClientWidth(clientW_);
    if (clientH_ >= 0) SetClientHeight(clientH_);
    TWinControl::InitWnd();
}

void TCustomForm::DoCreate() {
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

// Without a window the client size is estimated: the requested client size if both were set,
// otherwise the outer size less the frame AdjustWindowRectEx reports, clamped at zero. Example:
// width 320 with a frame adding 16 pixels gives 304.
TRect TCustomForm::ClientRect() const {
    if (HandleOrNull()) return TWinControl::ClientRect();
    if (clientW_ >= 0 && clientH_ >= 0) return TRect{0, 0, clientW_, clientH_};
    DWORD ex = 0;
    DWORD style = FormStyleBits(borderStyle_, borderIcons_, ex);
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    return TRect{0, 0, std::max(0, Width() - static_cast<int>(r.right - r.left)),
                 std::max(0, Height() - static_cast<int>(r.bottom - r.top))};
}

void TCustomForm::SetClientWidth(int v) {
    DWORD ex = 0;
    DWORD style = FormStyleBits(borderStyle_, borderIcons_, ex);
    // The height of 100 is only a placeholder; just the horizontal frame is used.
    RECT r{0, 0, v, 100};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    // Stored only while no window exists; InitWnd reapplies it. With a window, a second step
    // corrects by the real difference: asked 300, got 296, the width grows by 4.
    clientW_ = HandleOrNull() ? -1 : v;
    SetWidth(r.right - r.left);
    if (HandleOrNull() && ClientWidth() != v) SetWidth(Width() + v - ClientWidth());
}

void TCustomForm::SetClientHeight(int v) {
    DWORD ex = 0;
    DWORD style = FormStyleBits(borderStyle_, borderIcons_, ex);
    RECT r{0, 0, 100, v};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    clientH_ = HandleOrNull() ? -1 : v;
    SetHeight(r.bottom - r.top);
    if (HandleOrNull() && ClientHeight() != v) SetHeight(Height() + v - ClientHeight());
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    formStyle_ = v;
    // With a window the change applies at once; otherwise CreateParams applies it at creation.
    if (HandleOrNull())
        SetWindowPos(HandleOrNull(), v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderWidth(int v) {
    // Negative widths become zero, and an unchanged width skips the realign.
    v = std::max(0, v);
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
}

// Aligned children are inset by the border on each side; Right and Bottom are clamped so the
// rectangle never inverts. Example: client width 100 with border 60 gives Left 60 and Right
// max(60, 40) = 60.
TRect TCustomForm::AlignRect() {
    TRect r = ClientRect();
    r.Left += borderWidth_;
    r.Top += borderWidth_;
    r.Right = std::max(r.Left, r.Right - borderWidth_);
    r.Bottom = std::max(r.Top, r.Bottom - borderWidth_);
    return r;
}

TWindowState TCustomForm::WindowState() const {
    HWND h = HandleOrNull();
    // With no window the state is always wsNormal.
    if (!h) return wsNormal;
    if (IsIconic(h)) return wsMinimized;
    if (IsZoomed(h)) return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState v) {
    HWND h = Handle();
    ShowWindow(h, v == wsMinimized ? SW_MINIMIZE : v == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

// Runs only once. A centering position with a visible target form centers on that form's window
// rectangle; a centering position without one centers on the work area; any other position leaves
// the bounds as they are. Negative results are clamped to zero.
void TCustomForm::PlaceOnFirstShow() {
    if (placed_) return;
    placed_ = true;
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    TCustomForm* center = nullptr;
    if (position_ == poMainFormCenter && Application) center = Application->MainForm();
    if (position_ == poOwnerFormCenter) center = dynamic_cast<TCustomForm*>(Owner());
    // A form never centers on itself (the main form asking for poMainFormCenter) and falls back to
    // the work area.
    if (center == this) center = nullptr;
    if (center && center->HandleOrNull() && IsWindowVisible(center->HandleOrNull())) {
        RECT r;
        GetWindowRect(center->HandleOrNull(), &r);
        area = r;
    } else if (position_ != poScreenCenter && position_ != poMainFormCenter && position_ != poOwnerFormCenter) {
        return;
    }
    int x = area.left + ((area.right - area.left) - Width()) / 2;
    int y = area.top + ((area.bottom - area.top) - Height()) / 2;
    SetBounds(std::max(0, x), std::max(0, y), Width(), Height());
}

void TCustomForm::SetVisible(bool v) {
    if (!v) {
        // OnHide fires only when the form was actually visible before.
        const bool was = HandleOrNull() && IsWindowVisible(HandleOrNull());
        TWinControl::SetVisible(false);
        if (was && OnHide) OnHide(this);
        return;
    }
    HWND h = Handle();
    // Placing happens before the window first becomes visible.
    PlaceOnFirstShow();
    const bool was = IsWindowVisible(h) != FALSE;
    TWinControl::SetVisible(true);
    // OnShow fires only on the change from hidden to shown; a minimized form is restored as it
    // shows.
    if (!was) {
        ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW);
        if (OnShow) OnShow(this);
    }
}

void TCustomForm::BringToFront() {
    if (!HandleOrNull()) return;
    // The system may refuse the foreground change; BringWindowToTop also raises the window in
    // z-order.
    SetForegroundWindow(HandleOrNull());
    BringWindowToTop(HandleOrNull());
}

// Only remembered; the focus moves there when WM_QC_FOCUS_ACTIVE is handled.
void TCustomForm::SetActiveControl(TControl* c) { activeControl_ = c; }

// Returns false when the form has no tab stops. Moves wrap around: with 4 stops and the focus at
// 3, forward gives 0; at 0, backward gives (0 + 3) % 4 = 3. With no stop holding the focus,
// forward starts at the first and backward at the last.
bool TCustomForm::SelectNext(bool forward) {
    std::vector<HWND> stops;
    CollectTabStops(this, stops);
    if (stops.empty()) return false;
    const HWND focus = GetFocus();
    const int n = static_cast<int>(stops.size());
    // The focus is at the innermost stop that is or holds the focused window (a page control holds the
    // stops of its pages; a combo box holds its edit): stops come before those they hold.
    int at = -1;
    // No break: later matches win, and the stops held come after their holders.
    for (int i = 0; i < n; ++i)
        if (stops[static_cast<size_t>(i)] == focus || IsChild(stops[static_cast<size_t>(i)], focus)) at = i;
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    ::SetFocus(stops[static_cast<size_t>(next)]);
    ScrollIntoView(stops[static_cast<size_t>(next)]);
    // An edit reached by Tab has its text selected, as in a dialog box.
    const HWND now = GetFocus();
    if (now && (SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessageA(now, EM_SETSEL, 0, -1);
    return true;
}

void TCustomForm::Close() {
    // In a modal loop, Close only sets a result (mrCancel if none) and posts WM_NULL to wake
    // GetMessage so the loop sees it; OnCloseQuery and OnClose are not called then.
    if (inModal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        if (HandleOrNull()) PostMessageA(HandleOrNull(), WM_NULL, 0, 0);
        return;
    }
    if (OnCloseQuery) {
        bool can = true;
        OnCloseQuery(this, can);
        if (!can) return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    // The main form hides and ends the application for every action except caNone.
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide:
            Hide();
            break;
        case caMinimize:
            SetWindowState(wsMinimized);
            break;
        case caFree:
            Release();
            break;
        default:
            break;
    }
}

// With a window, deletion waits for the posted message, so the code now running on the form
// finishes first; without one the form is deleted at once and must not be used after this returns.
void TCustomForm::Release() {
    if (HandleOrNull())
        PostMessageA(HandleOrNull(), WM_QC_RELEASE, 0, 0);
    else
        delete this;
}

TModalResult TCustomForm::ShowModal() {
    // When ShowModalHook is set, none of the steps below run.
    if (ShowModalHook) return ShowModalHook(this);
    modalResult_ = mrNone;
    inModal_ = true;
    HWND self = Handle();
    // Every other window of the thread waits while the form is shown.
    ModalWaiting waiting{self, {}};
    // Windows are collected and disabled before the form shows, so input can reach only the form.
    EnumThreadWindows(GetCurrentThreadId(), CollectWaitingWindow, reinterpret_cast<LPARAM>(&waiting));
    std::vector<HWND>& disabled = waiting.windows;
    for (HWND h : disabled) EnableWindow(h, FALSE);
    Show();
    SetForegroundWindow(self);
    MSG msg;
    // The loop ends when modalResult_ is set, when the form is destroyed or hidden (mrCancel), or
    // on WM_QUIT or a GetMessage error.
    while (modalResult_ == mrNone) {
        if (!IsWindow(self) || !IsWindowVisible(self)) {
            modalResult_ = mrCancel;
            break;
        }
        BOOL r = GetMessageA(&msg, nullptr, 0, 0);
        if (r <= 0) {
            // The quit is posted again so the outer loop, such as Run, also sees it and ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        DispatchOneMessage(msg);
    }
    // Windows destroyed during the modal loop are skipped; re-enabling comes before Hide, so an
    // enabled window is there to activate when the form goes.
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    Hide();
    inModal_ = false;
    return modalResult_;
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        // Routed through Close; returning here keeps the default handling, which would destroy the
        // window, from running.
        case WM_CLOSE:
            Close();
            m.Result = 0;
            return;
        case WM_ENDSESSION:
            // The session ends (log-off, shut-down): the main form closes as when the user closes it.
            if (m.WParam && Application && Application->MainForm() == this) Close();
            m.Result = 0;
            return;
        case WM_QC_RELEASE:
            // Nothing of this object may be touched after the delete, hence the immediate return.
            delete this;
            return;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(m.LParam);
            // A zero constraint leaves the system's limit as it is.
            if (Constraints().MinWidth > 0) mm->ptMinTrackSize.x = Constraints().MinWidth;
            if (Constraints().MinHeight > 0) mm->ptMinTrackSize.y = Constraints().MinHeight;
            if (Constraints().MaxWidth > 0) mm->ptMaxTrackSize.x = Constraints().MaxWidth;
            if (Constraints().MaxHeight > 0) mm->ptMaxTrackSize.y = Constraints().MaxHeight;
            m.Result = 0;
            return;
        }
        case WM_SIZE:
            if (Application && Application->MainForm() == this) {
                if (m.WParam == SIZE_MINIMIZED && Application->OnMinimize) Application->OnMinimize(Application);
                if (m.WParam == SIZE_RESTORED && Application->OnRestore) Application->OnRestore(Application);
            }
            break;
        case WM_SETFOCUS:
            // The form itself has been given the focus (it was activated): its active control takes it,
            // so that typing goes where the form's tab order starts or where the user left it. Done
            // once the activation that gave the focus is over, or that would take it back.
            TWinControl::Dispatch(m);
            // Posted so the focusing happens after the activation that gave the form the focus.
            PostMessageA(HandleOrNull(), WM_QC_FOCUS_ACTIVE, 0, 0);
            return;
        case WM_QC_FOCUS_ACTIVE:
            // Focuses only if nothing else took the focus meanwhile, the control is still on the
            // form and it can take the focus.
            if (GetFocus() == HandleOrNull() && activeControl_ && activeControl_ != this &&
                Holds(this, activeControl_) && activeControl_->CanFocus())
                activeControl_->SetFocus();
            return;
        case WM_ACTIVATE:
            // OnActivate fires for both WA_ACTIVE and WA_CLICKACTIVE; the message still goes on to
            // the base class.
            if (LOWORD(m.WParam) != WA_INACTIVE) {
                if (OnActivate) OnActivate(this);
            } else if (OnDeactivate) {
                OnDeactivate(this);
            }
            break;
        default:
            break;
    }
    TWinControl::Dispatch(m);
}

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) { SetParentColor(true); }

void TScrollBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TScrollBox";
    // Unless BorderNone is set, the box gets a sunken client edge.
    if (!BorderNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::InitWnd() {
    // A scroll-bar control rather than the window's own bar: only a control asks its parent for the
    // brush of its track (WM_CTLCOLORSCROLLBAR), so only it can show VertScrollBarColor.
    bar_ = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | WS_CLIPSIBLINGS | SBS_VERT, 0, 0, 0, 0, HandleOrNull(),
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    TWinControl::InitWnd();
}

// The bar is shown only while the content is taller than the client area.
bool TScrollBox::BarShown() const { return vrange_ > ClientRect().Height(); }

// Children are laid out in a rectangle moved up by vpos_, at least as tall as the client area or
// the content. Example: client 200x150, vrange_ 400, vpos_ 100, a 17-pixel bar: {0, -100, 183,
// 300}.
TRect TScrollBox::AlignRect() {
    TRect c = ClientRect();
    const int width = std::max(0, c.Width() - (bar_ && BarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0));
    return TRect{0, -vpos_, width, -vpos_ + std::max(c.Height(), vrange_)};
}

void TScrollBox::AlignControls() {
    // The range is what the aligned children need, stacked, or the lowest other child.
    int range = 0, lowest = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        // Top and bottom aligned children stack, so their heights add; alNone children count by
        // their lowest edge, with vpos_ added back to undo the scroll. Example: Top 20, height 50,
        // vpos_ 30 gives 100.
        if (c->Align() == alTop || c->Align() == alBottom)
            range += c->Height();
        else if (c->Align() == alNone)
            lowest = std::max(lowest, c->Top() + vpos_ + c->Height());
    }
    // The range is set before the base class aligns, so AlignRect sees the new range.
    vrange_ = std::max(range, lowest);
    UpdateScrollBar();
    TWinControl::AlignControls();
}

void TScrollBox::UpdateScrollBar() {
    const int page = ClientRect().Height();
    int maxPos = std::max(0, vrange_ - page);
    // When the content shrinks, the position is pulled back into range.
    if (vpos_ > maxPos) vpos_ = maxPos;
    if (!bar_) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // When nothing scrolls, the range is 0 to 0 with no page; otherwise positions run from 0 to
    // vrange_ minus the page.
    si.nMax = vrange_ > page ? vrange_ - 1 : 0;
    si.nPage = static_cast<UINT>(vrange_ > page ? page : 0);
    si.nPos = vpos_;
    SetScrollInfo(bar_, SB_CTL, &si, TRUE);
    PlaceScrollBar();
}

void TScrollBox::PlaceScrollBar() {
    if (!bar_) return;
    const TRect c = ClientRect();
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const bool shown = BarShown();
    // The bar sits at the client area's right edge at full height and is shown or hidden in the
    // same call.
    SetWindowPos(bar_, HWND_TOP, c.Width() - width, 0, width, c.Height(),
                 SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TScrollBox::SetVertScrollPosition(int v) {
    const int maxPos = std::max(0, vrange_ - ClientRect().Height());
    // Clamped to 0 through vrange_ less the client height. Only alNone children are moved here;
    // aligned ones follow from AlignRect, which reads vpos_. Example: vpos_ 0 to 50 moves a child
    // at Top 80 to 30.
    v = std::max(0, std::min(v, maxPos));
    if (v == vpos_) return;
    const int delta = v - vpos_;
    vpos_ = v;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() == alNone) c->SetBounds(c->Left(), c->Top() - delta, c->Width(), c->Height());
    }
    EnableAlign();
    UpdateScrollBar();
    Invalidate();
}

// Scrolls the least that brings c into view; a control taller than the page ends with its bottom
// edge at the page's bottom. Example: page 100, Top 80, height 50: vpos_ grows by 30.
void TScrollBox::ScrollInView(TControl* c) {
    if (!c) return;
    const int page = ClientRect().Height();
    if (c->Top() < 0)
        SetVertScrollPosition(vpos_ + c->Top());
    else if (c->Top() + c->Height() > page)
        SetVertScrollPosition(vpos_ + c->Top() + c->Height() - page);
}

void TScrollBox::Dispatch(TMessage& m) {
    // Only the box's own bar gets VertScrollBarColor; other scroll bars get the default handling.
    if (m.Msg == WM_CTLCOLORSCROLLBAR && bar_ && reinterpret_cast<HWND>(m.LParam) == bar_) {
        m.Result = reinterpret_cast<LRESULT>(ColorBrush(VertScrollBarColor));
        return;
    }
    if (m.Msg == WM_VSCROLL) {
        const int page = ClientRect().Height();
        int pos = vpos_;
        // A line is 8 pixels and a page is the client height; SB_BOTTOM uses vrange_, which
        // SetVertScrollPosition clamps.
        switch (LOWORD(m.WParam)) {
            case SB_LINEUP:
                pos -= 8;
                break;
            case SB_LINEDOWN:
                pos += 8;
                break;
            case SB_PAGEUP:
                pos -= page;
                break;
            case SB_PAGEDOWN:
                pos += page;
                break;
            case SB_TOP:
                pos = 0;
                break;
            case SB_BOTTOM:
                pos = vrange_;
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: {
                SCROLLINFO si{};
                si.cbSize = sizeof si;
                si.fMask = SIF_TRACKPOS;
                // The thumb's tracking position is read from the bar control.
                GetScrollInfo(bar_, SB_CTL, &si);
                pos = si.nTrackPos;
                break;
            }
            default:
                break;
        }
        SetVertScrollPosition(pos);
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {
    // Only the first instance becomes the global one; the hook goes on the constructing thread.
    if (!Application) Application = this;
    keyHook_ = InstallFormKeysHook();
}

TApplication::~TApplication() {
    if (keyHook_) UnhookWindowsHookEx(keyHook_);
    if (hintWnd_) DestroyWindow(hintWnd_);
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_STANDARD_CLASSES |
                                             ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS | ICC_TAB_CLASSES};
    // Registers the common control classes, which must happen before windows of those classes are
    // created.
    InitCommonControlsEx(&icc);
}

std::string TApplication::ExeName() const {
    char buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // n is the number of characters copied: a failure gives an empty string, an overlong path a
    // truncated one.
    return std::string(buf, n);
}

void TApplication::Run() {
    // The main form shows only when ShowMainForm is set.
    if (ShowMainForm && mainForm_) mainForm_->Show();
    MSG msg;
    // terminated_ is checked between messages; Terminate also posts a quit so a waiting GetMessage
    // returns.
    while (!terminated_) {
        BOOL r = GetMessageA(&msg, nullptr, 0, 0);
        if (r <= 0) break;
        DispatchOneMessage(msg);
    }
    terminated_ = true;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::HandleOneMessage() {
    MSG msg;
    // Never waits: returns false on an empty queue or on WM_QUIT, which sets terminated_ and is
    // not posted again; ProcessMessages drains until then.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    DispatchOneMessage(msg);
    return true;
}

void TApplication::ProcessMessages() {
    while (HandleOneMessage()) {}
}

void TApplication::Minimize() {
    if (mainForm_ && mainForm_->HandleOrNull()) ShowWindow(mainForm_->HandleOrNull(), SW_MINIMIZE);
}

void TApplication::Restore() {
    if (mainForm_ && mainForm_->HandleOrNull() && IsIconic(mainForm_->HandleOrNull()))
        ShowWindow(mainForm_->HandleOrNull(), SW_RESTORE);
}

void TApplication::RestoreTopMosts() {
    // Only the main form's topmost state is restored, and only if its style is fsStayOnTop.
    if (mainForm_ && mainForm_->HandleOrNull() && mainForm_->FormStyle() == fsStayOnTop)
        SetWindowPos(mainForm_->HandleOrNull(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TApplication::BringToFront() {
    if (mainForm_) mainForm_->BringToFront();
}

void TApplication::ShowException(const Exception& e) {
    HWND owner = mainForm_ ? mainForm_->HandleOrNull() : nullptr;
    ShowMessageBox(owner, e.Message(), title_, MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(const std::exception& e) {
    const auto* ours = dynamic_cast<const Exception*>(&e);
    // A plain std::exception is wrapped with its what() text; a set OnException replaces the
    // default message box.
    Exception wrapped(ours ? ours->Message() : std::string(e.what()));
    if (OnException)
        OnException(this, wrapped);
    else
        ShowException(wrapped);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
    // The owner is the active window, else the main form's window, else none.
    HWND owner = GetActiveWindow();
    if (!owner && mainForm_) owner = mainForm_->HandleOrNull();
    return ShowMessageBox(owner, text, caption, flags);
}

// The tooltip window is created once; a failed creation returns null and the next call tries
// again. Delays and colour are set on every call, so changed hint properties take effect.
HWND TApplication::HintWindow() {
    if (!hintWnd_) {
        hintWnd_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        if (!hintWnd_) return nullptr;
        SendMessageA(hintWnd_, TTM_SETMAXTIPWIDTH, 0, 320);
    }
    SendMessageA(hintWnd_, TTM_SETDELAYTIME, TTDT_INITIAL, HintPause);
    SendMessageA(hintWnd_, TTM_SETDELAYTIME, TTDT_AUTOPOP, HintHidePause);
    SendMessageA(hintWnd_, TTM_SETTIPBKCOLOR, ColorToRGB(HintColor), 0);
    return hintWnd_;
}

// ---- message boxes and the message loop ----

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    if (MessageBoxHook) return MessageBoxHook(owner, text, caption, flags);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void ShowMessage(const std::string& text) {
    std::string title = Application ? Application->Title() : std::string();
    HWND owner = GetActiveWindow();
    ShowMessageBox(owner, text, title, MB_OK);
}

// Returns true when the key was consumed. Tab moves the focus (backward while Shift is held)
// unless the target's WM_GETDLGCODE asks for tabs; the message is copied because the call takes a
// pointer to it. Enter and Escape go to the form's shown, enabled controls, depth-first with later
// children first, until one takes the key; the form itself is skipped.
bool HandleFormDialogKey(const MSG& msg) {
    TCustomForm* form = nullptr;
    if (msg.message != WM_KEYDOWN || !IsOurFormKey(msg, form)) return false;
    const WPARAM key = msg.wParam;
    if (key == VK_TAB) {
        MSG copy = msg;
        const LRESULT code = SendMessageA(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&copy));
        if (code & DLGC_WANTTAB) return false;
        return form->SelectNext((GetKeyState(VK_SHIFT) & 0x8000) == 0);
    }
    if (key != VK_RETURN && key != VK_ESCAPE) return false;
    // A multi-line edit keeps its Enter.
    const bool wantsReturn = key == VK_RETURN && (SendMessageA(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE) &&
                             (GetWindowLongPtrA(msg.hwnd, GWL_STYLE) & ES_MULTILINE);
    if (wantsReturn) return false;
    std::vector<TControl*> stack{form};
    while (!stack.empty()) {
        TControl* c = stack.back();
        stack.pop_back();
        if (c != form && c->Showing() && c->Enabled() && c->HandleDialogKey(static_cast<WORD>(key))) return true;
        for (int i = 0; i < c->ControlCount(); ++i) stack.push_back(c->Controls(i));
    }
    return false;
}

void DispatchOneMessage(MSG& msg) {
    // A consumed key is not translated, so no character message follows it.
    if (HandleFormDialogKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}
