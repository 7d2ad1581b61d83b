/*
 * Wraps a system image list whose images all have the width and height given at construction, in
 * 32-bit colour with a mask; the list grows by 4 at a time. Each add returns the new index, or -1
 * on failure. Draw paints enabled images transparently and disabled ones greyed through a
 * temporary icon.
 */
#include "ImgList.h"

TImageList::TImageList(TComponent* AOwner, int width, int height) : TComponent(AOwner), width_(width), height_(height) {
    list_ = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 4, 4);
}

TImageList::~TImageList() {
    if (list_) ImageList_Destroy(list_);
}

int TImageList::Count() const { return list_ ? ImageList_GetImageCount(list_) : 0; }

int TImageList::AddMasked(HBITMAP bmp, COLORREF maskColor) {
    if (!list_ || !bmp) return -1;
    // The system blackens the masked pixels of the bitmap it is given: give it a copy.
    auto copy = static_cast<HBITMAP>(CopyImage(bmp, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!copy) return -1;
    int index = ImageList_AddMasked(list_, copy, maskColor);
    DeleteObject(copy);
    return index;
}

int TImageList::AddIcon(HICON icon) {
    if (!list_ || !icon) return -1;
    return ImageList_AddIcon(list_, icon);
}

// A bitmap wider than the list's width is split into several images, and the index of the first
// one is returned.
int TImageList::AddResourceBitmap(HINSTANCE inst, const char* name) {
    auto bmp = static_cast<HBITMAP>(LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bmp) return -1;
    // The bottom-left pixel is the transparent colour, as for the pictures of the forms.
    COLORREF mask = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    BITMAP bm{};
    GetObjectA(bmp, sizeof bm, &bm);
    mask = GetPixel(dc, 0, bm.bmHeight - 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    int first = ImageList_AddMasked(list_, bmp, mask);
    // The image list keeps its own copy, so the loaded bitmap can be deleted here.
    DeleteObject(bmp);
    return first;
}

HICON TImageList::GetIcon(int index) const {
    if (!list_ || index < 0 || index >= Count()) return nullptr;
    // Returns a new icon that the caller owns and must destroy.
    return ImageList_GetIcon(list_, index, ILD_NORMAL);
}

void TImageList::Draw(HDC dc, int x, int y, int index, bool enabled) const {
    if (!list_ || index < 0 || index >= Count()) return;
    if (enabled) {
        ImageList_Draw(list_, index, dc, x, y, ILD_TRANSPARENT);
        return;
    }
    // The disabled look needs an icon for DrawState's greying, so one is made here and destroyed
    // after drawing.
    HICON icon = ImageList_GetIcon(list_, index, ILD_NORMAL);
    if (!icon) return;
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, width_, height_, DST_ICON | DSS_DISABLED);
    DestroyIcon(icon);
}
