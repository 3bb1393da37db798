/*
 * Builds the maker's About dialog: glyph-drawn icons, three text lines, a group of contact rows
 * and an OK button, in a box that widens to fit its measured text. FitTexts lines the contact
 * values up in one column and works out textWidth_; PlaceOnTheRight then stretches the group box
 * and pins the button to the right edge, and it runs again on every WM_SIZE once the button
 * exists. The web and mail values open the shell on click and explain themselves in the status
 * panel on hover, while the form and the other listed controls empty that panel.
 */
#include "maker/AboutBox.h"

#include "maker/MainWindow.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "maker/GlyphPaint.h"
#include "maker/Glyphs.h"
#include "maker/Texts.h"
#include "win/Dpi.h"
#include "win/Shell.h"

namespace lmv {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
// The box as designed is 148 high; the row of the OK button under the
// contacts adds 33.
constexpr int kClientHeight = 148 + 33;
// kButtonTop of 133 sets the button 5 below the group box, whose bottom is 60 + 68 = 128.
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonTop = 133;
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Tahoma in 16-pixel lines: 13-pixel characters.
const win::FontSpec kLabelFont{.face = L"Tahoma", .size = 13, .pixels = true};

// An icon of `size` pixels drawn from a glyph (straight alpha, as icons want it).
HICON GlyphIcon(GlyphKind kind, int size) {
  const GlyphImage image = DrawGlyph(kind, size);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  // A negative height makes the DIB top-down, so row 0 of the glyph is the icon's top row.
  header.bV5Height = -size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  // The masks fix each 32-bit pixel as alpha, red, green, blue from the high byte down, the order
  // the loop packs into out.
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  // With no DIB section the caller gets a null icon.
  if (!colour) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) {
    const std::uint32_t p = image.pixels[static_cast<std::size_t>(i)];
    const std::uint32_t a = p >> 24;
    auto channel = [&](int shift) {
      const std::uint32_t c = (p >> shift) & 0xFF;
      // Dividing by alpha turns premultiplied channels into straight ones, rounded and capped at
      // 255: a = 128, c = 64 gives (16320 + 64) / 128 = 128; a fully transparent pixel becomes 0.
      return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0;
    };
    out[i] = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
  }
  // CreateIconIndirect needs a mask bitmap even though the colour bitmap carries alpha.
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps into the icon, so they are deleted here and the caller
  // owns only the HICON.
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace

AboutBox::AboutBox(MainWindow& main) : main_(main) {
  Create({.caption = Tr(MakerText::Title),
          .owner = &main,
          .clientWidth = 269,
          .clientHeight = kClientHeight,
          .border = win::BorderStyle::Single,
          .minimizeBox = false,
          .maximizeBox = false,
          .position = win::FormPosition::OwnerCenter});
  // The box's own icon: the "about" glyph.
  ownIcon_.reset(GlyphIcon(GlyphKind::About, win::SystemMetricForDpi(SM_CXICON, DpiValue())));
  // Each icon is drawn at the system icon size for the window's DPI rather than scaled from
  // another size.
  ownSmallIcon_.reset(GlyphIcon(GlyphKind::About, win::SystemMetricForDpi(SM_CXSMICON, DpiValue())));
  // WM_SETICON takes no ownership, so ownIcon_ and ownSmallIcon_ keep the handles alive as long as
  // the box.
  SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ownIcon_.get()));
  SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ownSmallIcon_.get()));

  st5.Create(this, {});

  Image1.Create(this, {.bounds = {8, 8, 49, 49}});
  Image1.onPaint = [](HDC dc, const RECT& client, int) { PaintGlyph(dc, client, GlyphKind::AppIcon); };

  Label1.Create(this, {.text = Tr(MakerText::AboutVersion), .bounds = {66, 6, 0, 0}, .font = kLabelFont, .textColor = kBlack});
  Label2.Create(this, {.text = Tr(MakerText::AboutCredits), .bounds = {66, 24, 0, 0}, .font = kLabelFont,
                       .textColor = kBlack});
  Label3.Create(this, {.text = L"© 2024 Lumiver Team", .bounds = {66, 40, 0, 0}, .font = kLabelFont,
                       .textColor = kBlack});

  GroupBox2.Create(this, {.text = Tr(MakerText::AboutContacts), .bounds = {4, 60, 261, 68}, .textColor = kBlue});
  auto row = [&](win::Label& caption, const wchar_t* captionText, win::Label& value, const std::wstring& valueText,
                 int y, win::Cursor cursor) {
    caption.Create(&GroupBox2, {.text = captionText, .bounds = {6, y, 0, 0}, .font = kLabelFont, .textColor = kBlue});
    value.Create(&GroupBox2, {.text = valueText,
                              .bounds = {96, y, 0, 0},
                              .font = kLabelFont,
                              .textColor = kBlue,
                              .cursor = cursor});
  };
  std::wstring site = kWebSite;
  row(Label7, L"Home Page  - ", Label6, site.substr(site.find(L"//") + 2), 15, win::Cursor::Hand);
  row(Label8, L"EmailSupport-", Label9, kSupportMail, 31, win::Cursor::Hand);
  row(Label10, L"ICQ Support - ", Label11, kIcqNumber, 47, win::Cursor::Default);
  ok.Create(this, {.text = L"OK", .bounds = {0, kButtonTop, kButtonWidth, kButtonHeight},
                   .defaultButton = true, .cancelButton = true});
  // Being both the default and the cancel button, OK closes the box on Enter and on Esc.
  ok.onClick = [this] { Close(); };
  // FitTexts reads the bounds of every caption and value, so it runs only after all of them exist.
  FitTexts();

  Label6.onClick = [this] { OpenWebSite(); };
  Label9.onClick = [this] { WriteToSupport(); };
  // The status panel explains the two addresses while the mouse is over
  // them, and empties when it moves over the rest of the box.
  Label6.onMouseMove = [this](int, int, win::Shift) { st5.SetPanelText(0, Tr(MakerText::AboutVisitSite)); };
  Label9.onMouseMove = [this](int, int, win::Shift) { st5.SetPanelText(0, Tr(MakerText::AboutWriteMail)); };
  const auto clearStatus = [this](int, int, win::Shift) { ClearStatus(); };
  onMouseMove = clearStatus;
  for (win::Window* w : std::initializer_list<win::Window*>{&Label1, &Label3, &Image1, &Label10, &Label7, &Label8,
                                                              &Label11, &GroupBox2}) {
    w->onMouseMove = clearStatus;
  }
}

