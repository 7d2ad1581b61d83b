/*
 * Binds each window this library makes or takes over to its TControl object in a process-wide map,
 * then routes every message from the window procedure through WndProc and Dispatch into
 * HandleCommonMessage, falling back to DefaultHandler. Handle() makes windows lazily: the parent's
 * window comes first, CreateWnd builds the window from CreateParams, and InitWnd sets its font,
 * hint and bounds and lays out and creates the children. Own classes are registered with
 * ControlWindowProc, which binds the object at WM_NCCREATE. System classes are subclassed after
 * creation with SubclassWindowProc, and the old procedure is kept for DefaultHandler. A parent
 * hands WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and colour messages back to the child's
 * CN* methods, and AlignControls places children by their alignment and anchors.
 */
#include "Controls.h"

#include "Forms.h"
#include "WindowProcs.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {

// The object of every window this library made or took over, by handle. Kept in the process rather
// than as a window property: under Wine every look at a property is a round trip to the server, and
// every message of every control looks its object up.
std::mutex g_objectsLock;
// The map is built on first use, so it exists before any window is made; every read and write of
// it takes g_objectsLock.
std::unordered_map<HWND, TControl*>& Objects() {
    static std::unordered_map<HWND, TControl*> objects;
    return objects;
}

// The control whose system window is being created: it may receive WM_MEASUREITEM before it is bound.
TControl* g_creating = nullptr;
// Each child window made takes the next control id, starting at 100; top-level windows take none.
int g_nextId = 100;

// Names of the window classes CreateWnd has registered already, so that each class is registered
// only once per process.
std::set<std::string>& RegisteredClasses() {
    static std::set<std::string> names;
    return names;
}

// crVSplit shares the vertical sizing cursor and crHSplit the horizontal one; any other value,
// crDefault included, gives the arrow.
LPCSTR SystemCursor(TCursor c) {
    switch (c) {
        case crHandPoint:
            return IDC_HAND;
        case crSizeNS:
        case crVSplit:
            return IDC_SIZENS;
        case crSizeWE:
        case crHSplit:
            return IDC_SIZEWE;
        case crHourGlass:
            return IDC_WAIT;
        default:
            return IDC_ARROW;
    }
}

// Only right and middle button messages are matched; every other message, the left button's
// included, gives mbLeft.
TMouseButton ButtonOf(UINT msg) {
    switch (msg) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return mbRight;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return mbMiddle;
        default:
            return mbLeft;
    }
}

}  // namespace

// CreateWindowExA passes the object as lpCreateParams, so it is bound at WM_NCCREATE and handles
// that message itself. A message that arrives before the binding, or for a handle with no object,
// goes to DefWindowProcA.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        auto* obj = static_cast<TControl*>(cs->lpCreateParams);
        if (obj) obj->AttachWindow(hwnd);
    }
    TControl* obj = TControl::FromHandle(hwnd);
    if (!obj) return DefWindowProcA(hwnd, msg, wp, lp);
    TMessage m{msg, wp, lp, 0};
    CallGuarded([&] { obj->WndProc(m); });
    // Unbinding after WndProc lets the object handle WM_NCDESTROY itself; after it the handle no
    // longer maps to the object.
    if (msg == WM_NCDESTROY) obj->DetachWindow();
    return m.Result;
}

// Installed on windows of system classes once they exist; messages the object does not handle
// reach the replaced procedure through oldProc_ in DefaultHandler.
LRESULT CALLBACK SubclassWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    TControl* obj = TControl::FromHandle(hwnd);
    if (!obj) {
        // Only reached after the object has let the window go; its own procedure is gone with it.
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    TMessage m{msg, wp, lp, 0};
    CallGuarded([&] { obj->WndProc(m); });
    if (msg == WM_NCDESTROY) obj->DetachWindow();
    return m.Result;
}

// A change made by the user turns off following the parent's font; a copy from the parent
// (fontFromParent_ set) keeps it on. Either way the font goes to the window and on to the
// children.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    font_.OnChange = [this] {
        if (!fontFromParent_) parentFont_ = false;
        ApplyFont();
    };
}

