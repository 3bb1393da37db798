// The show's pictures decoded one ahead on a thread of their own: what is
// decoded where and when, failures, jumps, a change of area, and the end of
// the show while a picture is being decoded; then the real decoding through
// a slide-view control.
#include "player/SlideSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"
#include "crypto/ItemSeal.h"
#include "engine/SlideView.h"
#include "engine/raster/Random.h"
#include "engine/tests/SimWindow.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;

// A decoder that records each call, can be held at a gate per item, fails
// for the items named in `broken`, and gives a 1 x 1 picture whose colour is
// the item's index.
class Recorder {
 public:
  struct Call {
    int index;
    bool onCaller;
    int areaWidth;
  };

  explicit Recorder(const TQLAFile& archive) : archive_(archive), caller_(std::this_thread::get_id()) {}

  SlideSource::Decoder decoder() {
    return [this](const TQLAFileItem& item, int w, int h) {
      int index = 0;
      while (&archive_.Items(index) != &item) ++index;
      {
        std::unique_lock<std::mutex> l(m_);
        calls_.push_back({index, std::this_thread::get_id() == caller_, w});
        running_ = index;
        cv_.notify_all();
        cv_.wait(l, [&] { return !held_.count(index); });
        running_ = -1;
      }
      if (broken.count(index)) throw std::runtime_error("damaged item " + std::to_string(index));
      return Bitmap(1, 1, static_cast<Pixel>(index));
    };
  }

  void Hold(int index) {
    std::lock_guard<std::mutex> g(m_);
    held_.insert(index);
  }
  void Release(int index) {
    std::lock_guard<std::mutex> g(m_);
    held_.erase(index);
    cv_.notify_all();
  }
  // Waits (with a time-out) until the decoder is working on `index`.
  bool WaitRunning(int index) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, 10s, [&] { return running_ == index; });
  }
  std::vector<Call> calls() {
    std::lock_guard<std::mutex> g(m_);
    return calls_;
  }

  std::set<int> broken;

 private:
  const TQLAFile& archive_;
  const std::thread::id caller_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Call> calls_;
  std::set<int> held_;
  int running_ = -1;
};

// Pictures at 0, 1, 3 and 4; the music and the settings between and after.
void FillShow(TQLAFile& a) {
  a.AddItem("a.jpg", "");
  a.AddItem("b.PNG", "");
  a.AddItem("song.mp3", "");
  a.AddItem("c.bmp", "");
  a.AddItem("d.jpeg", "");
  for (const char* name : {"interval.txt", "regim.txt", "timeeffect.txt", "passtext.txt"}) a.AddItem(name, "");
}

int IndexOf(const Bitmap& b) { return static_cast<int>(b.PixelAt(0, 0)); }

struct Show {
  TQLAFile archive;
  Recorder recorder{archive};
  std::optional<SlideSource> slides;
  Show() {
    FillShow(archive);
    slides.emplace(archive, recorder.decoder());
    slides->SetArea(640, 480);
  }
};

TEST(SlideSource, TheNextPictureIsDecodedAheadOnItsOwnThread) {
  Show s;
  EXPECT_EQ(IndexOf(s.slides->Take(0)), 0);
  s.slides->DecodeAheadAfter(0);
  s.slides->WaitIdle();
  EXPECT_EQ(IndexOf(s.slides->Take(1)), 1);
  s.slides->DecodeAheadAfter(1);  // the music item is passed over
  s.slides->WaitIdle();
  EXPECT_EQ(IndexOf(s.slides->Take(3)), 3);
  s.slides->DecodeAheadAfter(3);
  s.slides->WaitIdle();
  EXPECT_EQ(IndexOf(s.slides->Take(4)), 4);
  s.slides->DecodeAheadAfter(4);  // nothing after the last picture
  s.slides->WaitIdle();

  const auto calls = s.recorder.calls();
  ASSERT_EQ(calls.size(), 4u);
  const int order[] = {0, 1, 3, 4};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].index, order[i]);
    EXPECT_EQ(calls[i].onCaller, i == 0) << "only the first picture is decoded while the caller waits";
    EXPECT_EQ(calls[i].areaWidth, 640);
  }
}

TEST(SlideSource, TakeWaitsForThePictureBeingDecodedAhead) {
  Show s;
  s.slides->Take(0);
  s.recorder.Hold(1);
  s.slides->DecodeAheadAfter(0);
  ASSERT_TRUE(s.recorder.WaitRunning(1));
  std::thread release([&] { s.recorder.Release(1); });
  EXPECT_EQ(IndexOf(s.slides->Take(1)), 1);
  release.join();
  EXPECT_EQ(s.recorder.calls().size(), 2u) << "decoded once, ahead";
}

