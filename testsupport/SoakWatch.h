// Watching a long show from outside: the screen pixel where the pictures
// appear, a counter of the transitions that brought the next picture there,
// and the comparison of a process's figures early and late in the show.
#pragma once

#include "testsupport/ProcessDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <vector>

namespace lmv::soak {

// `n` flat colours for the pictures of a show, none dark (the show's
// background is black), any two apart by at least 70 in some channel, and
// neighbours in the list far apart in every channel.
inline std::vector<Pixel> Colours(int n) {
  static const int levels[] = {40, 110, 180, 250};
  std::vector<Pixel> out;
  // Walking the 4 x 4 x 4 grid with a stride coprime to 64 moves every
  // channel between neighbours.
  for (int k = 0, at = 0; k < 64 && static_cast<int>(out.size()) < n; ++k, at = (at + 23) % 64) {
    out.push_back(static_cast<Pixel>(levels[at & 3] << 16 | levels[at >> 2 & 3] << 8 | levels[at >> 4 & 3]));
  }
  return out;
}

// The screen's pixel at (x, y), as a Pixel.
inline Pixel ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return static_cast<Pixel>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

inline bool Near(Pixel a, Pixel b, int tolerance = 12) {
  return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

// Counts the pictures of a show that shows `colours` in order, over and
// over, by the colour of one pixel: a transition is counted when the pixel
// turns to one of the next five pictures' colours (a picture the show skips
// is passed over; looking no further keeps a frame in the middle of a
// transition that happens to look like some picture from being taken for it).
class TransitionCounter {
 public:
  TransitionCounter(std::vector<Pixel> colours, std::function<Pixel()> sample)
      : colours_(std::move(colours)), sample_(std::move(sample)) {}

  // Looks once; true when a transition was counted.
  bool Poll() {
    const Pixel now = sample_();
    const int n = static_cast<int>(colours_.size());
    for (int ahead = 1; ahead <= 5; ++ahead) {
      const int next = (shown_ + ahead) % n;
      if (Near(now, colours_[static_cast<std::size_t>(next)])) {
        shown_ = next;
        ++transitions_;
        return true;
      }
    }
    return false;
  }
  int Transitions() const { return transitions_; }

 private:
  std::vector<Pixel> colours_;
  std::function<Pixel()> sample_;
  int shown_ = -1;  // the index of the picture on the screen; none at first
  int transitions_ = 0;
};

// The median of each figure over the last readings. A single reading lands
// anywhere in the cycle of a show (the next picture decoded ahead or not yet,
// the heap grown by a block for it or not), and those swings are a megabyte
// or more against a process of twenty; the median over many transitions is a
// steady figure, which a leak still raises as it raises every reading.
class RecentMedian {
 public:
  explicit RecentMedian(std::size_t readings) : readings_(readings) {}
  void Add(const driver::Figures& f) {
    last_.push_back(f);
    if (last_.size() > readings_) last_.pop_front();
  }
  driver::Figures Median() const {
    driver::Figures m;
    if (last_.empty()) return m;
    const auto median = [this](auto field) {
      std::vector<std::uint64_t> v;
      for (const driver::Figures& f : last_) v.push_back(f.*field);
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    m.workingSet = median(&driver::Figures::workingSet);
    m.peakWorkingSet = median(&driver::Figures::peakWorkingSet);
    m.privateBytes = median(&driver::Figures::privateBytes);
    m.peakPrivateBytes = median(&driver::Figures::peakPrivateBytes);
    m.handles = static_cast<std::uint32_t>(median(&driver::Figures::handles));
    m.gdiObjects = static_cast<std::uint32_t>(median(&driver::Figures::gdiObjects));
    m.userObjects = static_cast<std::uint32_t>(median(&driver::Figures::userObjects));
    return m;
  }

 private:
  std::size_t readings_;
  std::deque<driver::Figures> last_;
};

// Each figure at the end within 10 % of the same figure early in the run.
inline void ExpectWithinTenPercent(const driver::Figures& early, const driver::Figures& late) {
  const struct {
    const char* name;
    std::uint64_t early, late;
  } figures[] = {
      {"private bytes", early.privateBytes, late.privateBytes},
      {"working set", early.workingSet, late.workingSet},
      {"kernel handles", early.handles, late.handles},
      {"GDI objects", early.gdiObjects, late.gdiObjects},
      {"USER objects", early.userObjects, late.userObjects},
  };
  for (const auto& f : figures) {
    EXPECT_GT(f.early, 0u) << f.name << " could not be read";
    const double change = f.early ? (static_cast<double>(f.late) - f.early) / f.early : 0;
    EXPECT_LE(std::abs(change), 0.10) << f.name << ": " << f.early << " early, " << f.late << " at the end";
  }
}

}  // namespace lmv::soak
