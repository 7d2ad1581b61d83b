// Colours, fonts and pictures of the class library.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// A colour: an RGB value (0x00BBGGRR), or a system colour (clSystemColor | COLOR_ index).
using TColor = int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clSkyBlue = 0xF0CAA6, clMoneyGreen = 0xC0DCC0, clCream = 0xF0FBFF;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE, clWindow = clSystemColor | COLOR_WINDOW,
                 clWindowText = clSystemColor | COLOR_WINDOWTEXT, clHighlight = clSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT, clBtnText = clSystemColor | COLOR_BTNTEXT,
                 clBtnShadow = clSystemColor | COLOR_BTNSHADOW, clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT,
                 clGrayText = clSystemColor | COLOR_GRAYTEXT, clInfoBk = clSystemColor | COLOR_INFOBK,
                 clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION, cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW,
                 cl3DLight = clSystemColor | COLOR_3DLIGHT;

COLORREF ColorToRGB(TColor c);
// A solid brush of the colour, cached for the program's lifetime (never delete it).
HBRUSH ColorBrush(TColor c);
// A memory DC compatible with the screen, for measuring text, kept for the program's lifetime (never
// delete it; restore what is selected into it). A screen DC (GetDC) asks the window server for the
// screen's visible region at every use; this one does not.
HDC MeasuringDC();

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

// A font description; HFONTs are cached by description and live for the program's lifetime.
class TFont {
public:
    std::string Name() const { return name_; }
    int Height() const { return height_; }  // negative: character height in pixels
    int Size() const;                       // points at 96 dpi
    TFontStyles Style() const { return style_; }
    TColor Color() const { return color_; }
    void SetName(const std::string& v);
    void SetHeight(int v);
    void SetSize(int points);
    void SetStyle(TFontStyles v);
    void SetColor(TColor v);
    void Assign(const TFont& other);
    HFONT Handle() const;

    // Called after every change (the owning control applies the font).
    std::function<void()> OnChange;

private:
    void Changed();
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
};

// A picture: a bitmap owned by the picture (nullptr when empty).
class TBitmap {
public:
    TBitmap() = default;
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool Empty() const { return handle_ == nullptr; }
    HBITMAP Handle() const { return handle_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Takes ownership of the bitmap.
    void SetHandle(HBITMAP bmp);
    // Loads a BITMAP resource of the executable by name or id.
    bool LoadFromResourceName(HINSTANCE inst, const char* name);
    bool LoadFromResourceID(HINSTANCE inst, int id);
    // The colour treated as transparent when the picture is drawn transparent (default: its bottom-left pixel).
    COLORREF TransparentColor() const;
    void Draw(HDC dc, int x, int y, bool transparent, bool stretch = false, int w = 0, int h = 0) const;

private:
    HBITMAP handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