TEST(SlideSource, AFailureAheadFailsWhenThePictureIsShownAndEveryTimeAfter) {
  Show s;
  s.recorder.broken = {1};
  s.slides->Take(0);
  s.slides->DecodeAheadAfter(0);
  s.slides->WaitIdle();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      s.slides->Take(1);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "damaged item 1");
    }
  }
  EXPECT_EQ(IndexOf(s.slides->Take(0)), 0) << "the picture shown before is still there";
}

TEST(SlideSource, AJumpDoesNotWaitForTheDecodingItMakesUseless) {
  Show s;
  s.slides->Take(0);
  s.recorder.Hold(1);
  s.slides->DecodeAheadAfter(0);
  ASSERT_TRUE(s.recorder.WaitRunning(1));
  // Item 1 is stuck in its decoder; item 4 comes at once.
  EXPECT_EQ(IndexOf(s.slides->Take(4)), 4);
  s.recorder.Release(1);
  s.slides->WaitIdle();
  EXPECT_EQ(IndexOf(s.slides->Take(1)), 1);
  const auto calls = s.recorder.calls();
  ASSERT_EQ(calls.size(), 4u) << "the dropped picture is decoded again when it is shown";
  EXPECT_TRUE(calls[2].onCaller);
  EXPECT_TRUE(calls[3].onCaller);
}

TEST(SlideSource, APictureDecodedForAnotherAreaIsDecodedAgain) {
  Show s;
  s.slides->Take(0);
  s.slides->DecodeAheadAfter(0);
  s.slides->WaitIdle();
  s.slides->SetArea(1920, 1080);
  s.slides->Take(1);
  const auto calls = s.recorder.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].index, 1);
  EXPECT_EQ(calls[2].areaWidth, 1920);
}