// The children lose their parent pointer first, so their own destruction does not call
// ChildRemoved on this object.
TControl::~TControl() {
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    // The handle and old procedure are copied because DetachWindow clears both. Unbinding before
    // DestroyWindow keeps the destruction messages away from an object being destroyed, and a
    // subclassed window gets its own procedure back before it is destroyed.
    if (hwnd_) {
        HWND h = hwnd_;
        WNDPROC old = oldProc_;
        DetachWindow();
        if (old) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        DestroyWindow(h);
    }
    if (nameAtom_) GlobalDeleteAtom(nameAtom_);
    if (parent_) parent_->ChildRemoved(this);
}

// A null handle gives null without taking the lock.
TControl* TControl::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard<std::mutex> lock(g_objectsLock);
    const auto found = Objects().find(hwnd);
    return found == Objects().end() ? nullptr : found->second;
}

// Binds the handle in the map and, when the control has a name, tags the window with its name atom
// for FindWindowByComponentName.
void TControl::AttachWindow(HWND hwnd) {
    hwnd_ = hwnd;
    {
        std::lock_guard<std::mutex> lock(g_objectsLock);
        Objects()[hwnd] = this;
    }
    if (nameAtom_) SetPropA(hwnd, kComponentNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nameAtom_)));
}

// An entry is erased only while it still points at this object, so a handle that another object
// has bound keeps that binding.
void TControl::DetachWindow() {
    if (!hwnd_) return;
    {
        std::lock_guard<std::mutex> lock(g_objectsLock);
        const auto found = Objects().find(hwnd_);
        if (found != Objects().end() && found->second == this) Objects().erase(found);
    }
    RemovePropA(hwnd_, kComponentNameProp);
    hwnd_ = nullptr;
    oldProc_ = nullptr;
}

// The old atom is released before a new one is added; an empty name gives atom 0, which removes
// the window's tag.
void TControl::SetName(const std::string& name) {
    TComponent::SetName(name);
    if (nameAtom_) GlobalDeleteAtom(nameAtom_);
    nameAtom_ = name.empty() ? 0 : GlobalAddAtomA(name.c_str());
    if (hwnd_) {
        if (nameAtom_)
            SetPropA(hwnd_, kComponentNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nameAtom_)));
        else
            RemovePropA(hwnd_, kComponentNameProp);
    }
}

// ---- parent and children ----

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again does nothing, so the control is never added twice to a
    // parent's list.
    if (parent == parent_) return;
    if (parent_) parent_->ChildRemoved(this);
    parent_ = parent;
    if (parent_) {
        parent_->ChildAdded(this);
        if (parentFont_) ParentFontChanged();
        // A window that already exists is moved to the new parent; if that parent has no window
        // yet, the window is given no parent for now.
        if (hwnd_) {
            ::SetParent(hwnd_, parent_->HandleAllocated() ? parent_->hwnd_ : nullptr);
        } else if (parent_->HandleAllocated()) {
            // A control without a window gets one as soon as it joins a parent that has one.
            CreateWnd();
        }
        // The anchor origin is taken after the move, so anchors measure from the place in the new
        // parent.
        RecordAnchorOrigin();
        if (align_ != alNone) parent_->Realign();
    }
}

void TControl::ChildAdded(TControl* c) { controls_.push_back(c); }

// The parent realigns only when the removed child took part in alignment.
void TControl::ChildRemoved(TControl* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it != controls_.end()) controls_.erase(it);
    if (c->align_ != alNone) Realign();
}

// Walks to the top of the parent chain; null when the top control is not a form.
TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---- window ----

HWND TControl::Handle() {
    // Making the parent's window makes its children's windows too (InitWnd calls
    // CreateChildHandles), so this control may have a window after the first step; the second
    // check avoids making a second one.
    if (!hwnd_) {
        if (parent_) parent_->HandleNeeded();
        if (!hwnd_) CreateWnd();
    }
    return hwnd_;
}

// Asking the parent for its Handle() here makes sure the parent's window exists before this
// child's.
void TControl::CreateParams(TCreateParams& p) {
    p.WinClassName = "TWinControl";
    p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | baseStyle_;
    if (visible_) p.Style |= WS_VISIBLE;
    if (!enabled_) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    if (doubleBuffered_) p.ExStyle |= WS_EX_COMPOSITED;
    if (parent_) p.WndParent = parent_->Handle();
}

