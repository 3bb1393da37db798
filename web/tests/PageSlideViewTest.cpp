#include "web/PageSlideView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/EffectTable.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Random.h"
#include "engine/tests/TestPictures.h"

namespace lmv::web {
namespace {

using lmv::testing::Noise;

// A bitmap as a canvas holds it, byte by byte: rows from the top, R, G, B, A.
std::vector<std::uint8_t> CanvasBytes(const Bitmap& b, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Pixel p = b.PixelAt(x, y);
      out.insert(out.end(), {static_cast<std::uint8_t>(RedOf(p)), static_cast<std::uint8_t>(GreenOf(p)),
                             static_cast<std::uint8_t>(BlueOf(p)), alpha});
    }
  return out;
}

// Noise with the fourth byte 0, as decoded pictures have it.
Bitmap Picture(int w, int h, Pixel seed) {
  Bitmap b = Noise(w, h, seed);
  for (std::size_t i = 0; i < b.PixelCount(); ++i) b.PixelRun()[i] &= 0x00FFFFFFu;
  return b;
}

void Give(PageSlideView& view, const Bitmap& picture) {
  const std::vector<std::uint8_t> bytes = CanvasBytes(picture, 77);
  std::uint8_t* input = view.PictureInput(picture.Width(), picture.Height());
  ASSERT_NE(input, nullptr);
  std::memcpy(input, bytes.data(), bytes.size());
  view.TakePicture();
}

// A view of `shown`'s size that shows `shown` and holds `next` as its picture.
void ShowThenGive(PageSlideView& view, const Bitmap& shown, const Bitmap& next) {
  view.SetClient(shown.Width(), shown.Height());
  Give(view, shown);
  view.ShowPicture();
  Give(view, next);
}

std::vector<std::uint8_t> FrameBytes(PageSlideView& view) {
  const Rect r = view.DisplayRect();
  const std::uint8_t* frame = view.Frame();
  return {frame, frame + static_cast<std::size_t>(r.Width()) * r.Height() * 4};
}

TEST(CanvasPixels, BothWaysKeepEveryPixelInItsPlace) {
  // Odd widths and a width past the vector loop's blocks: the tail pixels of
  // each row go through the plain loop.
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {7, 5}, {261, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Bitmap b = Picture(w, h, 11);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    BitmapToCanvas(b, rgba.data());
    EXPECT_EQ(rgba, CanvasBytes(b));

    Bitmap back(w, h, 0xFFFFFFFFu);
    const std::vector<std::uint8_t> translucent = CanvasBytes(b, 9);
    CanvasToBitmap(translucent.data(), back);
    // The alpha of the canvas does not reach the fourth byte: it is 0.
    EXPECT_EQ(back, b);
    for (std::size_t i = 0; i < back.PixelCount(); ++i) ASSERT_EQ(back.PixelRun()[i] >> 24, 0u) << i;
  }
}

TEST(PageSlideView, PlacesThePictureCentredAndReducesAFrameThatNoLongerFits) {
  PageSlideView view;
  view.SetClient(100, 80);
  // Decoding sizes: a picture that fits keeps its size, a larger one is
  // reduced proportionally (the wide one by its width, the tall one by its height).
  EXPECT_EQ(view.ShownSize(40, 30), (PictureSize{40, 30}));
  EXPECT_EQ(view.ShownSize(400, 100), (PictureSize{100, 25}));
  EXPECT_EQ(view.ShownSize(100, 400), (PictureSize{20, 80}));

  EXPECT_TRUE(view.DisplayRect().IsEmpty());
  Give(view, Picture(41, 30, 1));
  view.ShowPicture();
  EXPECT_EQ(view.DisplayRect(), Rect::FromSize(29, 25, 41, 30));

  // The window becomes smaller than the frame: the frame is shown reduced,
  // as a nearest-pixel stretch of it, centred.
  view.SetClient(20, 60);
  const Rect r = view.DisplayRect();
  EXPECT_EQ(r, Rect::FromSize(0, 22, 20, 15));  // 30 * 20 / 41 = 14.6, rounded
  Bitmap expected(r.Width(), r.Height());
  StretchCopy(expected, 0, 0, r.Width(), r.Height(), Picture(41, 30, 1), 0, 0, 41, 30);
  EXPECT_EQ(FrameBytes(view), CanvasBytes(expected));
}

TEST(PageSlideView, ATransitionStartsFromTheFrameOnScreenOnlyWhenThePictureHasItsSize) {
  const Bitmap first = Picture(64, 48, 1), second = Picture(64, 48, 2), other = Picture(50, 48, 3);
  PageSlideView view;
  view.SetClient(200, 100);
  view.SetStep(100);
  Give(view, first);
  view.ShowPicture();

  // Same size: progress 0 is the frame on screen.
  Give(view, second);
  ASSERT_TRUE(view.Execute());
  EXPECT_EQ(FrameBytes(view), CanvasBytes(first));
  EXPECT_FALSE(view.StepProgress());
  EXPECT_EQ(FrameBytes(view), CanvasBytes(second));

  // Another size: progress 0 is the control's black field.
  Give(view, other);
  ASSERT_TRUE(view.Execute());
  EXPECT_EQ(FrameBytes(view), CanvasBytes(Bitmap(50, 48, Rgb(0, 0, 0))));
}

TEST(PageSlideView, StepsAsTheTransitionDriverStepsAndEndsAtTheWholePicture) {
  const Bitmap a = Picture(32, 24, 4), b = Picture(32, 24, 5);
  constexpr int kStyle = 51;
  PageSlideView view;
  ShowThenGive(view, a, b);
  view.SetStyle(kStyle);
  view.SetStep(30);
  ASSERT_TRUE(view.Execute());
  // A second start while one runs is ignored, as the control ignores it.
  EXPECT_FALSE(view.Execute());
  std::vector<int> seen;
  bool more = true;
  // Bounded: a transition that never ends fails here instead of hanging.
  for (int i = 0; more && i < 10; ++i) {
    more = view.StepProgress();
    seen.push_back(view.Progress());
    // Each frame is the effect's frame of that progress from the old frame.
    Bitmap expected(32, 24);
    ComposeTransitionFrame(expected, a, b, kStyle, view.Progress());
    ASSERT_EQ(FrameBytes(view), CanvasBytes(expected)) << "progress " << view.Progress();
  }
  EXPECT_EQ(seen, (std::vector<int>{30, 60, 90, 100}));
  EXPECT_FALSE(view.Busy());
  EXPECT_TRUE(view.Execute());
}

TEST(PageSlideView, ANewStyleHoldsFromTheNextStepOfARunningTransition) {
  const Bitmap a = Picture(40, 30, 6), b = Picture(40, 30, 7);
  PageSlideView view;
  ShowThenGive(view, a, b);
  view.SetStyle(1);
  view.SetStep(25);
  ASSERT_TRUE(view.Execute());
  view.StepProgress();
  view.SetStyle(0);
  // The frame on screen stays the one style 1 drew.
  Bitmap drawn(40, 30);
  ComposeTransitionFrame(drawn, a, b, 1, 25);
  EXPECT_EQ(FrameBytes(view), CanvasBytes(drawn));
  view.StepProgress();
  // Style 0 draws nothing of the new picture before the end.
  EXPECT_EQ(FrameBytes(view), CanvasBytes(a));
}

TEST(PageSlideView, AStillIsTheFrameTheRenderToolComposes) {
  const Bitmap a = Picture(48, 36, 8), b = Picture(48, 36, 9);
  PageSlideView view;
  ShowThenGive(view, a, b);
  // The generator's state before the still does not matter, and is left
  // where the still leaves it.
  SetRandSeed(12345);
  // Effects that seed their patterns with the picture's identity (random
  // squares, random bars) and one that draws from the generator (shreds).
  for (const int style : {128, 170, 171, 52, 0}) {
    for (const int progress : {0, 37, 100}) {
      SCOPED_TRACE("effect " + std::to_string(style) + " progress " + std::to_string(progress));
      view.ShowStill(style, progress, 0xC0FFEEu);
      Bitmap seeded = b;
      seeded.SetIdentity(0xC0FFEEu);
      EXPECT_EQ(FrameBytes(view), CanvasBytes(ComposeStillFrame(a, seeded, style, progress)));
      EXPECT_FALSE(view.Busy());
      // A still starts from the picture before it every time, not from the
      // previous still.
      ShowThenGive(view, a, b);
    }
  }
}

TEST(PageSlideView, RefusesPictureSizesNoBitmapCanHave) {
  PageSlideView view;
  EXPECT_EQ(view.PictureInput(0, 10), nullptr);
  EXPECT_EQ(view.PictureInput(Bitmap::kMaxSide + 1, 1), nullptr);
  EXPECT_EQ(view.PictureInput(20000, 20000), nullptr);
  EXPECT_FALSE(view.Execute());
}

}  // namespace
}  // namespace lmv::web