TEST(SlideSource, EndingTheShowWhileAPictureIsDecodedWaitsForIt) {
  Show s;
  s.slides->Take(0);
  s.recorder.Hold(1);
  s.slides->DecodeAheadAfter(0);
  ASSERT_TRUE(s.recorder.WaitRunning(1));
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
  std::thread ending([&] {
    s.slides.reset();
    std::lock_guard<std::mutex> g(m);
    ended = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> l(m);
    EXPECT_FALSE(cv.wait_for(l, 100ms, [&] { return ended; })) << "the end came while the decoder still ran";
  }
  s.recorder.Release(1);
  ending.join();
  EXPECT_TRUE(s.recorder.WaitRunning(-1));
}

// --- Real pictures through a slide-view control.

TQLAFile& Fill(TQLAFile& a, const std::vector<std::pair<std::string, test::Bytes>>& pictures) {
  for (const auto& [name, bytes] : pictures) a.AddItem(name, std::string(bytes.begin(), bytes.end()));
  return a;
}

test::Bytes JpegOf(int w, int h) {
  test::JpegSource s;
  s.width = w;
  s.height = h;
  s.samples.assign(static_cast<std::size_t>(w) * h * 3, 90);
  return test::EncodeJpeg(s);
}

struct View {
  testing::SimWindow window{64, 64};
  TSlideView view{window};
  View() {
    window.Attach(&view);
    view.SetCenter(true);
    view.SetProportional(true);
    view.SetManual(true);  // prepared only, so the picture handed over can be looked at
  }
  PictureSize Prepared() {
    const Rect r = view.PictureRect();
    view.Stop();
    return {r.Width(), r.Height()};
  }
};

TEST(ShowSlideOn, TheSlideShownLastIsShownAgainWithoutDecoding) {
  // The timer show asks for its first picture twice, a millisecond apart.
  TQLAFile a;
  FillShow(a);
  Recorder recorder(a);
  SlideSource slides(a, recorder.decoder());
  View v;
  const ScopedRandSeed seed(0);
  ShowSlideOn(v.view, slides, 0, 64, 64);
  v.Prepared();
  const std::uint32_t seedAfterFirst = RandSeed();
  ShowSlideOn(v.view, slides, 0, 64, 64);
  EXPECT_NE(RandSeed(), seedAfterFirst) << "a style is drawn as for any slide";
  EXPECT_EQ(v.Prepared(), (PictureSize{1, 1}));
  slides.WaitIdle();
  ShowSlideOn(v.view, slides, 1, 64, 64);
  EXPECT_EQ(IndexOf(*v.view.Picture().Graphic()), 1) << "the picture decoded ahead survives the repeat";
  slides.WaitIdle();
  // Item 0 once, item 1 ahead, and after it item 3 ahead (2 is the music).
  std::vector<int> decoded;
  for (const auto& c : recorder.calls()) decoded.push_back(c.index);
  EXPECT_EQ(decoded, (std::vector<int>{0, 1, 3}));
}

TEST(ShowSlideOn, HandsTheControlThePictureAtTheSizeItShowsIt) {
  TQLAFile a;
  Fill(a, {{"big.jpg", JpegOf(200, 100)}, {"broken.jpg", {0xFF, 0xD8, 0xFF}}, {"small.JPG", JpegOf(20, 30)},
           {"interval.txt", {}}});
  SlideSource slides(a);
  View v;
  const ScopedRandSeed seed(0);

  ShowSlideOn(v.view, slides, 0, 64, 64);
  EXPECT_EQ(v.Prepared(), (PictureSize{64, 32}));
  EXPECT_EQ(v.view.DisplayRect(), (Rect{0, 16, 64, 48})) << "where the whole picture would have been shown";
  const std::uint32_t seedAfterFirst = RandSeed();

  EXPECT_THROW(ShowSlideOn(v.view, slides, 1, 64, 64), DecodeError);
  EXPECT_EQ(RandSeed(), seedAfterFirst) << "a picture that cannot be decoded draws no style";
  EXPECT_FALSE(v.view.Busy());

  slides.WaitIdle();  // the picture after the damaged one was decoded ahead all the same
  ShowSlideOn(v.view, slides, 2, 64, 64);
  EXPECT_EQ(v.Prepared(), (PictureSize{20, 30})) << "a picture that fits keeps its size";
}

// --- Sealed pictures (a slideshow with a password).

std::string Sealed(const PackageKey& key, int position, const test::Bytes& plain) {
  const auto sealed = SealItem(key, static_cast<std::uint32_t>(position), plain);
  return std::string(sealed.begin(), sealed.end());
}

// Each sealed picture opens with the package's key at its own position and
// then decodes to what its plain bytes decode to, on either thread; one that
// was changed, moved or opened with another key fails as a damaged picture.
TEST(SlideSource, SealedPicturesOpenWithTheKeyAtTheirOwnPositions) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  const test::Bytes first = test::PatternPng(20, 10, 1), second = test::PatternPng(12, 16, 2),
                    plain = test::PatternPng(8, 8, 3);
  std::string flipped = Sealed(key, 2, first);
  flipped[flipped.size() / 2] ^= 0x04;
  TQLAFile a;
  a.AddItem("first.png", Sealed(key, 0, first));
  a.AddItem("second.png", Sealed(key, 1, second));
  a.AddItem("flipped.png", flipped);
  a.AddItem("moved.png", a.Items(1).Stream.Bytes());  // item 1's bytes, at position 3
  a.AddItem("plain.png", std::string(plain.begin(), plain.end()));
  a.AddItem("interval.txt", "");
  auto decoded = [](const test::Bytes& bytes) { return DecodePictureForShow(bytes, PictureKind::Png, 64, 64); };

  SlideSource slides(a);
  slides.SetArea(64, 64);
  EXPECT_THROW(slides.Take(0), std::runtime_error) << "no key yet";
  EXPECT_EQ(slides.Take(4), decoded(plain)) << "plain items need no key";

  const PackageKey otherPackage = PackageKey::Create(u"Secret", 1000);
  slides.SetKey(std::make_shared<const PackageKey>(PackageKey::Derive(u"Secret", otherPackage.salt(), 1000)));
  EXPECT_THROW(slides.Take(0), std::runtime_error) << "another package's key";

  slides.SetKey(std::make_shared<const PackageKey>(PackageKey::Derive(u"SECRET", key.salt(), 1000)));
  EXPECT_EQ(slides.Take(0), decoded(first)) << "opened and decoded on the window thread";
  slides.DecodeAheadAfter(0);
  slides.WaitIdle();
  EXPECT_EQ(slides.Take(1), decoded(second)) << "opened and decoded ahead";
  slides.DecodeAheadAfter(1);
  slides.WaitIdle();
  EXPECT_THROW(slides.Take(2), std::runtime_error) << "a flipped bit, found ahead";
  EXPECT_THROW(slides.Take(3), std::runtime_error) << "an item moved to another position";
  EXPECT_EQ(slides.Take(4), decoded(plain));
}

}  // namespace
}  // namespace lmv