void TControl::CreateWnd() {
    if (hwnd_) return;
    TCreateParams p;
    CreateParams(p);
    HINSTANCE inst = GetModuleHandleA(nullptr);
    const bool child = (p.Style & WS_CHILD) != 0;
    // Child windows get the next id in the menu slot; a top-level window gets null there.
    HMENU id = child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_nextId++)) : nullptr;
    // No text at all rather than an empty one, which the system would store with the window server.
    const char* text = caption_.empty() ? nullptr : caption_.c_str();
    if (!p.SystemClass) {
        if (!RegisteredClasses().count(p.WinClassName)) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.style = p.ClassStyle;
            wc.lpfnWndProc = ControlWindowProc;
            wc.hInstance = inst;
            // Loaded once for all our classes: every load of an icon asks the window server about
            // the screen several times over.
            static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
            static const HICON icon = LoadIconA(inst, "MAINICON");
            wc.hCursor = arrow;
            wc.lpszClassName = p.WinClassName.c_str();
            wc.hIcon = icon;
            // Without a small icon of its own the system makes one from the large icon for every
            // class, asking the window server about the screen each time; the window shows its
            // large icon as its small one too (see TCustomForm).
            wc.hIconSm = icon;
            RegisterClassExA(&wc);
            RegisteredClasses().insert(p.WinClassName);
        }
        // Passing this as the creation parameter lets ControlWindowProc bind the object at
        // WM_NCCREATE.
        HWND h = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), text, p.Style, left_, top_, width_, height_,
                                 p.WndParent, id, inst, this);
        if (!h) throw Exception("Cannot create window of class " + p.WinClassName);
    } else {
        // The previous value is saved and restored, so a window made while another is being made
        // leaves the outer one in place. Until AttachWindow runs, a parent's WM_MEASUREITEM
        // handling finds the new control only through g_creating.
        TControl* prev = g_creating;
        g_creating = this;
        HWND h = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), text, p.Style, left_, top_, width_, height_,
                                 p.WndParent, id, inst, nullptr);
        g_creating = prev;
        if (!h) throw Exception("Cannot create window of class " + p.WinClassName);
        // A system window is bound and subclassed only after CreateWindowExA returns, so the
        // messages sent during its creation reach the system procedure alone.
        AttachWindow(h);
        oldProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWindowProc)));
    }
    InitWnd();
}

// The font is set without a redraw; the window has not been painted yet.
void TControl::InitWnd() {
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    SetHint(hint_);
    // The window may have been given another size than asked (a combo box's height, for instance).
    UpdateBoundsFromWindow();
    BeforeChildWindows();
    // The children take their places in this window before their own windows are made, so that each
    // is made where it stays; the second pass follows what a child's window changed (a combo box
    // keeps its own height).
    AlignControls();
    CreateChildHandles();
    AlignControls();
}

// Iterates over a copy, so a change to controls_ while a child's window is made does not break the
// loop.
void TControl::CreateChildHandles() {
    std::vector<TControl*> kids = controls_;
    for (TControl* c : kids)
        if (!c->hwnd_) c->CreateWnd();
}

// hwnd_ is cleared later, when WM_NCDESTROY reaches DetachWindow through the window procedure.
void TControl::DestroyWnd() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// Without a window m.Result is left as it is. A subclassed window gets its old procedure, a window
// of our own class DefWindowProcA.
void TControl::DefaultHandler(TMessage& m) {
    if (!hwnd_) return;
    if (oldProc_)
        m.Result = CallWindowProcA(oldProc_, hwnd_, m.Msg, m.WParam, m.LParam);
    else
        m.Result = DefWindowProcA(hwnd_, m.Msg, m.WParam, m.LParam);
}

// Makes the window first if it does not exist, then sends the message synchronously.
LRESULT TControl::Perform(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(Handle(), msg, wp, lp); }

void TControl::WndProc(TMessage& m) { Dispatch(m); }

void TControl::Dispatch(TMessage& m) {
    if (!HandleCommonMessage(m)) DefaultHandler(m);
}

