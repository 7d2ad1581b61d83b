// The notification-area icon: a pop-up menu on right-button release, press events for every button,
// restore on double click, and the taskbar button hidden while the application is minimised.
#pragma once

#include "Classes.h"
#include "Menus.h"

#include <shellapi.h>

#include <functional>
#include <string>

class TImageList;

class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    bool Visible() const { return visible_; }
    // Showing adds the icon each time it is asked, so it comes back when the system has lost it; it
    // throws Exception when the system refuses the icon (one already shown is refused too). A refused
    // first add is tried again every RetryInterval milliseconds until the system takes the icon (the
    // notification area may not be up yet at log-on) or the icon is hidden; when the notification area
    // starts again ("TaskbarCreated"), a shown icon is put back.
    void SetVisible(bool v);
    static constexpr UINT RetryInterval = 500;
    // True while a refused add waits for its next try.
    bool AddPending() const { return pending_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    TImageList* Icons = nullptr;
    int IconIndex = 0;
    TPopupMenu* PopupMenu = nullptr;
    bool RestoreOn = true;    // restore on double click
    bool PopupMenuOn = true;  // menu on right-button release
    bool HideTaskbarButton = true;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;
    // Shows and restores the application's main form.
    void Restore();

    // The callback window: a hidden top-level window, so that broadcasts reach it (for tests: messages
    // that the system would send).
    HWND CallbackWindow() const { return wnd_; }
    // The message that the system sends to the callback window; its LPARAM is the mouse message.
    static constexpr UINT CallbackMessage = WM_APP + 0x151;

    // Test seam: when set, it is called instead of Shell_NotifyIconA with the same arguments.
    static std::function<BOOL(DWORD action, NOTIFYICONDATAA* data)> NotifyHook;

private:
    friend LRESULT CALLBACK TrayWindowProc(HWND, UINT, WPARAM, LPARAM);
    void HandleCallback(LPARAM lp);
    void UpdateIcon(DWORD action);
    bool Notify(DWORD action);
    void ShowPopupMenu(POINT pt);
    void HookApplication();
    void UnhookApplication();
    void HideMainFormButton();
    void AddAgain();
    void SetPending(bool v);
    bool visible_ = false;
    bool pending_ = false;
    std::string hint_;
    HWND wnd_ = nullptr;
    HICON icon_ = nullptr;
    bool iconOwned_ = false;
    bool hooked_ = false;
    TNotifyEvent prevMinimize_;
    TNotifyEvent prevRestore_;
};