AboutBox::~AboutBox() = default;

// The fonts change size with the DPI, so the value column and the box width are measured again.
void AboutBox::DpiChanged() {
  FitTexts();
}

void AboutBox::FitTexts() {
  auto right = [](const win::Window& w) { return w.GetBounds().x + w.GetBounds().w; };
  // The values stand in one column after the widest caption.
  const int valueX = std::max({right(Label7), right(Label8), right(Label10)}) + 2;
  int values = 0;
  for (win::Label* value : {&Label6, &Label9, &Label11}) {
    win::Bounds b = value->GetBounds();
    value->SetBounds({valueX, b.y, b.w, b.h});
    values = std::max(values, right(*value));
  }
  // Designed for Tahoma at 269 x 148; a system Tahoma that sets wider (Wine's,
  // for one) widens the box so that every text stands whole.
  textWidth_ = std::max({269, values + 6 + 8, std::max({right(Label1), right(Label2), right(Label3)}) + 6});
  // textWidth_ is the largest of 269, the value column's right edge plus 6 and 8 of margin, and
  // the top labels' right edge plus 6: values ending at 250 give 264, so 269 stands.
  SetClientSize(textWidth_, kClientHeight);
  PlaceOnTheRight();
}

void AboutBox::PlaceOnTheRight() {
  const int width = ClientRectPx().right;
  // A client narrower than the scaled text width is widened; SetClientSize sends WM_SIZE back
  // here, and widening_ makes that nested call lay out instead of resizing again.
  if (width < Scale(textWidth_) && !widening_) {
    widening_ = true;
    SetClientSize(textWidth_, kClientHeight);  // places them again, at the new size
    widening_ = false;
    return;
  }
  // The group spans the client less 4 on each side.
  GroupBox2.SetBoundsPx(Scale(4), Scale(60), width - Scale(8), Scale(68));
  // Under the group's right end, as a dialog's row of buttons.
  ok.SetBoundsPx(width - Scale(4) - Scale(kButtonWidth), Scale(kButtonTop), Scale(kButtonWidth), Scale(kButtonHeight));
}

LRESULT AboutBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // WM_SIZE arrives during Create, before the button exists; layout waits until ok has a window.
  if (msg == WM_SIZE && ok.hwnd()) PlaceOnTheRight();
  return Form::HandleMessage(msg, wp, lp);
}

void AboutBox::ClearStatus() { st5.SetPanelText(0, L""); }

void AboutBox::OpenWebSite() {
  win::ShellOpen(kWebSite, L"open", hwnd());
  // The hint is cleared once its address has been opened.
  ClearStatus();
}

void AboutBox::WriteToSupport() {
  win::ShellOpen(std::wstring(L"mailto:") + kSupportMail, L"open", hwnd());
  ClearStatus();
}

}  // namespace lmv
