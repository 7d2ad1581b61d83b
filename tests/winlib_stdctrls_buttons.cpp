// Buttons in modal forms (modal result, default and cancel keys), the picture button's drawing, and
// the label's size, painting and clicks.
#include "winlib_stdctrls_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ButtonTest = StdCtrlsTest;
using BitBtnTest = StdCtrlsTest;
using LabelTest = StdCtrlsTest;

// The glyph background, which MakeGlyphs fills across the whole strip. The drawing tests expect
// none of it on the face, so it must differ from both glyph colours and from the canvas fill
// RGB(1, 2, 3).
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Each glyph adds one 8 by 8 square of its colour, so a count of 64 red or 64 blue pixels tells
// which glyph was drawn.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A picture of `parts` glyphs of 16 by 16 side by side: magenta (the transparent colour, as in the
// bottom-left pixel) round a square of 8 by 8 in the glyph's colour.
HBITMAP MakeGlyphs(const std::vector<COLORREF>& colours) {
    // There are 16 columns per colour, so two colours give a 32 by 16 strip, with glyph i covering
    // x from 16*i to 16*i+15.
    const int w = 16 * static_cast<int>(colours.size());
    HDC screen = GetDC(nullptr);
    // The bitmap is made compatible with the screen DC. A new memory DC holds only a 1 by 1
    // monochrome bitmap, and a bitmap compatible with that one would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, 16);
    HDC dc = CreateCompatibleDC(screen);
    // The previous object is put back before returning, so the bitmap is no longer selected into
    // dc. A bitmap can be selected into only one DC at a time.
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, w, 16};
    HBRUSH back = CreateSolidBrush(kMagenta);
    FillRect(dc, &all, back);
    DeleteObject(back);
    for (size_t i = 0; i < colours.size(); ++i) {
        // For i = 1 the square covers x 20..27 and y 4..11. That is 64 pixels, with a 4 pixel
        // magenta margin around it, so the bottom-left pixel stays magenta.
        RECT sq{static_cast<LONG>(16 * i + 4), 4, static_cast<LONG>(16 * i + 12), 12};
        HBRUSH b = CreateSolidBrush(colours[i]);
        FillRect(dc, &sq, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The bitmap is not deleted here; the tests pass it to Glyph().SetHandle.
    return bmp;
}

// The centre of the pixels of one colour, or (-1, -1) when there are none.
POINT CentreOf(const PixelCanvas& c, COLORREF colour) {
    // This averages the coordinates of the matching pixels. For the square at x 20..27, y 4..11
    // the sums are 1504 and 480 over 64 pixels, and integer division gives (23, 7).
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y) == colour) {
                sx += x;
                sy += y;
                ++n;
            }
    // With no match it returns (-1, -1) instead of dividing by zero, and the callers' position
    // checks then fail.
    if (!n) return POINT{-1, -1};
    return POINT{sx / n, sy / n};
}

// The using-declarations in a struct make TLabel's EraseBackground and Paint public, so a test can
// paint onto its own canvas DC. The inherited constructors let it be built with an owner like a
// TLabel.
struct LabelProbe : TLabel {
    using TLabel::EraseBackground;
    using TLabel::Paint;
    using TLabel::TLabel;
};

// This is the height of one text line in the font, the unit the label tests multiply. The font is
// selected into the screen DC only for the measurement.
int LineHeight(const TFont& font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // tmHeight is ascent plus descent, without external leading.
    return tm.tmHeight;
}

}  // namespace

// ---- push buttons in a modal form ----