// Only plain style bits are recorded in baseStyle_, which CreateParams adds to a window made
// later; extended bits change only a window that exists. SWP_FRAMECHANGED makes the system apply
// the changed style, and only a real change is written.
void TControl::SetWindowStyleBit(DWORD bit, bool on, bool ex) {
    if (!ex) baseStyle_ = on ? (baseStyle_ | bit) : (baseStyle_ & ~bit);
    if (!hwnd_) return;
    int index = ex ? GWL_EXSTYLE : GWL_STYLE;
    LONG_PTR s = GetWindowLongPtrA(hwnd_, index);
    LONG_PTR n = on ? (s | bit) : (s & ~static_cast<LONG_PTR>(bit));
    if (n != s) {
        SetWindowLongPtrA(hwnd_, index, n);
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// ---- common message handling ----

static TControl* ChildById(TControl* parent, UINT id) {
    // A child matches when its window exists and its control id equals id; a child without a
    // window is skipped.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c->HandleAllocated() && static_cast<UINT>(GetDlgCtrlID(c->HandleOrNull())) == id) return c;
    }
    return nullptr;
}

// True means handled, with m.Result set; false makes Dispatch pass the message to DefaultHandler.
// Notifications from a child are handed to that child's CN* methods, and never to this control for
// its own window.
bool TControl::HandleCommonMessage(TMessage& m) {
    switch (m.Msg) {
        case WM_COMMAND:
            if (m.LParam) {
                TControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam));
                if (c && c != this && c->CNCommand(HIWORD(m.WParam))) {
                    m.Result = 0;
                    return true;
                }
            }
            return false;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
            TControl* c = FromHandle(hdr->hwndFrom);
            return c && c != this && c->CNNotify(hdr, m.Result);
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            // Menus are left to the default handling: a menu item has no control window to look
            // up.
            if (dis->CtlType == ODT_MENU) return false;
            TControl* c = FromHandle(dis->hwndItem);
            if (c && c->CNDrawItem(dis)) {
                m.Result = TRUE;
                return true;
            }
            return false;
        }
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (mis->CtlType == ODT_MENU) return false;
            // The child is found by its control id. While a child is still being created it is not
            // yet bound, so g_creating stands in when it is a child of this control.
            TControl* c = ChildById(this, mis->CtlID);
            if (!c && g_creating && g_creating->parent_ == this) c = g_creating;
            if (c && c->CNMeasureItem(mis)) {
                m.Result = TRUE;
                return true;
            }
            return false;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX: {
            TControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam));
            if (c && c != this) {
                // A null brush leaves the message to the default handling.
                HBRUSH b = c->CNCtlColor(reinterpret_cast<HDC>(m.WParam));
                if (b) {
                    m.Result = reinterpret_cast<LRESULT>(b);
                    return true;
                }
            }
            return false;
        }
        case WM_NCCREATE: {
            // A child of ours without a text or scroll bars: the default handling would only store an
            // empty text for it with the window server.
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(m.LParam);
            // Also skipped for subclassed system windows, top-level windows and windows with
            // scroll bars; returning TRUE lets creation go on.
            if (oldProc_ || !cs || cs->lpszName || !(cs->style & WS_CHILD) || (cs->style & (WS_HSCROLL | WS_VSCROLL)))
                return false;
            m.Result = TRUE;
            return true;
        }
        case WM_NCPAINT:
            // A window of ours without a frame has nothing outside its client area to paint; the
            // default handling would still fetch a drawing context for it from the window server.
            if (oldProc_ || HasFrame()) return false;
            m.Result = 0;
            return true;
        case WM_ERASEBKGND:
            if (oldProc_) return false;
            // Result 1 tells the system the background is erased; false leaves it to the default
            // handling.
            if (EraseBackground(reinterpret_cast<HDC>(m.WParam))) {
                m.Result = 1;
                return true;
            }
            return false;
        case WM_PAINT: {
            if (oldProc_) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT rc;
            GetClientRect(hwnd_, &rc);
            // The memory bitmap has undefined contents, so it is always erased before painting; a
            // zero-sized client skips buffering and paints directly.
            if (doubleBuffered_ && rc.right > 0 && rc.bottom > 0) {
                HDC mem = CreateCompatibleDC(dc);
                HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
                HGDIOBJ old = SelectObject(mem, bmp);
                EraseBackground(mem);
                Paint(mem);
                BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteObject(bmp);
                DeleteDC(mem);
            } else {
                if (ps.fErase) EraseBackground(dc);
                Paint(dc);
            }
            EndPaint(hwnd_, &ps);
            m.Result = 0;
            return true;
        }
        case WM_SIZE:
            DefaultHandler(m);
            // A minimize leaves the stored bounds and layout as they were, so the restored size
            // stays recorded.
            if (m.WParam != SIZE_MINIMIZED) {
                UpdateBoundsFromWindow();
                AlignControls();
                Resize();
            }
            return true;
        case WM_MOVE:
            DefaultHandler(m);
            UpdateBoundsFromWindow();
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const bool dbl = m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK;
            // Only windows of our own class take the capture for a left press; subclassed system
            // controls handle their own.
            if (!oldProc_ && m.Msg == WM_LBUTTONDOWN) {
                mouseDown_ = true;
                SetCapture(hwnd_);
            }
            DefaultHandler(m);
            // A left double click calls OnDblClick before OnMouseDown; every double click reaches
            // OnMouseDown with ssDouble added.
            if (dbl && m.Msg == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick(this);
            if (OnMouseDown)
                OnMouseDown(this, ButtonOf(m.Msg), KeyboardShiftState() | (dbl ? ssDouble : 0), GET_X_LPARAM(m.LParam),
                            GET_Y_LPARAM(m.LParam));
            return true;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            bool click = false;
            // A click needs a press in this window and a release inside the client area: with a
            // 100×20 client, a release at x = 100 is outside, since x must be below rc.right.
            if (!oldProc_ && m.Msg == WM_LBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                if (GetCapture() == hwnd_) ReleaseCapture();
                RECT rc;
                GetClientRect(hwnd_, &rc);
                click = x >= 0 && y >= 0 && x < rc.right && y < rc.bottom;
            }
            DefaultHandler(m);
            if (click) Click();
            if (OnMouseUp) OnMouseUp(this, ButtonOf(m.Msg), KeyboardShiftState(), x, y);
            return true;
        }
        case WM_MOUSEMOVE:
            DefaultHandler(m);
            if (OnMouseMove) OnMouseMove(this, KeyboardShiftState(), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
            return true;
        case WM_CAPTURECHANGED:
            // Losing the capture cancels the pending click; returning false still lets the default
            // handling see the message.
            mouseDown_ = false;
            return false;
        case WM_SETCURSOR:
            // Only for the client area of this window itself, not for a child passing WM_SETCURSOR
            // up; crDefault leaves it to the default handling.
            if (cursor_ != crDefault && LOWORD(m.LParam) == HTCLIENT && reinterpret_cast<HWND>(m.WParam) == hwnd_) {
                ::SetCursor(LoadCursorA(nullptr, SystemCursor(cursor_)));
                m.Result = TRUE;
                return true;
            }
            return false;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // The form sees the key first when KeyPreview is on, then this control. Either handler
            // may change the key or set it to 0, which swallows the message; a changed key is
            // written back so the default handling sees it.
            WORD key = static_cast<WORD>(m.WParam);
            const bool down = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
            TShiftState shift = KeyboardShiftState();
            TCustomForm* form = GetParentForm();
            if (form && form != this && form->KeyPreview) {
                if (down)
                    form->DoKeyDown(key, shift);
                else
                    form->DoKeyUp(key, shift);
                if (key == 0) {
                    m.Result = 0;
                    return true;
                }
            }
            if (down)
                DoKeyDown(key, shift);
            else
                DoKeyUp(key, shift);
            if (key == 0) {
                m.Result = 0;
                return true;
            }
            m.WParam = key;
            return false;
        }
        case WM_CHAR: {
            // The character is cut to 8 bits for the handlers and written back as unsigned char,
            // so a character above 127 does not become a sign-extended WPARAM.
            char key = static_cast<char>(m.WParam);
            TCustomForm* form = GetParentForm();
            if (form && form != this && form->KeyPreview) {
                form->DoKeyPress(key);
                if (key == 0) {
                    m.Result = 0;
                    return true;
                }
            }
            DoKeyPress(key);
            if (key == 0) {
                m.Result = 0;
                return true;
            }
            m.WParam = static_cast<unsigned char>(key);
            return false;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
            TPoint pos{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            TShiftState shift = KeyboardShiftState();
            // The wheel is offered to this control and then to each ancestor in turn, until one
            // marks it handled.
            for (TControl* c = this; c; c = c->parent_) {
                if (c->DoMouseWheel(shift, delta, pos)) {
                    m.Result = 0;
                    return true;
                }
            }
            // Our own windows swallow an unhandled wheel with result 0.
            if (oldProc_) return false;  // a system control scrolls itself
            m.Result = 0;
            return true;
        }
        case WM_SETFOCUS:
            DefaultHandler(m);
            // Getting the focus makes this control the form's active control, unless the control
            // is the form itself.
            if (TCustomForm* f = GetParentForm(); f && f != this) f->SetActiveControl(this);
            if (OnEnter) OnEnter(this);
            return true;
        case WM_KILLFOCUS:
            DefaultHandler(m);
            if (OnExit) OnExit(this);
            return true;
        default:
            return false;
    }
}

