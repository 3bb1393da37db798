// Placement of the picture, the background modes, the border, the paint paths,
// the old frame built from the background, auto-size and the setter reactions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/SlideView.h"
#include "engine/tests/SimWindow.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

using testing::Describe;
using testing::Pattern;
using testing::SimWindow;

// Distinct values for the control's Color and its frame band, so that a pixel's expected colour
// tells which of the two was painted there.
constexpr Pixel kColor = Rgb(1, 2, 3);
constexpr Pixel kFrame = Rgb(9, 9, 9);

// Shows a picture whole, as after a completed transition.
void Show(TSlideView& view, const Bitmap& picture) {
  // Manual keeps Execute from stepping on its own, so the frame reaches 100 only through
  // SetProgress. Stop then ends the run, and Manual is switched back off for the test's later
  // calls.
  view.SetManual(true);
  view.Picture().SetGraphic(picture);
  view.Execute();
  view.SetProgress(100);
  view.Stop();
  view.SetManual(false);
}

// Checks every pixel of the window against expected(x, y).
void ExpectScreen(const SimWindow& window, const std::function<Pixel(int, int)>& expected) {
  // Counts every mismatch, but only the first five produce a message. `++wrong` runs only when a
  // pixel differs, so the final check still reports the full total.
  int wrong = 0;
  for (int y = 0; y < window.screen.Height(); ++y)
    for (int x = 0; x < window.screen.Width(); ++x)
      if (window.screen.PixelAt(x, y) != expected(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Describe(window.screen.PixelAt(x, y)) << ", expected "
                      << Describe(expected(x, y));
  EXPECT_EQ(wrong, 0);
}

// The window is declared before the view, so it exists when the view is built from it. Attach then
// connects the two, and the fixed colours let expectations use kColor and kFrame.
struct Control {
  SimWindow window;
  TSlideView view;
  Control(int w, int h) : window(w, h), view(window) {
    window.Attach(&view);
    view.SetColor(kColor);
    view.SetFrameColor(kFrame);
  }
};

TEST(SlideViewPlacement, DisplayRectFollowsSizeFrameCenterStretchAndProportional) {
  struct Case {
    const char* name;
    int clientW, clientH, picW, picH, frame;
    bool proportional, stretch, center;
    Rect expected;
  };
  // Worked cases: 800x600 scaled into 400x400 proportionally gives 400x300, and Center adds
  // (400-300)/2 = 50 down. Center alone gives -(800-400)/2 = -200 and -(600-400)/2 = -100. A
  // smaller picture grows only with Stretch: 100x100 becomes 300x300, and Center then adds
  // (400-300)/2 = 50. A frame of 5 shrinks the client by 10 and shifts everything by 5.
  const Case cases[] = {
      {"larger, Proportional", 400, 400, 800, 600, 0, true, false, false, {0, 0, 400, 300}},
      {"larger, Proportional and Center", 400, 400, 800, 600, 0, true, false, true, {0, 50, 400, 350}},
      {"larger, Stretch", 400, 400, 800, 600, 0, false, true, false, {0, 0, 400, 400}},
      {"larger, neither", 400, 400, 800, 600, 0, false, false, false, {0, 0, 800, 600}},
      {"larger, neither, frame 5", 400, 400, 800, 600, 5, false, false, false, {5, 5, 805, 605}},
      {"larger, Center only", 400, 400, 800, 600, 0, false, false, true, {-200, -100, 600, 500}},
      {"smaller, Proportional keeps the size", 400, 300, 100, 100, 0, true, false, false, {0, 0, 100, 100}},
      {"smaller, Proportional and Stretch", 400, 300, 100, 100, 0, true, true, false, {0, 0, 300, 300}},
      {"smaller, Proportional, Stretch, Center", 400, 300, 100, 100, 0, true, true, true, {50, 0, 350, 300}},
      {"wide, Proportional and Stretch", 400, 300, 200, 50, 0, true, true, false, {0, 0, 400, 100}},
      {"Proportional, frame 5", 410, 410, 800, 600, 5, true, false, false, {5, 5, 405, 305}},
      {"smaller, Center, frame 5", 110, 60, 20, 10, 5, false, false, true, {45, 25, 65, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control s(c.clientW, c.clientH);
    s.view.SetFrameWidth(c.frame);
    s.view.SetProportional(c.proportional);
    s.view.SetStretch(c.stretch);
    s.view.SetCenter(c.center);
    Show(s.view, Bitmap(c.picW, c.picH));
    EXPECT_EQ(s.view.DisplayRect(), c.expected);
    // PictureRect stays the picture's own size at the origin, whatever the placement.
    EXPECT_EQ(s.view.PictureRect(), (Rect{0, 0, c.picW, c.picH}));
  }
}

TEST(SlideViewPlacement, ChangingThePlacementOrTheSizeMovesTheShownPicture) {
  Control s(400, 400);
  Show(s.view, Bitmap(800, 600));
  s.view.SetProportional(true);
  EXPECT_EQ(s.view.DisplayRect(), (Rect{0, 0, 400, 300}));
  s.view.SetCenter(true);
  EXPECT_EQ(s.view.DisplayRect(), (Rect{0, 50, 400, 350}));
  // 800x600 in 200x400 proportionally gives 200x150, centred at (400-150)/2 = 125.
  s.window.Resize(200, 400);
  EXPECT_EQ(s.view.DisplayRect(), (Rect{0, 125, 200, 275}));
  // The resize must also leave an area to repaint, not just move DisplayRect.
  EXPECT_FALSE(s.window.Invalid().IsEmpty());
  s.view.SetFrameWidth(10);
  // Frame 10 leaves 180x380. 600*180/800 = 135 high, and (380-135)/2 = 122.5 truncates to 122, so
  // top = 10+122 = 132 and bottom = 132+135 = 267.
  EXPECT_EQ(s.view.DisplayRect(), (Rect{10, 132, 190, 267}));
  // The legacy "StretchFine" sets Proportional.
  s.view.SetProportional(false);
  s.view.ReadStretchFine(true);
  EXPECT_TRUE(s.view.Proportional());
}

TEST(SlideViewPaint, BorderPictureAndBackgroundEachHaveTheirPixels) {
  Control s(60, 40);
  // bmNone leaves the area outside the frame band in plain Color.
  s.view.SetBgMode(bmNone);
  s.view.SetFrameWidth(5);
  const Bitmap picture = Pattern(20, 10, 0x20000000);
  Show(s.view, picture);
  ASSERT_EQ(s.view.DisplayRect(), (Rect{5, 5, 25, 15}));
  s.window.PaintAll();
  // The band is DisplayRect widened by FrameWidth 5 on each side: (0,0)-(30,20).
  const Rect display{5, 5, 25, 15}, band{0, 0, 30, 20};
  ExpectScreen(s.window, [&](int x, int y) {
    if (display.Contains(x, y)) return picture.PixelAt(x - 5, y - 5);
    if (band.Contains(x, y)) return kFrame;
    return kColor;
  });
}

TEST(SlideViewPaint, StretchedFrameIsScaledByNearestPixel) {
  // A 20x10 picture stretched to exactly 40x20 doubles each pixel, so screen (x, y) comes from
  // (x/2, y/2).
  Control s(40, 20);
  s.view.SetStretch(true);
  const Bitmap picture = Pattern(20, 10, 0x20000000);
  Show(s.view, picture);
  s.window.PaintAll();
  ExpectScreen(s.window, [&](int x, int y) { return picture.PixelAt(x / 2, y / 2); });
}

TEST(SlideViewPaint, TilesLineUpWithTheTopLeftCornerWhenTheRepaintStartsMidTile) {
  Control s(40, 30);
  const Bitmap tile = Pattern(7, 5, 0x50000000);
  s.view.BgPicture().SetGraphic(tile);
  // Clears the pending repaint so that only the invalidated area gets painted. Everything else
  // keeps the window's unpainted marker.
  s.window.ValidateAll();
  const Rect area{10, 8, 30, 20};
  s.window.Invalidate(&area);
  s.window.PaintNow();
  ExpectScreen(s.window, [&](int x, int y) {
    // The tile phase is taken from the control's top-left, not from the area's corner: at x = 10
    // the tile column is 10 % 7 = 3.
    return area.Contains(x, y) ? tile.PixelAt(x % 7, y % 5) : SimWindow::kUnpainted;
  });
}

TEST(SlideViewPaint, BackgroundModes) {
  struct Case {
    const char* name;
    TBackgroundMode mode;
    int bgW, bgH;  // 0: no background graphic
    std::function<Pixel(const Bitmap& bg, int x, int y)> expected;
  };
  const Case cases[] = {
      {"tiled without a graphic", bmTiled, 0, 0, [](const Bitmap&, int, int) { return kColor; }},
      {"none with a graphic", bmNone, 7, 5, [](const Bitmap&, int, int) { return kColor; }},
      {"tiled", bmTiled, 7, 5, [](const Bitmap& bg, int x, int y) { return bg.PixelAt(x % 7, y % 5); }},
      {"stretched", bmStretched, 20, 15, [](const Bitmap& bg, int x, int y) { return bg.PixelAt(x / 2, y / 2); }},
      {"centered, smaller", bmCentered, 10, 6,
       [](const Bitmap& bg, int x, int y) {
         // A 10x6 graphic centred in 40x30 sits at ((40-10)/2, (30-6)/2) = (15, 12). The rest
         // shows Color.
         return Rect{15, 12, 25, 18}.Contains(x, y) ? bg.PixelAt(x - 15, y - 12) : kColor;
       }},
      // Larger than the control: negative offsets, nothing filled.
      {"centered, larger", bmCentered, 60, 50, [](const Bitmap& bg, int x, int y) { return bg.PixelAt(x + 10, y + 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control s(40, 30);
    // Pattern(0, 0) is an empty bitmap, so the graphic is set only when the case gives a size.
    const Bitmap bg = Pattern(c.bgW, c.bgH, 0x50000000);
    if (c.bgW) s.view.BgPicture().SetGraphic(bg);
    s.view.SetBgMode(c.mode);
    s.window.PaintAll();
    ExpectScreen(s.window, [&](int x, int y) { return c.expected(bg, x, y); });
  }
}

TEST(SlideViewPaint, TransitionFramesTakeTheOneStretchPathAndWiderAreasTheFullPaint) {
  Control s(60, 40);
  s.view.SetFrameWidth(2);
  // Style 5 reveals from the left, so at 50 percent the left half of the 20-pixel picture is new.
  s.view.SetStyle(5);
  Show(s.view, Pattern(20, 10, 0x10000000));
  s.window.PaintAll();
  // Resets the counters after the full paint of the shown picture, so the counts below cover only
  // the transition.
  s.window.fastPaints = 0;
  s.window.fullPaints = 0;
  s.view.SetManual(true);
  s.view.Picture().SetGraphic(Pattern(20, 10, 0x20000000));
  s.view.Execute();
  s.window.PaintNow();  // the whole control, invalidated by the preparation
  EXPECT_EQ(s.window.fullPaints, 1);
  s.view.SetProgress(50);  // repaints exactly DisplayRect at once
  EXPECT_EQ(s.window.fastPaints, 1);
  EXPECT_EQ(s.window.paintAreas.back(), s.view.DisplayRect());
  // Frame width 2 offsets the display by (2, 2). Column 9 is the last new one, and its value is
  // the tag plus x = 9 with y = 0. Column 10 still holds the old picture.
  EXPECT_EQ(s.window.screen.PixelAt(2 + 9, 2), 0x20000000u | 9);
  EXPECT_EQ(s.window.screen.PixelAt(2 + 10, 2), 0x10000000u | 10);
  // An area that is not DisplayRect, here one reaching into the frame band, must take the full
  // paint path.
  const Rect across{0, 0, 10, 10};
  s.window.Invalidate(&across);
  s.window.PaintNow();
  EXPECT_EQ(s.window.fullPaints, 2);
  s.view.Stop();
}

TEST(SlideViewPaint, APaintMessageDuringAPaintAnswersOneAndDrawsNothing) {
  struct Nested : TSlideView {
    using TSlideView::TSlideView;
    TPaintDevice* device = nullptr;
    int nestedResult = -1;
    void PaintContent(TCanvas& canvas) override {
      // Re-enters WMPaint while the outer paint is running. The expectations below require this
      // call to return 1 and touch neither canvas nor frame.
      nestedResult = WMPaint(*device, {0, 0, 1, 1});
      TSlideView::PaintContent(canvas);
    }
  };
  SimWindow window(10, 10);
  Nested view(window);
  window.Attach(&view);
  struct Device : TPaintDevice {
    explicit Device(Bitmap& b) : canvas(b) {}
    // Counts fast-path frame copies and canvas fetches, so the test can show which path each paint
    // took.
    void StretchFrame(const Rect&, const Bitmap&, const Rect&) override { ++frames; }
    TCanvas& Canvas() override {
      ++canvases;
      return canvas;
    }
    TCanvas canvas;
    int frames = 0, canvases = 0;
  };
  Bitmap target(10, 10);
  Device device(target);
  view.device = &device;
  EXPECT_EQ(view.WMPaint(device, {0, 0, 10, 10}), 0);
  EXPECT_EQ(view.nestedResult, 1);
  // Only the outer paint fetches the canvas, and no picture has been shown, so no stretched frame
  // is drawn either.
  EXPECT_EQ(device.canvases, 1);
  EXPECT_EQ(device.frames, 0);
}

TEST(SlideViewBackgroundFrame, TheOldFrameIsTheBackgroundBehindThePictureAndFollowsItsChanges) {
  Control s(40, 30);
  // With OverDraw off, the old frame is always built from the background rather than from the
  // shown frame.
  s.view.SetOverDraw(false);
  s.view.SetCenter(true);
  s.view.SetStyle(5);
  const Bitmap tile = Pattern(7, 5, 0x50000000);
  s.view.BgPicture().SetGraphic(tile);
  Bitmap started;
  s.view.OnStart = [&started](TCustomSlideView&, Bitmap&, Bitmap& screen) { started = screen; };
  const Bitmap picture = Pattern(20, 10, 0x20000000);
  s.view.SetManual(true);
  s.view.Picture().SetGraphic(picture);
  s.view.Execute();
  ASSERT_EQ(s.view.DisplayRect(), (Rect{10, 10, 30, 20}));
  ASSERT_TRUE(s.view.OldFrameIsBackground());
  // Builds what lies behind the display: tile pixels sampled at the display offset (dx, dy),
  // wrapped by the tile size. The tile phase is anchored at the control's origin.
  auto behind = [](const Bitmap& bg, int dx, int dy) {
    Bitmap b(20, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) b.SetPixel(x, y, bg.PixelAt((x + dx) % bg.Width(), (y + dy) % bg.Height()));
    return b;
  };
  // OnStart's screen bitmap must be exactly the background behind DisplayRect (10, 10).
  EXPECT_TRUE(started == behind(tile, 10, 10));

  // Half-way through a reveal from the left, the right half is the old frame.
  s.view.SetProgress(50);
  auto expectFrame = [&](const Bitmap& old) {
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(s.view.ScreenBitmap().PixelAt(x, y), x < 10 ? picture.PixelAt(x, y) : old.PixelAt(x, y))
            << x << ", " << y;
  };
  expectFrame(behind(tile, 10, 10));

  // A new background, a move, a new mode: the old frame is rebuilt and the
  // manual frame composed again.
  const Bitmap tile2 = Pattern(6, 4, 0x60000000);
  s.view.BgPicture().SetGraphic(tile2);
  expectFrame(behind(tile2, 10, 10));
  // (44-20)/2 = 12, so the old frame is re-sampled 2 pixels further into the tile pattern.
  s.window.Resize(44, 30);  // DisplayRect moves to (12, 10)
  expectFrame(behind(tile2, 12, 10));
  s.view.SetBgMode(bmNone);
  // Without a background mode, the old frame is flat Color.
  expectFrame(Bitmap(20, 10, kColor));
  s.view.Stop();
}

TEST(SlideViewAutoSize, ProposesThePictureSizeWithFrameAndBorderExceptAlongTheAlignment) {
  struct Case {
    TAlign align;
    int width, height;
  };
  // Picture 50 x 40, FrameWidth 3, window border 2 on each side (4 in all).
  const Case cases[] = {
      {alNone, 60, 50}, {alTop, 100, 50}, {alBottom, 100, 50}, {alLeft, 60, 70}, {alRight, 60, 70}, {alClient, 100, 70},
  };
  for (const Case& c : cases) {
    Control s(96, 66);
    s.window.nonClientExtra = 4;
    s.view.SetFrameWidth(3);
    s.view.SetAlign(c.align);
    int w = 100, h = 70;
    // Without a picture the call still returns true and leaves w unchanged.
    EXPECT_TRUE(s.view.CanAutoSize(w, h));
    EXPECT_EQ(w, 100) << "no picture yet";
    s.view.Picture().SetGraphic(Bitmap(50, 40));
    EXPECT_TRUE(s.view.CanAutoSize(w, h));
    EXPECT_EQ(w, c.width) << int(c.align);
    EXPECT_EQ(h, c.height) << int(c.align);
  }
  // With AutoSize on, a new picture or frame width resizes the window.
  Control s(96, 66);
  s.view.SetAutoSize(true);
  s.view.Picture().SetGraphic(Bitmap(50, 40));
  // ClientSize is the picture itself, because the default window border adds nothing here.
  EXPECT_EQ(s.window.ClientSize(), (TWindowSize{50, 40}));
  s.view.SetFrameWidth(3);
  // Frame 3 on each side adds 6 to both: 56x46.
  EXPECT_EQ(s.window.ClientSize(), (TWindowSize{56, 46}));
}

TEST(SlideViewReactions, SettersInvalidateOnlyWhenSomethingVisibleChanges) {
  struct Case {
    const char* name;
    bool shown;      // a picture has been shown
    int frameWidth;
    bool bgGraphic;
    std::function<void(TSlideView&)> change;
    bool invalidates;
  };
  const Case cases[] = {
      {"FrameColor without a frame", true, 0, false, [](TSlideView& v) { v.SetFrameColor(Rgb(7, 7, 7)); }, false},
      {"FrameColor before any picture", false, 2, false, [](TSlideView& v) { v.SetFrameColor(Rgb(7, 7, 7)); }, false},
      {"FrameColor", true, 2, false, [](TSlideView& v) { v.SetFrameColor(Rgb(7, 7, 7)); }, true},
      {"FrameColor unchanged", true, 2, false, [](TSlideView& v) { v.SetFrameColor(kFrame); }, false},
      {"Center before any picture", false, 0, false, [](TSlideView& v) { v.SetCenter(true); }, false},
      {"Center", true, 0, false, [](TSlideView& v) { v.SetCenter(true); }, true},
      {"BgMode without a graphic", true, 0, false, [](TSlideView& v) { v.SetBgMode(bmCentered); }, false},
      {"BgMode", false, 0, true, [](TSlideView& v) { v.SetBgMode(bmCentered); }, true},
      {"BgPicture in bmNone", false, 0, false,
       [](TSlideView& v) {
         v.SetBgMode(bmNone);
         v.BgPicture().SetGraphic(Bitmap(3, 3));
       },
       false},
      {"BgPicture", false, 0, false, [](TSlideView& v) { v.BgPicture().SetGraphic(Bitmap(3, 3)); }, true},
      {"Step, Delay, Reverse", true, 2, true,
       [](TSlideView& v) {
         v.SetStep(9);
         v.SetDelay(9);
         v.SetReverse(true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control s(40, 30);
    s.view.SetFrameWidth(c.frameWidth);
    if (c.bgGraphic) s.view.BgPicture().SetGraphic(Bitmap(4, 4));
    if (c.shown) Show(s.view, Bitmap(10, 10));
    // Paints whatever setup invalidated, so any area found afterwards comes from the change alone.
    s.window.PaintNow();
    ASSERT_TRUE(s.window.Invalid().IsEmpty());
    c.change(s.view);
    // A change counts as visible only if it changes pixels. Examples: a frame colour with frame
    // width 0, a placement before any picture, or a background mode with no background graphic.
    EXPECT_EQ(!s.window.Invalid().IsEmpty(), c.invalidates);
  }
}

TEST(SlideViewEvents, PictureChangesAndMouseEnterAndLeaveReachTheirHandlers) {
  Control s(10, 10);
  std::string got;
  // The sender must be the view itself, otherwise "? " marks the event.
  s.view.OnChange = [&](TCustomSlideView& sender) { got += &sender == &s.view ? "change " : "? "; };
  s.view.OnMouseEnter = [&](TCustomSlideView&) { got += "enter "; };
  s.view.OnMouseLeave = [&](TCustomSlideView&) { got += "leave "; };
  s.view.Picture().SetGraphic(Bitmap(2, 2));
  TPicture other;
  other.SetGraphic(Bitmap(3, 3));
  s.view.SetPicture(other);
  EXPECT_EQ(s.view.Picture().Width(), 3);
  s.view.CMMouseEnter();
  s.view.CMMouseLeave();
  s.view.Picture().Clear();
  // Each of the three picture changes (SetGraphic, SetPicture, Clear) fires exactly one change
  // event, interleaved in order with enter and leave.
  EXPECT_EQ(got, "change change enter leave change ");
}

}  // namespace
}  // namespace lmv
