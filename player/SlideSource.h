// The pictures of a running show, decoded at the size they are shown at, one
// ahead: after each slide the next picture item of the package is decoded on
// a thread of its own, so that the tick or click that asks for it starts its
// transition at once instead of decoding a camera picture first.
//
// A sealed picture (a slideshow with a password) is opened with the package
// key, on the thread that decodes it, into the buffer the decoder reads; one
// that cannot be opened fails as a picture that cannot be decoded.
//
// Threads. Everything here but the decoding runs on the window thread. The
// decoding thread reads the item's bytes (TQLAFileItem::View, which any
// thread may call) and decodes them; the package must not change, and must
// outlive this object, while the show runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "crypto/PackageKey.h"
#include "engine/raster/Bitmap.h"
#include "package/QuellorArchiver.h"

namespace lmv {

class TSlideView;

class SlideSource {
 public:
  // How an item becomes a picture for an area; by default its bytes decoded
  // by the extension of its name with DecodePictureForShow. Called on either
  // thread; throws when the item cannot be decoded.
  using Decoder = std::function<Bitmap(const TQLAFileItem& item, int areaWidth, int areaHeight)>;

  explicit SlideSource(const TQLAFile& archive, Decoder decoder = {});
  // Waits for a decoding that is under way and ends the thread.
  ~SlideSource();
  SlideSource(const SlideSource&) = delete;
  SlideSource& operator=(const SlideSource&) = delete;

  // The area the slides are shown in: the slide-view control's client area.
  void SetArea(int width, int height);
  // The key that opens sealed pictures (the right password's); without one
  // they fail to decode.
  void SetKey(std::shared_ptr<const PackageKey> key);

  // Item `index` decoded for the area. A picture decoded ahead for it is
  // taken (waiting for it when it is still being decoded); anything else is
  // decoded now, on this thread. A decoding that failed ahead fails here,
  // with the same error.
  Bitmap Take(int index);
  // Whether the last picture taken was item `index`, for the current area.
  bool TakenLast(int index) const { return lastIndex_ == index && lastArea_ == area_; }

  // Starts decoding the first picture item after `index` (by the extension
  // of its name) unless it is already decoded or being decoded. Whatever was
  // decoded ahead for another item is dropped.
  void DecodeAheadAfter(int index);

  // Drops what was decoded ahead, and forgets the picture taken last.
  void Cancel();

  // Blocks until no decoding is under way (for measurements and tests).
  void WaitIdle();

 private:
  struct Area {
    int width = 0, height = 0;
    friend bool operator==(const Area&, const Area&) = default;
  };
  // One decoding ahead: asked for, under way, or done.
  struct Ahead {
    int index = -1;
    Area area;
    bool running = false;
    bool done = false;
    std::optional<Bitmap> picture;
    std::exception_ptr error;
  };

  Bitmap Decode(int index, Area area);
  void Run();

  const TQLAFile& archive_;
  Decoder decoder_;
  Area area_;
  // The item taken last, and for which area; it is not decoded ahead again.
  int lastIndex_ = -1;
  Area lastArea_;

  std::mutex lock_;
  std::condition_variable changed_;
  std::shared_ptr<const PackageKey> key_;  // guarded by lock_
  std::optional<Ahead> ahead_;    // guarded by lock_
  std::uint64_t generation_ = 0;  // guarded by lock_; moves on with every new or dropped job
  bool busy_ = false;             // guarded by lock_; the thread is decoding
  bool ending_ = false;           // guarded by lock_
  std::thread thread_;
};

// Item `index` of a package (its position), decoded by the extension of its
// name for an area of areaWidth x areaHeight with DecodePictureForShow: read
// in place from the package's file, a sealed item opened with `key` first.
// Throws when it cannot be decoded, or is sealed and does not open.
Bitmap DecodeItemForShow(const TQLAFileItem& item, int index, const PackageKey* key, int areaWidth, int areaHeight);

// Shows item `index` of the package on `view` as the player does: the
// picture decoded for `view`'s area of areaWidth x areaHeight, the style drawn
// with Random(172), Execute; then the next picture item is decoded ahead
// (also when this one failed). Throws when the item cannot be decoded. The
// slide shown last, asked for again (the timer show's first tick shows its
// first picture a second time, a millisecond after the start), is not decoded
// again: the control still holds that picture.
void ShowSlideOn(TSlideView& view, SlideSource& slides, int index, int areaWidth, int areaHeight);

}  // namespace lmv
