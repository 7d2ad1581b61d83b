// Panels, timers, pictures, shapes and the splitter.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel v);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TAlignment Alignment = taCenter;
    void SetCaption(const std::string& v) override;
    bool ShowCaption = true;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;
    TRect AlignRect() override;

private:
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

// A timer: ticks every Interval milliseconds while enabled, inside every message loop of the thread
// (nested modal loops included). Enabling an enabled timer changes nothing; a new interval restarts it.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned v);
    TNotifyEvent OnTimer;
    // Sets OnTimer and starts or stops the countdown accordingly (a timer without handler never runs).
    void SetOnTimer(TNotifyEvent handler);
    // True while the system timer counts down (enabled, a non-zero interval and a handler).
    bool Running() const { return running_; }

private:
    friend LRESULT CALLBACK TimerWindowProc(HWND, UINT, WPARAM, LPARAM);
    void UpdateTimer();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    HWND wnd_ = nullptr;  // the thread's timer window, shared by its timers
    UINT_PTR id_ = 0;     // this timer's id on it
    bool running_ = false;
};

class TImage : public TWinControl {
public:
    explicit TImage(TComponent* AOwner);
    TBitmap& Picture() { return picture_; }
    void PictureChanged() { Invalidate(); }
    bool Transparent = false;
    bool Stretch = false;
    bool Center = false;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;
    bool EraseBackground(HDC dc) override;

private:
    TBitmap picture_;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum TBrushStyle { bsSolid, bsClear };

class TShape : public TWinControl {
public:
    explicit TShape(TComponent* AOwner);
    TShapeType Shape = stRectangle;
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor v);
    int PenWidth = 1;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;
    bool EraseBackground(HDC dc) override;

private:
    TColor penColor_ = clBlack;
};

// A bar that the user drags to resize the control aligned before it (alTop: the one above it).
class TSplitter : public TWinControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize = 30;
    TNotifyEvent OnMoved;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;

private:
    TControl* FindTarget() const;
    bool Vertical() const;
    int MousePos(LPARAM lp) const;  // along the splitter's axis, in screen coordinates
    int TargetSize() const;
    void StartDrag(LPARAM lp);
    void DragTo(LPARAM lp);
    void EndDrag();
    bool dragging_ = false;
    int dragStart_ = 0;
    int targetStart_ = 0;
    int minSize_ = 0, maxSize_ = 0;
    TControl* target_ = nullptr;
};
