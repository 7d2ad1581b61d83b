#include "TrayIcon.h"

#include "Forms.h"
#include "ImgList.h"
#include "WindowProcs.h"

std::function<BOOL(DWORD, NOTIFYICONDATAA*)> TTrayIcon::NotifyHook;

namespace {
constexpr const char* kTrayClass = "TTrayIconWindow";
constexpr UINT kIconId = 1;
// Posted to the callback window when the main form has been minimised: its button goes then.
constexpr UINT WM_QC_HIDEBUTTON = WM_APP + 0x152;
// The timer of the callback window that tries a refused add again.
constexpr UINT_PTR kRetryTimer = 1;

UINT TaskbarCreatedMessage() {
    static UINT msg = RegisterWindowMessageA("TaskbarCreated");
    return msg;
}

HWND MainFormWindow() {
    if (!Application || !Application->MainForm()) return nullptr;
    return Application->MainForm()->HandleOrNull();
}
}  // namespace

LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* tray = reinterpret_cast<TTrayIcon*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!tray) return DefWindowProcA(hwnd, msg, wp, lp);
    bool handled = true;
    CallGuarded([&] {
        if (msg == TTrayIcon::CallbackMessage) {
            tray->HandleCallback(lp);
        } else if (msg == WM_QC_HIDEBUTTON) {
            tray->HideMainFormButton();
        } else if (msg == TaskbarCreatedMessage()) {
            // The notification area has started again: put the icon back (or try again later).
            if (tray->visible_ || tray->pending_) tray->AddAgain();
        } else if (msg == WM_TIMER && wp == kRetryTimer) {
            if (tray->pending_) tray->AddAgain();
        } else {
            handled = false;
        }
    });
    return handled ? 0 : DefWindowProcA(hwnd, msg, wp, lp);
}

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
    TaskbarCreatedMessage();
    // Not a message-only window: those get no broadcasts, and "TaskbarCreated" is one.
    wnd_ = CreateHiddenWindow(kTrayClass, TrayWindowProc, this, false,
                              "Cannot create the window of the notification-area icon");
}

TTrayIcon::~TTrayIcon() {
    SetPending(false);
    if (visible_) Notify(NIM_DELETE);
    UnhookApplication();
    SetWindowLongPtrA(wnd_, GWLP_USERDATA, 0);
    DestroyWindow(wnd_);
    if (icon_ && iconOwned_) DestroyIcon(icon_);
}

bool TTrayIcon::Notify(DWORD action) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd_;
    nid.uID = kIconId;
    if (action != NIM_DELETE) {
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = CallbackMessage;
        nid.hIcon = icon_;
        lstrcpynA(nid.szTip, hint_.c_str(), sizeof nid.szTip);
    }
    if (NotifyHook) return NotifyHook(action, &nid) != FALSE;
    return Shell_NotifyIconA(action, &nid) != FALSE;
}

void TTrayIcon::UpdateIcon(DWORD action) {
    if (action != NIM_DELETE) {
        HICON old = icon_;
        const bool oldOwned = iconOwned_;
        icon_ = nullptr;
        iconOwned_ = false;
        if (Icons && IconIndex >= 0 && IconIndex < Icons->Count()) {
            icon_ = Icons->GetIcon(IconIndex);
            iconOwned_ = icon_ != nullptr;
        }
        if (!icon_) icon_ = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
        if (!icon_) icon_ = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
        if (!icon_) icon_ = LoadIconA(nullptr, IDI_APPLICATION);
        const bool ok = Notify(action);
        if (old && oldOwned) DestroyIcon(old);
        if (!ok) {
            throw Exception(action == NIM_ADD ? "Cannot create the notification-area icon"
                                              : "Cannot change the notification-area icon");
        }
        return;
    }
    Notify(NIM_DELETE);
}

void TTrayIcon::SetVisible(bool v) {
    if (!v) {
        SetPending(false);
        if (visible_) UpdateIcon(NIM_DELETE);
        visible_ = false;
        UnhookApplication();
        return;
    }
    // A refused first add leaves the icon hidden and the application unhooked: the taskbar button
    // stays the way back to the window until a later try succeeds. A refused add of a shown icon
    // leaves it shown (the system has it already).
    try {
        UpdateIcon(NIM_ADD);
    } catch (...) {
        if (!visible_) SetPending(true);
        throw;
    }
    SetPending(false);
    visible_ = true;
    HookApplication();
}

