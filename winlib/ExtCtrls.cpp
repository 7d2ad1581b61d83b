#include "ExtCtrls.h"

#include "WindowProcs.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

namespace {

// Draws a frame `width` pixels wide just inside `r`: top and left in one colour, bottom and right in
// another, and shrinks `r` by it.
void Frame3D(HDC dc, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    HBRUSH tl = ColorBrush(topLeft), br = ColorBrush(bottomRight);
    for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
        RECT top{r.Left, r.Top, r.Right - 1, r.Top + 1};
        RECT left{r.Left, r.Top, r.Left + 1, r.Bottom - 1};
        RECT bottom{r.Left, r.Bottom - 1, r.Right, r.Bottom};
        RECT right{r.Right - 1, r.Top, r.Right, r.Bottom};
        FillRect(dc, &top, tl);
        FillRect(dc, &left, tl);
        FillRect(dc, &bottom, br);
        FillRect(dc, &right, br);
        ++r.Left;
        ++r.Top;
        --r.Right;
        --r.Bottom;
    }
}

void Bevel(HDC dc, TRect& r, TPanelBevel bevel, TColor face, int width) {
    switch (bevel) {
        case bvRaised:
            Frame3D(dc, r, clBtnHighlight, clBtnShadow, width);
            break;
        case bvLowered:
            Frame3D(dc, r, clBtnShadow, clBtnHighlight, width);
            break;
        case bvSpace:
            Frame3D(dc, r, face, face, width);
            break;
        case bvNone:
            break;
    }
}

// Controls that have no background of their own show their parent's colour.
TColor BackgroundColor(const TControl* c) { return c->Parent() ? c->Parent()->Color() : c->Color(); }

void FillClient(HWND hwnd, HDC dc, TColor color) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, ColorBrush(color));
}

}  // namespace

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TPanel";
    p.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TPanel::SetBevelOuter(TPanelBevel v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Invalidate();
    Realign();
}

void TPanel::SetBevelInner(TPanelBevel v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Invalidate();
    Realign();
}

void TPanel::SetBevelWidth(int v) {
    v = std::max(1, v);
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Invalidate();
    Realign();
}

void TPanel::SetBorderWidth(int v) {
    v = std::max(0, v);
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Invalidate();
    Realign();
}

void TPanel::SetCaption(const std::string& v) { TWinControl::SetCaption(v); }

TRect TPanel::AlignRect() {
    TRect r = ClientRect();
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    r.Left += inset;
    r.Top += inset;
    r.Right = std::max(r.Left, r.Right - inset);
    r.Bottom = std::max(r.Top, r.Bottom - inset);
    return r;
}

void TPanel::Paint(HDC dc) {
    TRect r = ClientRect();
    Bevel(dc, r, bevelOuter_, Color(), bevelWidth_);
    Frame3D(dc, r, Color(), Color(), borderWidth_);
    Bevel(dc, r, bevelInner_, Color(), bevelWidth_);
    if (!ShowCaption || caption_.empty()) return;
    HGDIOBJ oldFont = SelectObject(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    flags |= Alignment == taLeftJustify ? DT_LEFT : Alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rc, flags);
    SelectObject(dc, oldFont);
}

// ---- TTimer ----

// The timers of a thread share one message-only window and tell themselves apart by their ids:
// every window costs the window server a round trip for each step of its creation.
namespace {
constexpr const char* kTimerClass = "TTimerWindow";

struct ThreadTimers {
    HWND window = nullptr;
    UINT_PTR lastId = 0;
    std::map<UINT_PTR, TTimer*> byId;
};

ThreadTimers& TimersOfThread() {
    static thread_local ThreadTimers timers;
    return timers;
}
}  // namespace

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        const ThreadTimers& timers = TimersOfThread();
        const auto found = timers.byId.find(static_cast<UINT_PTR>(wp));
        TTimer* timer = found != timers.byId.end() ? found->second : nullptr;
        if (timer && timer->running_ && timer->OnTimer) {
            // A copy: the handler may free the timer (and with it OnTimer) while it runs.
            TNotifyEvent handler = timer->OnTimer;
            CallGuarded([&] { handler(timer); });
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    ThreadTimers& timers = TimersOfThread();
    // The window is made with the thread's first timer, and again should it have been destroyed.
    if (!timers.window || !IsWindow(timers.window))
        timers.window =
            CreateHiddenWindow(kTimerClass, TimerWindowProc, nullptr, true, "Cannot create the window of a timer");
    wnd_ = timers.window;
    id_ = ++timers.lastId;
    timers.byId[id_] = this;
}

