// Helpers of the tests of the class library's extra controls: a shown form and the colour of a pixel
// of a picture (the application object and the message pumps are in TestWindows.h).
#pragma once

#include "Forms.h"
#include "TestWindows.h"

namespace ext_test {

// A form of the tests, freed by the fixture that made it.
inline TForm* NewShownForm(int clientW = 400, int clientH = 300) {
    test_support::EnsureApplication();
    auto* form = new TForm(Application, "TExtTestForm");
    form->SetBounds(40, 40, 100, 100);
    form->SetClientWidth(clientW);
    form->SetClientHeight(clientH);
    form->Show();
    test_support::PumpPending();
    return form;
}

inline COLORREF PixelOf(HBITMAP bmp, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

}  // namespace ext_test
