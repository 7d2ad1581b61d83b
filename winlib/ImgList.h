// A list of pictures of one size.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <commctrl.h>

class TImageList : public TComponent {
public:
    TImageList(TComponent* AOwner, int width = 16, int height = 16);
    ~TImageList() override;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    // Adds a bitmap (the mask colour shows through); returns its index. The bitmap stays the caller's.
    int AddMasked(HBITMAP bmp, COLORREF maskColor);
    int AddIcon(HICON icon);
    // Adds a BITMAP resource (a strip of pictures of the list's size, its bottom-left pixel the
    // transparent colour); returns the index of its first picture, or -1 when it cannot be loaded.
    int AddResourceBitmap(HINSTANCE inst, const char* name);
    HICON GetIcon(int index) const;  // a new icon: the caller destroys it
    void Draw(HDC dc, int x, int y, int index, bool enabled = true) const;
    HIMAGELIST Handle() const { return list_; }

private:
    int width_, height_;
    HIMAGELIST list_ = nullptr;
};
