// The edit and the memo.
#include "StdCtrls.h"
#include "StdCtrls_support.h"

#include <algorithm>

using namespace stdctrls;

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    p.SystemClass = true;
    p.Style |= ES_AUTOHSCROLL;
    if (readOnly_) p.Style |= ES_READONLY;
    if (!BorderNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::InitWnd() {
    TWinControl::InitWnd();
    SendMessageA(HandleOrNull(), EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetCaption(const std::string& v) {
    if (v == Caption()) return;  // the caret and the selection stay
    {
        FlagScope guard(settingText_);
        TWinControl::SetCaption(v);
    }
    if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (HWND h = HandleOrNull()) SendMessageA(h, EM_SETREADONLY, v ? TRUE : FALSE, 0);
}

void TEdit::SetMaxLength(int v) {
    maxLength_ = std::max(v, 0);
    if (HWND h = HandleOrNull()) SendMessageA(h, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

int TEdit::SelStart() const {
    HWND h = HandleOrNull();
    if (!h) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TEdit::SetSelStart(int v) { Perform(EM_SETSEL, static_cast<WPARAM>(v), v); }

int TEdit::SelLength() const {
    HWND h = HandleOrNull();
    if (!h) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TEdit::SetSelLength(int v) {
    const int start = SelStart();
    Perform(EM_SETSEL, static_cast<WPARAM>(start), start + v);
}

void TEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }

bool TEdit::CNCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (!settingText_ && OnChange) OnChange(this);
    return true;
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
}

void TMemo::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    p.SystemClass = true;
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!WordWrap) p.Style |= ES_AUTOHSCROLL;
    if (ReadOnly) p.Style |= ES_READONLY;
    if (ScrollBars == ssVertical || ScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (ScrollBars == ssHorizontal || ScrollBars == ssBoth) p.Style |= WS_HSCROLL;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a wrapped line may break: at blanks, as the classic edit control does. The system's own rule
// reads the whole text again at every change that wraps a line, which makes a long log slow to grow.
int CALLBACK BreakAtBlanks(LPSTR text, int index, int count, int action) {
    switch (action) {
        case WB_LEFT:
            if (count <= 0) return 0;
            index = std::min(std::max(index, 0), count);
            if (index > 0) --index;
            if (IsBlank(text[index])) {
                while (index > 0 && IsBlank(text[index])) --index;
                if (index == 0) return 0;
            }
            while (index > 0 && !IsBlank(text[index])) --index;
            if (IsBlank(text[index])) ++index;
            return index;
        case WB_RIGHT:
            index = std::max(index, 0);
            while (index < count && !IsBlank(text[index])) ++index;
            while (index < count && IsBlank(text[index])) ++index;
            return index;
        case WB_ISDELIMITER:
            return index >= 0 && index < count && IsBlank(text[index]);
        default:
            return 0;
    }
}

}  // namespace

void TMemo::InitWnd() {
    HWND h = HandleOrNull();
    // No limit but memory (the default stops at 32K characters).
    SendMessageA(h, EM_SETLIMITTEXT, 0, 0);
    if (WordWrap) SendMessageA(h, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&BreakAtBlanks));
    TWinControl::InitWnd();
}

std::string TMemo::Caption() const {
    FlushAppends();
    return TWinControl::Caption();
}

void TMemo::SetCaption(const std::string& v) {
    if (v == Caption()) return;
    {
        FlagScope guard(settingText_);
        TWinControl::SetCaption(v);
    }
    if (OnChange) OnChange(this);
}

int TMemo::LineCount() const {
    const std::string text = Caption();
    if (text.empty()) return 0;
    int n = 1;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) --n;
    return n;
}

std::string TMemo::Line(int index) const {
    if (index < 0) return std::string();
    const std::string text = Caption();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t p = text.find("\r\n", start);
        if (p == std::string::npos) return std::string();
        start = p + 2;
    }
    if (start >= text.size()) return std::string();
    size_t end = text.find("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {
// The memo's own timer (the edit's timers have small numbers).
constexpr UINT_PTR kMemoFlushTimer = 0x5143;
constexpr UINT kMemoFlushDelay = 100;  // milliseconds
}  // namespace

void TMemo::EndOfText(int& length, int& lastLineLength) const {
    // Found from the lines: asking for the text's length would convert the whole text every time.
    HWND h = HandleOrNull();
    const int lines = static_cast<int>(SendMessageA(h, EM_GETLINECOUNT, 0, 0));
    const int lastStart =
        std::max(static_cast<int>(SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(std::max(lines - 1, 0)), 0)), 0);
    lastLineLength = static_cast<int>(SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0));
    length = lastStart + lastLineLength;
}

void TMemo::FlushAppends() const {
    HWND h = HandleOrNull();
    if (!h || pendingAppend_.empty()) return;
    KillTimer(h, kMemoFlushTimer);
    const std::string text = std::move(pendingAppend_);
    pendingAppend_.clear();
    int length = 0, lastLine = 0;
    EndOfText(length, lastLine);
    // Replacing the empty selection at the end copies nothing of the text (a WM_SETTEXT would copy
    // all of it); the caret then stands at the end, in view. OnChange ran when the text was added.
    FlagScope guard(settingText_);
    SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageA(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
}

void TMemo::Append(const std::string& text) {
    if (HWND h = HandleOrNull()) {
        // Each replacement costs the edit time in proportion to all its text: texts added in a row
        // go in together, a moment later or as soon as the text is read.
        if (pendingAppend_.empty()) SetTimer(h, kMemoFlushTimer, kMemoFlushDelay, nullptr);
        pendingAppend_ += text;
    } else {
        caption_ += text;
    }
    if (OnChange) OnChange(this);
}

void TMemo::AddLine(const std::string& line) {
    bool endsWithBreak;
    if (!pendingAppend_.empty()) {
        endsWithBreak = pendingAppend_.back() == '\n';
    } else if (HandleOrNull()) {
        int length = 0, lastLine = 0;
        EndOfText(length, lastLine);
        endsWithBreak = lastLine == 0;  // the empty text, or one that ends with a line break
    } else {
        endsWithBreak = caption_.empty() || caption_.back() == '\n';
    }
    Append(endsWithBreak ? line + "\r\n" : "\r\n" + line);
}

void TMemo::AppendText(const std::string& text) {
    if (!text.empty()) Append(text);
}

void TMemo::Dispatch(TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kMemoFlushTimer) {
        FlushAppends();
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

void TMemo::Clear() { SetCaption(std::string()); }

bool TMemo::CNCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (!settingText_ && OnChange) OnChange(this);
    return true;
}