TEST_F(ButtonTest, ClickInAModalFormEndsItWithTheButtonsModalResult) {
    form->SetBorderStyle(bsDialog);
    auto* ok = Place<TButton>(16, 6, 75, 60);
    ok->SetCaption("Update");
    ok->ModalResult = 3;
    int clicks = 0;
    TModalResult seenInHandler = -1;
    ok->OnClick = [&](TObject*) {
        ++clicks;
        seenInHandler = form->ModalResult();  // set before the handler runs
    };
    // The click is posted from OnShow, so it arrives through ShowModal's own message loop, which
    // it then ends.
    form->OnShow = [&](TObject*) { PostMessageA(ok->Handle(), BM_CLICK, 0, 0); };
    EXPECT_EQ(form->ShowModal(), 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seenInHandler, 3);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(ButtonTest, ClickSetsTheFormsModalResultOnlyWhenTheButtonHasOne) {
    auto* pic = Place<TBitBtn>(104, 6, 75, 60);
    pic->SetCaption("Auto Rename");
    pic->ModalResult = 4;
    auto* plain = Place<TButton>(200, 6, 75, 60);
    // The form's window is created before the buttons' handles are used for BM_CLICK.
    form->Handle();
    SendMessageA(plain->Handle(), BM_CLICK, 0, 0);
    // A button whose ModalResult is left unset does not change the form's mrNone.
    EXPECT_EQ(form->ModalResult(), mrNone);
    SendMessageA(pic->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form->ModalResult(), 4);
    // The reset shows that the Click() call below sets the value on its own.
    form->SetModalResult(mrNone);
    pic->Click();  // from code: the same
    EXPECT_EQ(form->ModalResult(), 4);
}

TEST_F(ButtonTest, EnterClicksTheDefaultOrTheFocusedButtonEscapeTheCancelButton) {
    struct Case {
        const char* name;
        WORD key;
        int focus;  // 0 the edit, 1 the default button, 2 the plain button, 3 a check box
        TModalResult expect;
    } cases[] = {
        {"enter in an edit", VK_RETURN, 0, mrOk},           {"enter on the default button", VK_RETURN, 1, mrOk},
        {"enter on another button", VK_RETURN, 2, mrRetry}, {"enter on a check box", VK_RETURN, 3, mrOk},
        {"escape in an edit", VK_ESCAPE, 0, mrCancel},      {"escape on another button", VK_ESCAPE, 2, mrCancel},
    };
    auto* edit = Place<TEdit>(8, 8, 120, 21);
    auto* box = Place<TCheckBox>(8, 30, 120, 17);
    auto* panel = new TPanel(form);  // buttons inside a panel still take the keys
    panel->SetParent(form);
    panel->SetBounds(0, 60, 400, 60);
    auto* def = Place<TButton>(8, 8, 75, 25, panel);
    def->SetDefault(true);
    def->ModalResult = mrOk;
    auto* other = Place<TButton>(100, 8, 75, 25, panel);
    other->ModalResult = mrRetry;
    auto* cancel = Place<TButton>(200, 8, 75, 25, panel);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    int clicks = 0;
    for (TButton* b : {def, other, cancel}) b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();  // a hidden form takes no keys; the modal loop brings its keys the same way
    // This array is indexed by Case::focus, so its order must match the codes 0 to 3.
    TControl* focus[] = {edit, def, other, box};
    for (const Case& c : cases) {
        // Each case starts from mrNone and zero clicks, so a result left over from the case before
        // cannot make it pass.
        form->SetModalResult(mrNone);
        clicks = 0;
        focus[c.focus]->SetFocus();
        ASSERT_EQ(GetFocus(), focus[c.focus]->Handle()) << c.name;
        // The fields are hWnd, message, wParam, lParam, time and pt. An lParam of 1 is a repeat
        // count of one.
        MSG msg{focus[c.focus]->Handle(), WM_KEYDOWN, c.key, 1, 0, {0, 0}};
        DispatchOneMessage(msg);
        EXPECT_EQ(form->ModalResult(), c.expect) << c.name;
        EXPECT_EQ(clicks, 1) << c.name;  // one button only
    }
    // SetDefault also sets BS_DEFPUSHBUTTON in the window style, and clearing the default removes
    // that bit.
    EXPECT_TRUE(GetWindowLongPtrA(def->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
    def->SetDefault(false);
    EXPECT_FALSE(GetWindowLongPtrA(def->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

TEST_F(ButtonTest, DisabledDefaultButtonTakesNoEnter) {
    auto* edit = Place<TEdit>(8, 8, 120, 21);
    auto* def = Place<TButton>(8, 60, 75, 25);
    def->SetDefault(true);
    def->ModalResult = mrOk;
    // While the default button is disabled, Enter in the edit must click nothing and leave mrNone.
    def->SetEnabled(false);
    int clicks = 0;
    def->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    edit->SetFocus();
    MSG msg{edit->Handle(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    DispatchOneMessage(msg);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form->ModalResult(), mrNone);
    // Dispatching the same message after enabling shows that the button was skipped only because
    // it was disabled.
    def->SetEnabled(true);
    DispatchOneMessage(msg);
    EXPECT_EQ(clicks, 1);
}

// ---- picture button ----

TEST_F(BitBtnTest, DrawsTheNormalOrTheDisabledGlyphWhereTheLayoutPutsIt) {
    auto* btn = Place<TBitBtn>(3, 6, 44, 53);
    btn->SetCaption("Pause");
    // The red glyph is for the normal state and the blue one for the disabled state, as NumGlyphs
    // = 2 splits the strip.
    btn->Glyph().SetHandle(MakeGlyphs({kRed, kBlue}));
    btn->NumGlyphs = 2;
    btn->Layout = blGlyphTop;
    HWND h = btn->Handle();
    // The button is owner-drawn, so DrawItemInto can have it draw into a canvas.
    EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    RECT rc{0, 0, 44, 53};

    // The canvas starts in RGB(1, 2, 3). A count of 0 of that colour afterwards shows that every
    // pixel was painted.
    PixelCanvas normal(44, 53, RGB(1, 2, 3));
    DrawItemInto(h, ODT_BUTTON, 0, 0, normal.Dc(), rc);
    EXPECT_EQ(normal.Count(rc, RGB(1, 2, 3)), 0);
    EXPECT_EQ(normal.Count(rc, kMagenta), 0);  // the transparent colour is left out
    EXPECT_EQ(normal.Count(rc, kRed), 64);
    EXPECT_EQ(normal.Count(rc, kBlue), 0);
    POINT glyph = CentreOf(normal, kRed);
    // A face 44 pixels wide puts the centre near 22. The 2 pixel tolerance covers rounding in the
    // layout and in CentreOf.
    EXPECT_NEAR(glyph.x, 22, 2);  // centred across
    EXPECT_LT(glyph.y, 53 / 2);   // above the caption
    const COLORREF textColour = ColorToRGB(btn->Font().Color());
    int textBelow = 0;
    // The scan starts 8 rows below the glyph's centre, past its square, and keeps to x 4..39, so
    // the pixels it finds are the caption's.
    for (int y = glyph.y + 8; y < 53; ++y)
        for (int x = 4; x < 40; ++x) textBelow += normal.At(x, y) == textColour;
    EXPECT_GT(textBelow, 0);

    PixelCanvas disabled(44, 53, RGB(1, 2, 3));
    DrawItemInto(h, ODT_BUTTON, 0, ODS_DISABLED, disabled.Dc(), rc);
    EXPECT_EQ(disabled.Count(rc, kBlue), 64);
    EXPECT_EQ(disabled.Count(rc, kRed), 0);

    // Picture on the left of the caption; pushed moves the face by one pixel.
    btn->Layout = blGlyphLeft;
    // The button is made wide and short so that a glyph on the left of the caption lies left of
    // the middle and centred vertically near 24.
    btn->SetBounds(0, 0, 129, 48);
    RECT wide{0, 0, 129, 48};
    PixelCanvas left(129, 48, RGB(1, 2, 3));
    DrawItemInto(h, ODT_BUTTON, 0, 0, left.Dc(), wide);
    POINT l = CentreOf(left, kRed);
    EXPECT_LT(l.x, 129 / 2);
    EXPECT_NEAR(l.y, 24, 2);
    PixelCanvas pushed(129, 48, RGB(1, 2, 3));
    // ODS_SELECTED draws the pushed face, so the glyph's centre moves exactly one pixel right and
    // one pixel down.
    DrawItemInto(h, ODT_BUTTON, 0, ODS_SELECTED, pushed.Dc(), wide);
    POINT p = CentreOf(pushed, kRed);
    EXPECT_EQ(p.x, l.x + 1);
    EXPECT_EQ(p.y, l.y + 1);
}

TEST_F(BitBtnTest, SingleGlyphIsGreyedWhenDisabledAndBoldCaptionIsWider) {
    auto* btn = Place<TBitBtn>(0, 0, 63, 20);
    btn->SetCaption("Add");
    btn->Glyph().SetHandle(MakeGlyphs({kRed}));
    HWND h = btn->Handle();
    RECT rc{0, 0, 63, 20};
    PixelCanvas disabled(63, 20, RGB(1, 2, 3));
    // With a single glyph there is no disabled picture, so the disabled look is derived from the
    // red glyph: no red remains and shadow-coloured pixels appear.
    DrawItemInto(h, ODT_BUTTON, 0, ODS_DISABLED, disabled.Dc(), rc);
    EXPECT_EQ(disabled.Count(rc, kRed), 0);
    EXPECT_GT(disabled.Count(rc, ColorToRGB(clBtnShadow)), 0);

    // The caption alone: how wide its dark pixels spread.
    auto* plain = Place<TBitBtn>(0, 30, 63, 20);
    plain->SetCaption("Remove");
    HWND ph = plain->Handle();
    // This measures the caption's horizontal spread for a given style. It draws into a fresh
    // canvas each time and takes the distance from the leftmost to the rightmost dark pixel.
    auto textWidth = [&](TFontStyles style) {
        plain->Font().SetStyle(style);
        PixelCanvas c(63, 20, RGB(1, 2, 3));
        DrawItemInto(ph, ODT_BUTTON, 0, 0, c.Dc(), rc);
        int minX = 63, maxX = -1;
        // The 3 pixel margin on each side keeps the edges of the face out of the measurement.
        for (int y = 3; y < 17; ++y) {
            for (int x = 3; x < 60; ++x) {
                const COLORREF p = c.At(x, y);
                // A pixel is dark when its channel sum is below 300 of 765. A face grey of 240,
                // 240, 240 sums to 720 and is left out.
                if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 300) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        // If no dark pixel is found, minX stays 63 and maxX stays -1, giving -64, which fails the
        // check against 10.
        return maxX - minX;
    };
    // 0 is the empty style set, so no style is applied.
    const int normalWidth = textWidth(0);
    EXPECT_GT(normalWidth, 10);
    EXPECT_GT(textWidth(fsBold), normalWidth);
}

TEST_F(BitBtnTest, QuickSecondClickIsAClickToo) {
    auto* btn = Place<TBitBtn>(3, 6, 44, 53);
    btn->SetCaption("Pause");
    form->Handle();
    int clicks = 0;
    btn->OnClick = [&](TObject*) { ++clicks; };
    HWND h = btn->Handle();
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The second press of a quick pair arrives as WM_LBUTTONDBLCLK, not WM_LBUTTONDOWN. It must
    // still count as a press for the pair to give two clicks.
    SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 2);
}

// ---- label ----

TEST_F(LabelTest, AutoSizeGivesOneLineForEachLineBreakAndAFinalBreakItsOwnLine) {
    const int line = LineHeight(form->Font());
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"Copy", 1}, {"Copy\n", 2}, {"", 1}, {"Following folders and files:\nC:\\a\nC:\\b\n", 4}, {"\n\n", 3},
    };
    // The label starts at 10 by 10, so the sizes checked below come only from the caption.
    auto* label = Place<TLabel>(24, 8, 10, 10);
    for (const Case& c : cases) {
        label->SetCaption(c.text);
        EXPECT_EQ(label->Height(), c.lines * line) << c.text;
    }
    label->SetCaption("Tessel");
    const int shortWidth = label->Width();
    label->SetCaption("Tessel Tessel Tessel");
    // Three words and two spaces must be wider than twice one word.
    EXPECT_GT(label->Width(), 2 * shortWidth);
    label->Handle();
    // A negative height is the character height in pixels. The handle exists first, so the label
    // resizes when its font changes.
    label->Font().SetHeight(-13);  // a bigger font, a bigger label
    EXPECT_GT(label->Height(), line);
}

TEST_F(LabelTest, AlignedAndWrappedLabelsKeepTheirOtherSide) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 233, 200);
    panel->SetBevelOuter(bvNone);
    const int line = LineHeight(form->Font());

    auto* title = Place<TLabel>(0, 0, 10, 10, panel);
    // alTop fixes the width to the panel's client width, while the height still follows the
    // caption: two lines because of the trailing break.
    title->SetAlign(alTop);
    title->SetCaption("Progress\n");
    EXPECT_EQ(title->Width(), panel->ClientWidth());
    EXPECT_EQ(title->Height(), 2 * line);

    auto* wrapped = Place<TLabel>(0, 100, 120, 10, panel);
    // With word wrap the width stays at 120 and the height grows instead.
    wrapped->SetWordWrap(true);
    wrapped->SetCaption("Parent folder has already existed in the source list.");
    EXPECT_EQ(wrapped->Width(), 120);
    EXPECT_GE(wrapped->Height(), 2 * line);

    auto* right = Place<TLabel>(100, 150, 50, 10, panel);
    right->SetAlignment(taRightJustify);
    right->SetCaption("--");
    // With right justification the right edge, 100 + 50 = 150, stays put as the caption changes
    // width, so Left moves.
    EXPECT_EQ(right->Left() + right->Width(), 150);  // the right edge stays
    right->SetCaption("12 min 30 s");
    EXPECT_EQ(right->Left() + right->Width(), 150);
}

TEST_F(LabelTest, ClicksAndMouseMovesReachItsEventsAndADisabledLabelTakesNone) {
    auto* label = Place<TLabel>(24, 8, 10, 10);
    label->SetCaption("Help");
    form->Handle();
    int clicks = 0, moves = 0;
    label->OnClick = [&](TObject*) { ++clicks; };
    label->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    HWND h = label->Handle();
    ClickAt(h, 2, 2);
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(moves, 1);
    // A press inside and a release outside is no click.
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // x = 500 is far past the label's right edge, so the release happens outside the label.
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(500, 2));
    EXPECT_EQ(clicks, 1);
    label->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(h));  // the system sends a disabled window no mouse input
    label->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(h));
}

