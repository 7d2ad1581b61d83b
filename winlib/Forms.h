// Forms, the scroll box and the application object.
#pragma once

#include "Controls.h"
#include "SysUtils.h"

#include <functional>
#include <string>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window whose window class is registered under the form class's own name.
class TCustomForm : public TWinControl {
public:
    TCustomForm(TComponent* AOwner, const std::string& className);
    ~TCustomForm() override;

    const std::string& FormClassName() const { return className_; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v) { borderStyle_ = v; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v);
    // Free space inside the client area round the aligned controls.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState v);
    bool KeyPreview = false;

    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    TRect ClientRect() const override;

    void SetVisible(bool v) override;
    void Close();
    void Release();  // frees the form once its messages are handled
    void BringToFront();

    // Shows the form modally and returns its modal result; closing it by the system menu gives mrCancel.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    bool InModal() const { return inModal_; }

    TControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TControl* c);
    // Moves the focus to the next (or the previous) window of the tab order: the visible, enabled
    // tab stops of the form's controls in their tab order, each container's foreign child windows
    // after its own controls, wrapping round. A window covered whole by a sibling above it is passed
    // over, and of a group of radio buttons only the checked one is a stop. False when there is none.
    bool SelectNext(bool forward);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Test seam: when set, ShowModal calls it instead of showing the form and returns what it returns.
    static std::function<TModalResult(TCustomForm*)> ShowModalHook;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    TRect AlignRect() override;
    // Runs OnCreate once, as the class library does right after the constructor; derived constructors
    // call it at their end.
    void DoCreate();
    void PlaceOnFirstShow();

private:
    std::string className_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TFormStyle formStyle_ = fsNormal;
    int borderWidth_ = 0;
    TModalResult modalResult_ = mrNone;
    bool inModal_ = false;
    bool placed_ = false;
    bool created_ = false;
    TControl* activeControl_ = nullptr;
    int clientW_ = -1, clientH_ = -1;
};

class TForm : public TCustomForm {
public:
    TForm(TComponent* AOwner, const std::string& className) : TCustomForm(AOwner, className) {}
};

// A container with a vertical (and horizontal) scroll bar over children that may be taller than it.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    bool BorderNone = false;  // bsNone
    int VertScrollPosition() const { return vpos_; }
    void SetVertScrollPosition(int v);
    int VertScrollRange() const { return vrange_; }
    // The vertical bar is a scroll-bar control of the box's own, at its right edge while the content is
    // taller than the box; its track is drawn in this colour.
    TColor VertScrollBarColor = clSystemColor | COLOR_SCROLLBAR;
    bool VertScrollBarSmooth = false;
    bool VertScrollBarTracking = false;
    void ScrollInView(TControl* c);

    void Dispatch(TMessage& Message) override;

    // The scroll-bar control (null before the box has its window).
    HWND VertScrollBarHandle() const { return bar_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    TRect AlignRect() override;
    void AlignControls() override;

private:
    void UpdateScrollBar();
    void PlaceScrollBar();
    bool BarShown() const;
    int vpos_ = 0;
    int vrange_ = 0;
    HWND bar_ = nullptr;
};

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    std::string ExeName() const;

    // Creates a form; the first one created becomes the main form.
    template <class T>
    void CreateForm(T*& ref) {
        ref = new T(this);
        if (!mainForm_) mainForm_ = ref;
    }
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* f) { mainForm_ = f; }
    bool ShowMainForm = true;

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // Handles one message if there is one; returns false when the queue was empty.
    bool HandleOneMessage();

    void Minimize();
    void Restore();
    void RestoreTopMosts();
    void BringToFront();

    // The standard exception box: the message, the title as caption, a stop icon, one OK button.
    void ShowException(const Exception& e);
    void HandleException(const std::exception& e);
    TExceptionEvent OnException;

    // A message box with the application title as caption (the test seam applies).
    int MessageBox(const std::string& text, const std::string& caption, UINT flags);

    // Hints.
    int HintPause = 500;
    int HintHidePause = 2500;
    TColor HintColor = clInfoBk;
    HWND HintWindow();  // the tooltip window, created on demand

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

private:
    std::string title_;
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    HWND hintWnd_ = nullptr;
    HHOOK keyHook_ = nullptr;  // WH_MSGFILTER of this thread: the dialog keys inside system modal loops
};

extern TApplication* Application;

// Every message box of the program goes through here. Test seam: when the hook is set it is called
// instead of showing the box, and its result is returned.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
extern std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT flags)> MessageBoxHook;
// The simple OK message with the application title as caption.
void ShowMessage(const std::string& text);

// Brings the thread's messages through the forms: translates keys, lets a modal or active form do its
// dialog navigation, and dispatches. Used by every message loop of the program.
void DispatchOneMessage(MSG& msg);
// The dialog keys of a window inside one of our forms: Tab and Shift+Tab move the focus (SelectNext),
// Enter and Escape go to the form's buttons (HandleDialogKey). True when the key was taken.
// The application object also runs this for the messages that another modal loop fetches (a system
// dialog's), and dialog keys aimed into one of our forms never reach that loop's own dialog handling:
// a foreign dialog embedded in a form is not ended or navigated by them.
bool HandleFormDialogKey(const MSG& msg);
