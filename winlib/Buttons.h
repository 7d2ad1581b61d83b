// A push button with a picture beside or above its caption.
#pragma once

#include "StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    // The picture; with NumGlyphs 2 its left half is the normal and its right half the disabled picture.
    TBitmap& Glyph() { return glyph_; }
    void GlyphChanged() { Invalidate(); }
    int NumGlyphs = 1;
    TButtonLayout Layout = blGlyphLeft;
    int Spacing = 4;
    int Margin = -1;  // -1: picture and caption centred together

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    bool CNDrawItem(DRAWITEMSTRUCT* dis) override;

private:
    TBitmap glyph_;
};
