// The notification-area icon: a pop-up menu on right-button release, press events for every button,
// restore on double click, and the taskbar button hidden while the application is minimised.
#pragma once

#include "Classes.h"
#include "Menus.h"

#include <string>

class TImageList;

class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    bool Visible() const { return visible_; }
    void SetVisible(bool v);  // throws Exception when the system refuses the icon
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    TImageList* Icons = nullptr;
    int IconIndex = 0;
    TPopupMenu* PopupMenu = nullptr;
    bool RestoreOn = true;       // restore on double click
    bool PopupMenuOn = true;     // menu on right-button release
    bool HideTaskbarButton = true;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;
    // Shows and restores the application's main form.
    void Restore();

    // The callback window (for tests: messages that the system would send).
    HWND CallbackWindow() const { return wnd_; }

private:
    friend LRESULT CALLBACK TrayWindowProc(HWND, UINT, WPARAM, LPARAM);
    void HandleCallback(LPARAM lp);
    void UpdateIcon(DWORD action);
    bool visible_ = false;
    std::string hint_;
    HWND wnd_ = nullptr;
    HICON icon_ = nullptr;
};