// True when the handler consumed the key by setting it to 0.
bool TControl::DoKeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    return key == 0;
}

bool TControl::DoKeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    return key == 0;
}

bool TControl::DoKeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    return key == 0;
}

// A delta of 0 calls neither handler and gives false.
bool TControl::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
    bool handled = false;
    if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
    if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
    return handled;
}

// Text and background take the font colour and Color(); the brush returned paints the rest.
HBRUSH TControl::CNCtlColor(HDC dc) {
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    return ColorBrush(Color());
}

void TControl::Paint(HDC) {}

// Fills the client rectangle of the window even when dc is the memory context of a buffered paint,
// whose bitmap has the client's size.
bool TControl::EraseBackground(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillRect(dc, &rc, ColorBrush(Color()));
    return true;
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

// ---- geometry ----

TRect TControl::ClientRect() const {
    // Without a window the client area is taken as the whole bounds.
    if (hwnd_) {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        return TRect{static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right),
                     static_cast<int>(rc.bottom)};
    }
    return TRect{0, 0, width_, height_};
}

// The difference between full and client size is the frame: with width_ 120 and ClientWidth 116,
// SetClientWidth(200) sets a width of 204.
void TControl::SetClientWidth(int v) { SetWidth(v + (width_ - ClientWidth())); }
void TControl::SetClientHeight(int v) { SetHeight(v + (height_ - ClientHeight())); }