void TTrayIcon::SetPending(bool v) {
    if (v == pending_) return;
    pending_ = v;
    if (v)
        SetTimer(wnd_, kRetryTimer, RetryInterval, nullptr);
    else
        KillTimer(wnd_, kRetryTimer);
}

void TTrayIcon::AddAgain() {
    // An add is refused for an icon that the system still has: then it takes a change of it.
    if (!Notify(NIM_ADD) && !Notify(NIM_MODIFY)) {
        SetPending(true);
        return;
    }
    SetPending(false);
    if (!visible_) {
        visible_ = true;
        HookApplication();
    }
}

void TTrayIcon::SetHint(const std::string& v) {
    hint_ = v;
    if (visible_) UpdateIcon(NIM_MODIFY);
}

void TTrayIcon::HookApplication() {
    if (hooked_ || !Application) return;
    hooked_ = true;
    prevMinimize_ = Application->OnMinimize;
    prevRestore_ = Application->OnRestore;
    Application->OnMinimize = [this](TObject* sender) {
        if (HideTaskbarButton && wnd_) PostMessageA(wnd_, WM_QC_HIDEBUTTON, 0, 0);
        if (prevMinimize_) prevMinimize_(sender);
    };
    Application->OnRestore = [this](TObject* sender) {
        HWND main = MainFormWindow();
        if (main && !IsWindowVisible(main)) ShowWindow(main, SW_SHOW);
        if (prevRestore_) prevRestore_(sender);
    };
}

void TTrayIcon::UnhookApplication() {
    if (!hooked_) return;
    hooked_ = false;
    if (!Application) return;
    Application->OnMinimize = prevMinimize_;
    Application->OnRestore = prevRestore_;
    prevMinimize_ = nullptr;
    prevRestore_ = nullptr;
}

void TTrayIcon::HideMainFormButton() {
    // A hidden window has no taskbar button; the icon brings it back.
    HWND main = MainFormWindow();
    if (visible_ && main && IsIconic(main)) ShowWindow(main, SW_HIDE);
}

void TTrayIcon::Restore() {
    if (!Application) return;
    TCustomForm* form = Application->MainForm();
    if (!form) return;
    form->Show();
    Application->Restore();
    if (HWND main = form->HandleOrNull(); main && !IsWindowVisible(main)) ShowWindow(main, SW_SHOW);
    Application->BringToFront();
}

void TTrayIcon::ShowPopupMenu(POINT pt) {
    if (!PopupMenu) return;
    // The menu closes when the user clicks elsewhere only if its owner is the foreground window; the
    // message after it lets the menu go at once (a known need of notification-area menus).
    HWND owner = MainFormWindow();
    if (!owner || !IsWindowVisible(owner)) owner = wnd_;
    SetForegroundWindow(owner);
    PopupMenu->PopupFor(owner, pt.x, pt.y);
    if (IsWindow(owner)) PostMessageA(owner, WM_NULL, 0, 0);
}

void TTrayIcon::HandleCallback(LPARAM lp) {
    const UINT msg = LOWORD(lp);
    POINT pt{};
    GetCursorPos(&pt);
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const TMouseButton b = msg == WM_LBUTTONDOWN ? mbLeft : msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
            if (OnMouseDown) OnMouseDown(this, b, KeyboardShiftState(), pt.x, pt.y);
            break;
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            const TMouseButton b = msg == WM_LBUTTONDBLCLK ? mbLeft : msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle;
            if (OnMouseDown) OnMouseDown(this, b, KeyboardShiftState() | ssDouble, pt.x, pt.y);
            if (msg == WM_LBUTTONDBLCLK) {
                if (OnDblClick) OnDblClick(this);
                if (RestoreOn) Restore();
            }
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const TMouseButton b = msg == WM_LBUTTONUP ? mbLeft : msg == WM_RBUTTONUP ? mbRight : mbMiddle;
            if (OnMouseUp) OnMouseUp(this, b, KeyboardShiftState(), pt.x, pt.y);
            if (msg == WM_RBUTTONUP && PopupMenuOn) ShowPopupMenu(pt);
            break;
        }
        default:
            break;
    }
}