TTimer::~TTimer() {
    if (running_) KillTimer(wnd_, id_);
    TimersOfThread().byId.erase(id_);
}

void TTimer::SetEnabled(bool v) {
    if (v == enabled_) {
        // Already enabled: a running countdown goes on; one held back for want of a handler starts.
        if (v && !running_ && OnTimer) UpdateTimer();
        return;
    }
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
    if (v == interval_) return;
    interval_ = v;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    OnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (running_) KillTimer(wnd_, id_);  // a timer never set is not asked about
    running_ = false;
    if (enabled_ && interval_ > 0 && OnTimer) {
        if (!SetTimer(wnd_, id_, interval_, nullptr)) throw Exception("Not enough timers available");
        running_ = true;
    }
}

// ---- TImage ----

// A picture and a shape show their parent's colour where they draw nothing, so they follow it: a new
// colour of the parent repaints them.
TImage::TImage(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 105, 105);
    SetParentColor(true);
}

void TImage::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TImage";
    p.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

bool TImage::EraseBackground(HDC dc) {
    FillClient(HandleOrNull(), dc, BackgroundColor(this));
    return true;
}

void TImage::Paint(HDC dc) {
    if (picture_.Empty()) return;
    const TRect c = ClientRect();
    int x = 0, y = 0, w = picture_.Width(), h = picture_.Height();
    if (Stretch) {
        w = c.Width();
        h = c.Height();
    } else if (Center) {
        x = (c.Width() - w) / 2;
        y = (c.Height() - h) / 2;
    }
    picture_.Draw(dc, x, y, Transparent, Stretch, w, h);
}

// ---- TShape ----

TShape::TShape(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 65, 65);
    SetParentColor(true);
}

void TShape::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TShape";
    p.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TShape::SetPenColor(TColor v) {
    if (v == penColor_) return;
    penColor_ = v;
    Invalidate();
}

bool TShape::EraseBackground(HDC dc) {
    FillClient(HandleOrNull(), dc, BackgroundColor(this));
    return true;
}

void TShape::Paint(HDC dc) {
    const TRect c = ClientRect();
    const int pw = std::max(1, PenWidth);
    // An inside-frame pen: all of the outline lies within the control.
    int x = 0, y = 0, w = c.Width(), h = c.Height();
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        const int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    HPEN pen = CreatePen(PS_INSIDEFRAME, pw, ColorToRGB(penColor_));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, BrushStyle == bsClear ? GetStockObject(NULL_BRUSH) : ColorBrush(BrushColor));
    switch (Shape) {
        case stRectangle:
        case stSquare:
            Rectangle(dc, x, y, x + w, y + h);
            break;
        case stRoundRect:
        case stRoundSquare: {
            const int r = std::min(w, h) / 4;
            RoundRect(dc, x, y, x + w, y + h, r, r);
            break;
        }
        case stEllipse:
        case stCircle:
            Ellipse(dc, x, y, x + w, y + h);
            break;
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// ---- TSplitter ----

TSplitter::TSplitter(TComponent* AOwner) : TWinControl(AOwner) {
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
}

void TSplitter::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "TSplitter";
}

void TSplitter::Paint(HDC dc) { FillClient(HandleOrNull(), dc, Color()); }

bool TSplitter::Vertical() const { return Align() == alTop || Align() == alBottom; }