void TControl::SetBounds(int left, int top, int width, int height) {
    // A constraint of 0 or less means no limit; after the constraints, negative sizes become 0.
    if (constraints_.MinWidth > 0 && width < constraints_.MinWidth) width = constraints_.MinWidth;
    if (constraints_.MaxWidth > 0 && width > constraints_.MaxWidth) width = constraints_.MaxWidth;
    if (constraints_.MinHeight > 0 && height < constraints_.MinHeight) height = constraints_.MinHeight;
    if (constraints_.MaxHeight > 0 && height > constraints_.MaxHeight) height = constraints_.MaxHeight;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const bool sized = width != width_ || height != height_;
    // Nothing changed: returns before touching the window or the layout.
    if (!sized && left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (hwnd_) {
        // The flag is true only while SetWindowPos runs, which covers the WM_SIZE and WM_MOVE it
        // sends.
        inSetBounds_ = true;
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        inSetBounds_ = false;
        // SetWindowPos may refuse part of the size (a combo box keeps its height).
        UpdateBoundsFromWindow();
    } else if (sized) {
        AlignControls();
        Resize();
    }
    // A parent that is aligning placed this control itself. Otherwise an aligned control makes the
    // parent realign, and a free one records its new place as the anchor origin.
    if (parent_ && !parent_->aligning_) {
        if (align_ != alNone)
            parent_->Realign();
        else
            RecordAnchorOrigin();
    }
}

// True when the window rectangle is bigger than the client area: a 104×24 window with a 100×20
// client has a frame.
bool TControl::HasFrame() const {
    if (!hwnd_) return false;
    RECT outer, inner;
    GetWindowRect(hwnd_, &outer);
    GetClientRect(hwnd_, &inner);
    return outer.right - outer.left != inner.right || outer.bottom - outer.top != inner.bottom;
}

// A child's screen rectangle is mapped into its parent's client coordinates; a minimized window
// keeps the bounds it had.
void TControl::UpdateBoundsFromWindow() {
    if (!hwnd_) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    if (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_CHILD) {
        HWND p = GetParent(hwnd_);
        MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    }
    if (IsIconic(hwnd_)) return;
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

// The anchor origin is the control's bounds together with the parent's alignment area;
// ApplyAnchors later works from it.
void TControl::RecordAnchorOrigin() {
    if (!parent_) return;
    anchorRect_ = BoundsRect();
    TRect pr = parent_->AlignRect();
    anchorParentW_ = pr.Width();
    anchorParentH_ = pr.Height();
    anchorValid_ = true;
}

void TControl::SetAlign(TAlign v) {
    if (v == align_) return;
    align_ = v;
    if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors v) {
    anchors_ = v;
    RecordAnchorOrigin();
}

TRect TControl::AlignRect() { return ClientRect(); }

// Skipped while alignment is locked; EnableAlign catches up when the lock is released.
void TControl::Realign() {
    if (alignLock_ == 0) AlignControls();
}

// Realigns only when the last lock is released; a call with no lock held does nothing.
void TControl::EnableAlign() {
    if (alignLock_ > 0 && --alignLock_ == 0) AlignControls();
}

void TControl::AlignControls() {
    // aligning_ stops re-entry when a child's SetBounds or WM_SIZE leads back here; with no
    // children there is nothing to place.
    if (aligning_ || alignLock_ > 0 || controls_.empty()) return;
    aligning_ = true;
    TRect area = AlignRect();
    std::vector<TAlignItem> items;
    items.reserve(controls_.size());
    for (size_t i = 0; i < controls_.size(); ++i) {
        TControl* c = controls_[i];
        items.push_back(TAlignItem{c->align_, c->BoundsRect(), c->visible_, static_cast<int>(i)});
    }
    // placed comes back in the order of items, which is the order of controls_, so index i belongs
    // to child i.
    std::vector<TRect> placed = AlignItems(area, items);
    std::vector<TControl*> kids = controls_;
    for (size_t i = 0; i < kids.size(); ++i) {
        TControl* c = kids[i];
        TRect r = placed[i];
        if (c->align_ == alNone) {
            // A free child keeps its place when it has no recorded origin or is anchored only left
            // and top; other anchors move it by how much the area changed since its origin.
            if (!c->anchorValid_ || c->anchors_ == (akLeft | akTop)) continue;
            r = ApplyAnchors(c->anchorRect_, c->anchorParentW_, c->anchorParentH_, area.Width(), area.Height(),
                             c->anchors_);
        }
        // SetBounds is called only for a child whose rectangle actually changes.
        if (r != c->BoundsRect()) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    aligning_ = false;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// ---- state ----

void TControl::ApplyVisibility() {
    if (!hwnd_) return;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(hwnd_, visible_ ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    ApplyVisibility();
    if (parent_ && align_ != alNone) parent_->Realign();
}

// Every control up the chain must be visible; at the top the window itself must exist and be
// visible.
bool TControl::Showing() const {
    if (!visible_) return false;
    if (parent_) return parent_->Showing();
    return hwnd_ && IsWindowVisible(hwnd_);
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    if (hwnd_) EnableWindow(hwnd_, v ? TRUE : FALSE);
    EnabledChanged();
}

void TControl::EnabledChanged() { Invalidate(); }

// With parentColor_ the colour follows the parent, and through it any ancestor that follows its
// own parent.
TColor TControl::Color() const {
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

// An own colour ends following the parent; children that follow this control repaint, and so do
// theirs.
void TControl::SetColor(TColor v) {
    color_ = v;
    parentColor_ = false;
    Invalidate();
    for (TControl* c : controls_) c->ParentColorChanged();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    Invalidate();
}

void TControl::ParentColorChanged() {
    if (!parentColor_) return;
    Invalidate();
    for (TControl* c : controls_) c->ParentColorChanged();
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v) ParentFontChanged();
}

// fontFromParent_ is set around the copy so the font's change handler keeps parentFont_ on.
void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    fontFromParent_ = true;
    font_.Assign(parent_->font_);
    fontFromParent_ = false;
}

// The window gets the font with a redraw, then each child that follows its parent's font copies
// it.
void TControl::ApplyFont() {
    if (hwnd_) {
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
    }
    FontChanged();
    for (TControl* c : controls_) c->ParentFontChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetDoubleBuffered(bool v) {
    doubleBuffered_ = v;
    // A window that exists already takes the composited style now, not only a window made later.
    SetWindowStyleBit(WS_EX_COMPOSITED, v, true);
}

// A system control can change its text itself, so its text is read from the window; n + 1 leaves
// room for the terminator, and the string is cut to the count actually copied.
std::string TControl::Caption() const {
    if (hwnd_ && oldProc_) {
        int n = GetWindowTextLengthA(hwnd_);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        n = GetWindowTextA(hwnd_, &s[0], n + 1);
        s.resize(static_cast<size_t>(n < 0 ? 0 : n));
        return s;
    }
    return caption_;
}

// An unchanged text returns early, without TextChanged or a repaint.
void TControl::SetCaption(const std::string& v) {
    if (v == Caption()) return;
    caption_ = v;
    if (hwnd_) SetWindowTextA(hwnd_, v.c_str());
    TextChanged();
    Invalidate();
}

// The tool is keyed by the window's handle (TTF_IDISHWND) and registered with its parent;
// TTF_SUBCLASS lets the tooltip watch the window's mouse messages. A tool is added, updated or
// removed according to whether one is wanted and one exists.
void TControl::SetHint(const std::string& v) {
    hint_ = v;
    if (!hwnd_ || !Application) return;
    HWND tip = Application->HintWindow();
    if (!tip) return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(hwnd_) ? GetParent(hwnd_) : hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    const bool want = showHint_ && !hint_.empty();
    const bool has = SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
    ti.lpszText = const_cast<char*>(hint_.c_str());
    if (want && !has)
        SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    else if (want)
        SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    else if (has)
        SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    SetHint(hint_);
}

void TControl::SetTabStop(bool v) {
    tabStop_ = v;
    SetWindowStyleBit(WS_TABSTOP, v);
}

// The position in the parent's list of children; -1 without a parent.
int TControl::TabOrder() const {
    if (!parent_) return -1;
    auto& sib = parent_->controls_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The position is clamped to the list: with three siblings, SetTabOrder(10) erases this one,
// leaving two, and inserts it at 2, the end. The window is then placed after the previous
// sibling's window, or at the top.
void TControl::SetTabOrder(int v) {
    if (!parent_) return;
    auto& sib = parent_->controls_;
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it == sib.end()) return;
    sib.erase(it);
    v = std::max(0, std::min(v, static_cast<int>(sib.size())));
    sib.insert(sib.begin() + v, this);
    if (hwnd_) {
        HWND after = HWND_TOP;
        if (v > 0 && sib[static_cast<size_t>(v) - 1]->hwnd_) after = sib[static_cast<size_t>(v) - 1]->hwnd_;
        SetWindowPos(hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Every control up the chain must be visible and enabled, and the control must have a window.
bool TControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return hwnd_ != nullptr;
}

bool TControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

// Makes the window first if it does not exist yet.
void TControl::SetFocus() {
    if (Handle()) ::SetFocus(hwnd_);
}

void TControl::BringToFront() {
    if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::SendToBack() {
    if (hwnd_) SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A window that does not show has nothing to repaint: showing it exposes (and so repaints) all of
// it. Asking anyway costs a round trip to the window server for every change made before the show.
void TControl::Invalidate() {
    if (hwnd_ && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, TRUE);
}

// Update paints whatever is invalid at once instead of waiting for the next WM_PAINT.
void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    if (hwnd_ && IsWindowVisible(hwnd_)) UpdateWindow(hwnd_);
}

// Makes the window first if needed, since the conversion needs its position.
TPoint TControl::ClientToScreen(TPoint p) {
    POINT pt{p.X, p.Y};
    ::ClientToScreen(Handle(), &pt);
    return TPoint{pt.x, pt.y};
}

TPoint TControl::ScreenToClient(TPoint p) {
    POINT pt{p.X, p.Y};
    ::ScreenToClient(Handle(), &pt);
    return TPoint{pt.x, pt.y};
}

// ---- lookup by component name (for tests that drive the program from outside) ----

namespace {
struct NameSearch {
    ATOM atom;
    HWND found;
};
// Stops the enumeration at the first window whose tag matches the atom.
BOOL CALLBACK MatchName(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<NameSearch*>(lp);
    if (reinterpret_cast<UINT_PTR>(GetPropA(h, kComponentNameProp)) == s->atom) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// A name never tagged has no global atom and gives null at once. The root is checked on its own
// because EnumChildWindows visits only the descendants.
HWND FindWindowByComponentName(HWND root, const std::string& name) {
    ATOM atom = GlobalFindAtomA(name.c_str());
    if (!atom) return nullptr;
    if (reinterpret_cast<UINT_PTR>(GetPropA(root, kComponentNameProp)) == atom) return root;
    NameSearch s{atom, nullptr};
    EnumChildWindows(root, MatchName, reinterpret_cast<LPARAM>(&s));
    return s.found;
}
