// Controls of the class library: a control is a child window with its properties kept in the object, so
// that they can be set before the window exists; the window is created once its parent has one.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "Layout.h"

#include <memory>
#include <string>
#include <vector>

class TWinControl;
class TCustomForm;

using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crHandPoint = -21, crSizeNS = -7, crSizeWE = -9, crHourGlass = -11,
                  crVSplit = -16, crHSplit = -15;

struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;   // 0: no limit
    int MaxHeight = 0;  // 0: no limit
};

// What CreateWnd passes to CreateWindowEx.
struct TCreateParams {
    std::string WinClassName;  // a system class ("BUTTON") or a class of ours registered on demand
    bool SystemClass = false;  // true: subclass a system window class
    DWORD Style = 0;
    DWORD ExStyle = 0;
    UINT ClassStyle = CS_DBLCLKS;
    HWND WndParent = nullptr;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Parent and children.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_[index]; }
    TCustomForm* GetParentForm() const;

    // Geometry, relative to the parent's client area.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientWidth(int v);
    virtual void SetClientHeight(int v);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors v);
    TSizeConstraints& Constraints() { return constraints_; }

    // State.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // True when this control and all its parents are visible (and the form's window shows).
    bool Showing() const;

    // Looks.
    TColor Color() const;
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v) { cursor_ = v; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v);

    // Texts. Caption and Text are one property (the window text).
    virtual std::string Caption() const;
    virtual void SetCaption(const std::string& v);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& v) { SetCaption(v); }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);

    // Focus and order.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    int TabOrder() const;
    void SetTabOrder(int v);
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    void BringToFront();
    void SendToBack();

    // Painting.
    void Invalidate();
    void Repaint();
    void Update();

    // The window.
    HWND Handle();  // creates the window (and its parents') when needed
    HWND HandleOrNull() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }
    void HandleNeeded() { Handle(); }
    TPoint ClientToScreen(TPoint p);
    TPoint ScreenToClient(TPoint p);
    // The object bound to a window of ours (nullptr for foreign windows).
    static TControl* FromHandle(HWND hwnd);

    // Lays the children out again (alignment and anchors).
    void Realign();
    void DisableAlign() { ++alignLock_; }
    void EnableAlign();

    // Performs a click from code (runs OnClick and what the control does on a click).
    virtual void Click();
    // Enter and Escape pressed in the control's form: a default or cancel button takes them.
    virtual bool HandleDialogKey(WORD key) {
        (void)key;
        return false;
    }

    void SetName(const std::string& name) override;

    // Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;

    // The window procedure of the object: runs Dispatch. Overrides call the inherited one.
    virtual void WndProc(TMessage& Message);
    // Message dispatch: the control's own handling, then DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    // What the window does by itself (the system class's procedure, or DefWindowProc).
    virtual void DefaultHandler(TMessage& Message);

    // Sends a message to the control's window (creating it when needed).
    LRESULT Perform(UINT msg, WPARAM wp = 0, LPARAM lp = 0);

protected:
    // The window procedure that was in place before ours (the system class's own); null for our classes.
    WNDPROC SystemWindowProc() const { return oldProc_; }
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    // Applies the stored properties to a new window; overrides call the inherited one.
    virtual void InitWnd();
    // Called by InitWnd once the window has its font and before its children get their windows: what
    // decides their places (a page control's tabs) goes in here.
    virtual void BeforeChildWindows() {}
    virtual void DestroyWnd();
    void CreateChildHandles();

    // Notifications that the parent reflects to the child they concern.
    virtual bool CNCommand(WORD code) {
        (void)code;
        return false;
    }
    virtual bool CNNotify(NMHDR* hdr, LRESULT& result) {
        (void)hdr;
        (void)result;
        return false;
    }
    virtual bool CNDrawItem(DRAWITEMSTRUCT* dis) {
        (void)dis;
        return false;
    }
    virtual bool CNMeasureItem(MEASUREITEMSTRUCT* mis) {
        (void)mis;
        return false;
    }
    // Colours of a system control (WM_CTLCOLOR*): return a brush, or nullptr for the default.
    virtual HBRUSH CNCtlColor(HDC dc);
    // Painting of the classes of our own (not called for system classes).
    virtual void Paint(HDC dc);
    // Paints the background with the control's colour; return false to keep the default erase.
    virtual bool EraseBackground(HDC dc);
    // The rectangle inside which the children are aligned.
    virtual TRect AlignRect();
    virtual void AlignControls();
    virtual void Resize();
    virtual void FontChanged();
    virtual void TextChanged() {}
    virtual void EnabledChanged();
    // The colour used to paint the control (its own, or the parent's when ParentColor).
    TColor PaintColor() const { return Color(); }
    // Key and mouse handling; return true when the message is taken.
    virtual bool DoKeyDown(WORD& key, TShiftState shift);
    virtual bool DoKeyUp(WORD& key, TShiftState shift);
    virtual bool DoKeyPress(char& key);
    virtual bool DoMouseWheel(TShiftState shift, int delta, TPoint pos);

    void SetWindowStyleBit(DWORD bit, bool on, bool ex = false);
    void UpdateBoundsFromWindow();
    // True when the window has a non-client area (a border, an edge, a caption or scroll bars).
    bool HasFrame() const;
    void RecordAnchorOrigin();
    void ApplyVisibility();

    // Stored text (used while there is no window, and by the classes that paint their text).
    std::string caption_;
    DWORD baseStyle_ = 0;
    TColor color_ = clBtnFace;

private:
    friend class TWinControl;
    friend LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK SubclassWindowProc(HWND, UINT, WPARAM, LPARAM);
    void AttachWindow(HWND hwnd);
    void DetachWindow();
    void ChildAdded(TControl* c);
    void ChildRemoved(TControl* c);
    void ParentFontChanged();
    void ParentColorChanged();
    void ApplyFont();
    bool HandleCommonMessage(TMessage& m);

    TWinControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    HWND hwnd_ = nullptr;
    WNDPROC oldProc_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TRect anchorRect_{};
    int anchorParentW_ = 0, anchorParentH_ = 0;
    bool anchorValid_ = false;
    TSizeConstraints constraints_;
    bool visible_ = true;
    bool enabled_ = true;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool doubleBuffered_ = false;
    bool tabStop_ = false;
    bool showHint_ = false;
    bool inSetBounds_ = false;
    bool aligning_ = false;
    bool mouseDown_ = false;
    bool fontFromParent_ = false;
    bool mouseInside_ = false;
    int alignLock_ = 0;
    TCursor cursor_ = crDefault;
    TFont font_;
    std::string hint_;
    ATOM nameAtom_ = 0;
};

// A control that can hold children. All controls of this library are windows; the name is kept for the
// places that speak of containers.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
};

// Holds a control's alignment of its children while it lives; they are aligned once when it goes.
class TAlignLock {
public:
    explicit TAlignLock(TControl& control) : control_(control) { control_.DisableAlign(); }
    ~TAlignLock() { control_.EnableAlign(); }
    TAlignLock(const TAlignLock&) = delete;
    TAlignLock& operator=(const TAlignLock&) = delete;

private:
    TControl& control_;
};

// Every window of ours carries the component's name in this window property, as a global atom.
constexpr const char* kComponentNameProp = "ComponentName";

// Finds a descendant window of `root` (or root itself) whose component name is `name`.
HWND FindWindowByComponentName(HWND root, const std::string& name);