TControl* TSplitter::FindTarget() const {
    TWinControl* p = Parent();
    if (!p || Align() == alNone || Align() == alClient) return nullptr;
    // The control aligned the same way on the near side: the one whose edge touches ours, or else the
    // nearest one on that side.
    TControl* best = nullptr;
    int bestGap = 0;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        int gap;
        switch (Align()) {
            case alTop:
                gap = Top() - (c->Top() + c->Height());
                break;
            case alBottom:
                gap = c->Top() - (Top() + Height());
                break;
            case alLeft:
                gap = Left() - (c->Left() + c->Width());
                break;
            default:
                gap = c->Left() - (Left() + Width());
                break;
        }
        if (gap < 0) continue;
        if (!best || gap < bestGap) {
            best = c;
            bestGap = gap;
        }
    }
    return best;
}

int TSplitter::MousePos(LPARAM lp) const {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ::ClientToScreen(HandleOrNull(), &pt);
    return Vertical() ? pt.y : pt.x;
}

int TSplitter::TargetSize() const {
    if (!target_) return 0;
    return Vertical() ? target_->Height() : target_->Width();
}

void TSplitter::StartDrag(LPARAM lp) {
    target_ = FindTarget();
    if (!target_) return;
    dragging_ = true;
    dragStart_ = MousePos(lp);
    targetStart_ = TargetSize();
    // The target may grow into the space of the client-aligned control, keeping MinSize pixels of it;
    // without one, into the space that no control on this axis takes.
    TWinControl* p = Parent();
    int free = -1, used = 0;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (!c->Visible()) continue;
        if (c->Align() == alClient) free = Vertical() ? c->Height() : c->Width();
        if (Vertical() && (c->Align() == alTop || c->Align() == alBottom)) used += c->Height();
        if (!Vertical() && (c->Align() == alLeft || c->Align() == alRight)) used += c->Width();
    }
    if (free < 0) free = std::max(0, (Vertical() ? p->ClientHeight() : p->ClientWidth()) - used);
    const TSizeConstraints& k = target_->Constraints();
    minSize_ = std::max(MinSize, Vertical() ? k.MinHeight : k.MinWidth);
    maxSize_ = std::max(targetStart_ + free - MinSize, minSize_);
    const int kMax = Vertical() ? k.MaxHeight : k.MaxWidth;
    if (kMax > 0) maxSize_ = std::min(maxSize_, std::max(kMax, minSize_));
    if (GetCapture() != HandleOrNull()) SetCapture(HandleOrNull());
}

void TSplitter::DragTo(LPARAM lp) {
    if (!target_) return;
    const int delta = MousePos(lp) - dragStart_;
    int size = (Align() == alTop || Align() == alLeft) ? targetStart_ + delta : targetStart_ - delta;
    size = std::max(minSize_, std::min(size, maxSize_));
    if (size == TargetSize()) return;
    // The parent's alignment puts the target (and this splitter) in place.
    if (Vertical())
        target_->SetHeight(size);
    else
        target_->SetWidth(size);
    if (Parent()) Parent()->Update();
}

void TSplitter::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    const bool moved = target_ && TargetSize() != targetStart_;
    target_ = nullptr;
    if (GetCapture() == HandleOrNull()) ReleaseCapture();
    if (moved && OnMoved) OnMoved(this);
}

void TSplitter::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_SETCURSOR:
            if (Cursor() == crDefault && LOWORD(m.LParam) == HTCLIENT) {
                ::SetCursor(LoadCursorA(nullptr, Vertical() ? IDC_SIZENS : IDC_SIZEWE));
                m.Result = TRUE;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            TWinControl::Dispatch(m);
            StartDrag(m.LParam);
            return;
        case WM_MOUSEMOVE:
            if (dragging_) DragTo(m.LParam);
            break;
        case WM_LBUTTONUP:
            if (dragging_) {
                DragTo(m.LParam);
                EndDrag();
            }
            break;
        case WM_CAPTURECHANGED:
            // Capture taken again by this window (the system may report that too) keeps the drag.
            if (reinterpret_cast<HWND>(m.LParam) != HandleOrNull()) EndDrag();
            break;
        default:
            break;
    }
    TWinControl::Dispatch(m);
}