TEST_F(LabelTest, PaintsItsTextInTheFontColourOrGreyedAndItsBackgroundInTheRightColour) {
    // This colour is used by nothing else in the test, so counting it shows exactly where the
    // parent's colour was painted.
    form->SetColor(RGB(0xDD, 0xDD, 0xFF));
    auto* label = new LabelProbe(form);
    label->SetParent(form);
    label->SetBounds(10, 10, 10, 10);
    label->SetCaption("Select operation\n");
    label->Font().SetColor(clNavy);
    label->Handle();
    // These are the auto-sized dimensions of the two-line caption. The canvases are made this size
    // so that every pixel belongs to the label.
    const int w = label->Width(), h = label->Height();
    RECT all{0, 0, w, h};

    PixelCanvas enabled(w, h, RGB(1, 2, 3));
    label->EraseBackground(enabled.Dc());
    EXPECT_EQ(enabled.Count(all, RGB(0xDD, 0xDD, 0xFF)), w * h);  // the parent's colour by default
    label->Paint(enabled.Dc());
    EXPECT_GT(enabled.Count(all, ColorToRGB(clNavy)), 0);

    label->SetColor(clLime);  // a colour of its own (a hover colour)
    PixelCanvas own(w, h, RGB(1, 2, 3));
    label->EraseBackground(own.Dc());
    EXPECT_EQ(own.Count(all, ColorToRGB(clLime)), w * h);
    label->SetTransparent(true);  // transparent: the parent's colour shows
    label->EraseBackground(own.Dc());
    EXPECT_EQ(own.Count(all, RGB(0xDD, 0xDD, 0xFF)), w * h);

    // When disabled, the label draws no text in the font colour and draws shadow-coloured text
    // instead.
    label->SetEnabled(false);
    PixelCanvas grey(w, h, RGB(1, 2, 3));
    label->Paint(grey.Dc());
    EXPECT_EQ(grey.Count(all, ColorToRGB(clNavy)), 0);
    EXPECT_GT(grey.Count(all, ColorToRGB(clBtnShadow)), 0);
}
