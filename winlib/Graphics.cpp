/*
 * Turns colours into RGB and paints with brushes, fonts and bitmaps. Brushes, fonts and the
 * measuring DC sit in one function-local cache that is created on first use and frees its objects
 * at program exit. TFont setters call OnChange only when a value really changes. Handle builds an
 * HFONT from name, height and style alone, so colour is not part of the font key. TBitmap owns its
 * HBITMAP and draws it plain, stretched or transparent, with the transparent key taken from its
 * bottom-left pixel.
 */
#include "Graphics.h"

#include <map>
#include <tuple>

COLORREF ColorToRGB(TColor c) {
    // Any bit of the top byte sends the colour to the system path, and the low byte is then the
    // COLOR_ index: clBtnFace gives GetSysColor(COLOR_BTNFACE). Otherwise the top byte is dropped.
    if (c & clSystemColor) return GetSysColor(c & 0xFF);
    return static_cast<COLORREF>(c) & 0xFFFFFF;
}

namespace {
// Brushes and fonts are few and live as long as the program; caching them keeps painting cheap.
struct GdiCache {
    std::map<COLORREF, HBRUSH> brushes;
    std::map<std::tuple<std::string, int, unsigned>, HFONT> fonts;
    HDC measuring = nullptr;
    ~GdiCache() {
        if (measuring) DeleteDC(measuring);
        for (auto& b : brushes) DeleteObject(b.second);
        for (auto& f : fonts) DeleteObject(f.second);
    }
};
GdiCache& Cache() {
    static GdiCache cache;
    return cache;
}
}  // namespace

HBRUSH ColorBrush(TColor c) {
    COLORREF rgb = ColorToRGB(c);
    auto& brushes = Cache().brushes;
    // The key is the resolved RGB, so two TColors with the same RGB share one brush. A system
    // colour that has since changed resolves to a new RGB and gets a new brush.
    auto it = brushes.find(rgb);
    if (it != brushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(rgb);
    brushes[rgb] = b;
    return b;
}

HDC MeasuringDC() {
    HDC& dc = Cache().measuring;
    if (!dc) dc = CreateCompatibleDC(nullptr);
    return dc;
}

// Converts the negative pixel height to points at 96 dpi, rounding: height -11 gives (792+48)/96 =
// 8.
int TFont::Size() const { return (-height_ * 72 + 48) / 96; }
void TFont::SetName(const std::string& v) {
    if (v != name_) {
        name_ = v;
        Changed();
    }
}
void TFont::SetHeight(int v) {
    if (v != height_) {
        height_ = v;
        Changed();
    }
}
// The inverse of Size, rounded: 8 points gives -(768+36)/72 = -11, so Size and SetSize round-trip.
void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }
void TFont::SetStyle(TFontStyles v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
void TFont::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        Changed();
    }
}

void TFont::Assign(const TFont& o) {
    // Copying an identical font is a no-op, so OnChange does not fire and the owner does not
    // re-apply the font.
    if (name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_) return;
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    Changed();
}

void TFont::Changed() {
    if (OnChange) OnChange();
}

HFONT TFont::Handle() const {
    // Fonts that differ only in colour share one HFONT, because colour is applied when drawing.
    auto key = std::make_tuple(name_, height_, style_);
    auto& fonts = Cache().fonts;
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    HFONT f = CreateFontIndirectA(&lf);
    fonts[key] = f;
    return f;
}

TBitmap::~TBitmap() {
    if (handle_) DeleteObject(handle_);
}

void TBitmap::SetHandle(HBITMAP bmp) {
    if (handle_ && handle_ != bmp) DeleteObject(handle_);
    handle_ = bmp;
    // Width and height are reset first, so a null or unreadable bitmap reports 0×0.
    width_ = height_ = 0;
    BITMAP bm{};
    if (bmp && GetObjectA(bmp, sizeof bm, &bm)) {
        width_ = bm.bmWidth;
        height_ = bm.bmHeight;
    }
}

bool TBitmap::LoadFromResourceName(HINSTANCE inst, const char* name) {
    HBITMAP b = static_cast<HBITMAP>(LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!b) return false;
    SetHandle(b);
    return true;
}

bool TBitmap::LoadFromResourceID(HINSTANCE inst, int id) { return LoadFromResourceName(inst, MAKEINTRESOURCEA(id)); }

COLORREF TBitmap::TransparentColor() const {
    if (!handle_) return 0;
    // A DIB section is read in place, which also works while it is selected into a device context for
    // drawing (a bitmap can be selected into one DC at a time, so the selection below would fail).
    DIBSECTION ds{};
    if (GetObjectA(handle_, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits && ds.dsBmih.biCompression == BI_RGB &&
        (ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32) && height_ > 0) {
        GdiFlush();
        // Each pixel is stored in B, G, R byte order, hence the reversed indices passed to RGB.
        const auto* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
        // Bottom-up lines (a positive height) start with the bottom line.
        const BYTE* bottom =
            ds.dsBmih.biHeight > 0 ? bits : bits + static_cast<size_t>(height_ - 1) * ds.dsBm.bmWidthBytes;
        return RGB(bottom[2], bottom[1], bottom[0]);
    }
    // Other formats fall back to selecting the bitmap and reading pixel (0, height-1).
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle_);
    COLORREF c = GetPixel(dc, 0, height_ - 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

void TBitmap::Draw(HDC dc, int x, int y, bool transparent, bool stretch, int w, int h) const {
    if (!handle_) return;
    // Without stretch, the w and h arguments are ignored and the bitmap is drawn at its own size.
    if (!stretch) {
        w = width_;
        h = height_;
    }
    // Read before the bitmap is selected below: a bitmap can be selected into one DC at a time.
    const COLORREF key = transparent ? TransparentColor() : 0;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, handle_);
    if (transparent)
        TransparentBlt(dc, x, y, w, h, mem, 0, 0, width_, height_, key);
    else if (stretch)
        StretchBlt(dc, x, y, w, h, mem, 0, 0, width_, height_, SRCCOPY);
    else
        BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}
