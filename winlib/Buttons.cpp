#include "Buttons.h"

#include "Handles.h"

#include <algorithm>

namespace {

// A memory device context with a bitmap selected, released at the end of the scope.
class MemoryDC {
public:
    MemoryDC(HDC like, HBITMAP bmp) : dc_(CreateCompatibleDC(like)), bitmap_(dc_.Get(), bmp) {}
    HDC Get() const { return dc_.Get(); }

private:
    TMemoryDc dc_;         // deleted last,
    TSelectGuard bitmap_;  // after the bitmap has gone back out of it
};

// Draws the part (sx, 0, w, h) of a picture with its transparent colour left out.
void DrawGlyph(HDC dc, const TBitmap& bmp, int sx, int w, int h, int x, int y) {
    const COLORREF transparent = bmp.TransparentColor();  // before the picture is selected below
    MemoryDC src(dc, bmp.Handle());
    TransparentBlt(dc, x, y, w, h, src.Get(), sx, 0, w, h, transparent);
}

// Draws the shape of a picture (every pixel but the transparent colour) in one colour.
void DrawGlyphShape(HDC dc, const TBitmap& bmp, int w, int h, int x, int y, COLORREF colour) {
    const COLORREF transparent = bmp.TransparentColor();
    MemoryDC src(dc, bmp.Handle());
    HBITMAP maskBmp = CreateBitmap(w, h, 1, 1, nullptr);
    {
        MemoryDC mask(dc, maskBmp);
        // Pixels of the transparent colour become white (1), the shape black (0).
        SetBkColor(src.Get(), transparent);
        BitBlt(mask.Get(), 0, 0, w, h, src.Get(), 0, 0, SRCCOPY);
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
        // Where the mask is black the brush shows, elsewhere the destination stays.
        BitBlt(dc, x, y, w, h, mask.Get(), 0, 0, 0x00B8074A);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    DeleteObject(maskBmp);
}

// Places a picture of length `glyph` and a caption of length `text`, `gap` apart, along a face of length
// `room`: centred together when `margin` is negative, else the picture `margin` from its own edge, the
// near one when `glyphFirst`, the far one otherwise.
void PlaceAlong(int room, int glyph, int text, int gap, int margin, bool glyphFirst, int& glyphAt, int& textAt) {
    const int total = glyph + gap + text;
    int start = margin < 0 ? (room - total) / 2 : margin;
    if (glyphFirst) {
        glyphAt = start;
        textAt = start + glyph + gap;
    } else {
        if (margin >= 0) start = room - margin - total;
        textAt = start;
        glyphAt = start + text + gap;
    }
}

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::CreateParams(TCreateParams& p) {
    TButton::CreateParams(p);
    p.Style = (p.Style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TBitBtn::Dispatch(TMessage& m) {
    // An owner-drawn button reports a quick second click as a double click: it is a click like any other.
    if (m.Msg == WM_LBUTTONDBLCLK) m.Msg = WM_LBUTTONDOWN;
    TButton::Dispatch(m);
}

bool TBitBtn::CNDrawItem(DRAWITEMSTRUCT* dis) {
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    const bool pushed = (dis->itemState & ODS_SELECTED) != 0;
    const bool focused = (dis->itemState & ODS_FOCUS) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0 || !Enabled();

    // Frame: a black line round the default or focused button, then the raised or pushed face.
    FillRect(dc, &r, ColorBrush(clBtnFace));
    if (Default() || focused) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    RECT content = r;
    InflateRect(&content, -3, -3);

    // Sizes of the picture and of the caption.
    const int parts = std::max(NumGlyphs, 1);
    const int gw = glyph_.Empty() ? 0 : glyph_.Width() / parts;
    const int gh = glyph_.Empty() ? 0 : glyph_.Height();
    const std::string text = Caption();
    HGDIOBJ oldFont = SelectObject(dc, Font().Handle());
    RECT tr{0, 0, std::max<LONG>(content.right - content.left, 1), 0};
    if (!text.empty()) DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_CALCRECT | DT_CENTER);
    const int tw = text.empty() ? 0 : tr.right - tr.left;
    const int th = text.empty() ? 0 : tr.bottom - tr.top;
    const int gap = (gw > 0 && tw > 0) ? Spacing : 0;

    // Places: picture and caption centred together, or the picture at Margin from its edge.
    const int cw = content.right - content.left, ch = content.bottom - content.top;
    int gx = 0, gy = 0, tx = 0, ty = 0;
    const bool across = Layout == blGlyphLeft || Layout == blGlyphRight;
    if (across) {
        PlaceAlong(cw, gw, tw, gap, Margin, Layout == blGlyphLeft, gx, tx);
        gy = (ch - gh) / 2;
        ty = (ch - th) / 2;
    } else {
        PlaceAlong(ch, gh, th, gap, Margin, Layout == blGlyphTop, gy, ty);
        gx = (cw - gw) / 2;
        tx = (cw - tw) / 2;
    }
    const int shift = pushed ? 1 : 0;
    gx += content.left + shift;
    gy += content.top + shift;
    tx += content.left + shift;
    ty += content.top + shift;

    if (gw > 0 && gh > 0) {
        if (!disabled) {
            DrawGlyph(dc, glyph_, 0, gw, gh, gx, gy);
        } else if (parts >= 2) {
            DrawGlyph(dc, glyph_, gw, gw, gh, gx, gy);  // the picture made for the disabled state
        } else {
            DrawGlyphShape(dc, glyph_, gw, gh, gx + 1, gy + 1, ColorToRGB(clBtnHighlight));
            DrawGlyphShape(dc, glyph_, gw, gh, gx, gy, ColorToRGB(clBtnShadow));
        }
    }

    if (tw > 0) {
        SetBkMode(dc, TRANSPARENT);
        RECT place{tx, ty, tx + tw, ty + th};
        if (disabled) {
            RECT light = place;
            OffsetRect(&light, 1, 1);
            SetTextColor(dc, ColorToRGB(clBtnHighlight));
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &light, DT_CENTER);
            SetTextColor(dc, ColorToRGB(clBtnShadow));
        } else {
            SetTextColor(dc, ColorToRGB(Font().Color()));
        }
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &place, DT_CENTER);
    }
    SelectObject(dc, oldFont);

    if (focused && !(dis->itemState & ODS_NOFOCUSRECT)) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
    return true;
}
