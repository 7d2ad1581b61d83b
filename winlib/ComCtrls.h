// Common controls: progress bar, animation, date-time picker, page control with tab sheets.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "SysUtils.h"

#include <commctrl.h>

#include <string>
#include <vector>

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v);
    void SetMax(int v);
    void SetRange(int min, int max);
    int Position() const { return pos_; }
    void SetPosition(int v);  // clamped to Min..Max
    bool Smooth = false;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;

private:
    int min_ = 0, max_ = 100, pos_ = 0;
};

// The system animations (shell32's AVI resources); those this system lacks are supplied by the library.
enum TCommonAVI {
    aviNone,
    aviFindFolder,
    aviFindFile,
    aviFindComputer,
    aviCopyFiles,
    aviCopyFile,
    aviRecycleFile,
    aviEmptyRecycle,
    aviDeleteFile
};

class TAnimate : public TWinControl {
public:
    explicit TAnimate(TComponent* AOwner);
    TCommonAVI CommonAVI() const { return commonAVI_; }
    void SetCommonAVI(TCommonAVI v);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& path);
    bool Active() const { return active_; }
    void SetActive(bool v);  // plays (true) or stops (false)
    bool AutoSize = true;
    bool Center = true;
    bool Transparent = true;
    bool Timers = false;  // plays on its own timer instead of a thread
    TNotifyEvent OnOpen;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

    // The clip that is open (none before the window exists or when it could not be opened).
    bool IsOpen() const { return open_; }
    int FrameCount() const { return frameCount_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // Where a system animation is found: shell32's resource, or the program's own copy of one that
    // this system lacks. False when neither exists.
    static bool CommonAviResource(TCommonAVI v, HINSTANCE& inst, const char*& name);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNCommand(WORD code) override;

private:
    void OpenAnimation();
    TCommonAVI commonAVI_ = aviNone;
    std::string fileName_;
    bool active_ = false;
    bool open_ = false;
    int frameCount_ = 0, frameWidth_ = 0, frameHeight_ = 0;
};

enum TDTDateMode { dmComboBox, dmUpDown };

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    TDateTime DateTime() const;
    void SetDateTime(TDateTime v);
    TDTDateMode DateMode = dmComboBox;
    void SetFormat(const std::string& fmt);  // system picker format ("MM/dd/yyyy HH:mm:ss")
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    bool CNNotify(NMHDR* hdr, LRESULT& result) override;

private:
    TDateTime value_ = 0;
    std::string format_;
};

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    int PageIndex() const;
    int ImageIndex = -1;
    void SetCaption(const std::string& v) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TImageList;

using TDrawTabEvent = std::function<void(TObject* Control, int TabIndex, const TRect& Rect, bool Active, HDC Dc)>;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_[index]; }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int v);
    TTabPosition TabPosition = tpTop;
    TTabStyle Style = tsTabs;
    bool MultiLine = false;
    bool OwnerDraw = false;  // tabs drawn by OnDrawTab
    int TabHeight = 0;
    int TabWidth = 0;
    TImageList* Images = nullptr;
    TDrawTabEvent OnDrawTab;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitWnd() override;
    void BeforeChildWindows() override;
    bool CNNotify(NMHDR* hdr, LRESULT& result) override;
    bool CNDrawItem(DRAWITEMSTRUCT* dis) override;
    TRect AlignRect() override;
    void AlignControls() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UpdateTabs();
    void ShowActive();
    std::vector<TTabSheet*> pages_;
    int active_ = -1;
};

// The text of an item of a tree view (of this process; up to MAX_PATH - 1 characters).
std::string TreeItemText(HWND tree, HTREEITEM item);
