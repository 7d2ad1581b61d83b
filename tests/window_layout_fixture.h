// The main window on a real window for the layout and section tests: started without an argument
// ("new_window"), with the folder-tree timers stopped before they embed the shell's dialogs, and shown.
#pragma once

#include "Mainfrm.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace layout_test {

// What a window shows, frame included, read back from its window's surface: rows of pixels, top first.
struct Capture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Capture CaptureWindow(HWND h) {
    Capture c;
    RECT r;
    GetWindowRect(h, &r);
    c.width = r.right - r.left;
    c.height = r.bottom - r.top;
    HDC src = GetWindowDC(h);
    HDC mem = CreateCompatibleDC(src);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.width;
    bi.bmiHeader.biHeight = -c.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, c.width, c.height, src, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits);
    c.pixels.reserve(static_cast<size_t>(c.width) * c.height);
    for (int i = 0; i < c.width * c.height; ++i) c.pixels.push_back(RGB(p[4 * i + 2], p[4 * i + 1], p[4 * i]));
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(h, src);
    return c;
}

// With QUORCOPY_CAPTURES naming a folder, the capture is kept there as <name>.bmp for a person to see.
inline void KeepCapture(const Capture& c, const std::string& name) {
    char folder[MAX_PATH];
    if (!GetEnvironmentVariableA("QUORCOPY_CAPTURES", folder, sizeof folder)) return;
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    const int stride = c.width * 3 + (4 - c.width * 3 % 4) % 4;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * c.height);
    ih.biSize = sizeof ih;
    ih.biWidth = c.width;
    ih.biHeight = c.height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    std::vector<unsigned char> row(static_cast<size_t>(stride));
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x) {
            const COLORREF px = c.At(x, y);
            row[3 * x] = GetBValue(px);
            row[3 * x + 1] = GetGValue(px);
            row[3 * x + 2] = GetRValue(px);
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
}

class LayoutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::EnsureApplication();
        StartArgumentHook = [] { return std::string("new_window"); };
        MessageBoxHook = [this](HWND, const std::string& text, const std::string&, UINT) {
            messages.push_back(text);
            return IDOK;
        };
        win = new TQuorCopyPasteWin(Application);
        QuorCopyPasteWin = win;
        // No embedded folder trees here: their dialogs would run nested message loops.
        win->Timer1->SetEnabled(false);
        win->Timer2->SetEnabled(false);
        win->Show();
        test_support::PumpPending();
    }

    void TearDown() override {
        delete win;
        win = nullptr;
        QuorCopyPasteWin = nullptr;
        StartArgumentHook = nullptr;
        MessageBoxHook = nullptr;
        test_support::PumpPending();
    }

    // Runs the fold animation to its end by its own handler; false when it does not end.
    bool FinishAnimation(int maxTicks = 200) {
        for (int i = 0; i < maxTicks && win->Timer3->Enabled(); ++i) win->Timer3Timer(win->Timer3);
        return !win->Timer3->Enabled();
    }

    // Opens a section as a click on its title does, and lets the animation end.
    void Open(int index) {
        win->CopyCutLabelClick(win->FSectionLabels[index]);
        ASSERT_TRUE(FinishAnimation());
        ASSERT_EQ(win->ScrollBox2->Tag, index);
    }

    // A second start of the program hands a path to the window, as from Explorer's verb.
    void HandOver(const std::string& path) {
        constexpr ULONG_PTR kHandOverId = 12;  // the hand-over of a second start
        COPYDATASTRUCT data{kHandOverId, static_cast<DWORD>(path.size()), const_cast<char*>(path.data())};
        SendMessageA(win->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    // Sets the window's outer size and lets the layout follow.
    void ResizeWindow(int width, int height) {
        SetWindowPos(win->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        test_support::PumpPending();
    }

    TQuorCopyPasteWin* win = nullptr;
    std::vector<std::string> messages;
};

}  // namespace layout_test
