#include "player/SlideSource.h"

#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "codec/Picture.h"
#include "crypto/ItemSeal.h"
#include "engine/SlideView.h"
#include "engine/raster/Random.h"
#include "package/SlideshowPackage.h"

// After the engine's headers: <windows.h> defines macros (RGB) they use as names.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lmv {
namespace {

// Decoding ahead gives way to the transition that runs meanwhile.
void LowerThisThreadsPriority() {
#ifdef _WIN32
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(SYS_gettid)
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 4);
#endif
}

}  // namespace

SlideSource::SlideSource(const TQLAFile& archive, Decoder decoder) : archive_(archive), decoder_(std::move(decoder)) {}

SlideSource::~SlideSource() {
  {
    std::lock_guard<std::mutex> g(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SlideSource::SetArea(int width, int height) { area_ = {width, height}; }

void SlideSource::SetKey(std::shared_ptr<const PackageKey> key) {
  std::lock_guard<std::mutex> g(lock_);
  key_ = std::move(key);
}

Bitmap DecodeItemForShow(const TQLAFileItem& item, int index, const PackageKey* key, int areaWidth, int areaHeight) {
  // Read in place: a camera picture's bytes are not copied out of the file.
  std::optional<TItemView> view = item.View();
  std::span<const std::uint8_t> bytes(view->data(), view->size());
  std::vector<std::uint8_t> opened;
  if (IsSealedItem(bytes)) {
    if (!key) throw std::runtime_error("a sealed picture and no key to open it");
    if (!UnsealItem(*key, static_cast<std::uint32_t>(index), bytes, opened))
      throw std::runtime_error("a sealed picture that does not open: changed, cut short or moved");
    bytes = opened;
    view.reset();  // the sealed bytes are not needed while the picture is decoded
  }
  return DecodePictureForShow(bytes, PictureKindOfName(item.Name), areaWidth, areaHeight);
}

Bitmap SlideSource::Decode(int index, Area area) {
  const TQLAFileItem& item = archive_.Items(index);
  if (decoder_) return decoder_(item, area.width, area.height);
  std::shared_ptr<const PackageKey> key;
  {
    std::lock_guard<std::mutex> g(lock_);
    key = key_;
  }
  return DecodeItemForShow(item, index, key.get(), area.width, area.height);
}

Bitmap SlideSource::Take(int index) {
  const Area area = area_;
  std::optional<Bitmap> picture;
  {
    std::unique_lock<std::mutex> l(lock_);
    if (ahead_ && ahead_->index == index && ahead_->area == area) {
      changed_.wait(l, [this] { return ahead_->done; });
      Ahead done = std::move(*ahead_);
      ahead_.reset();
      if (done.error) std::rethrow_exception(done.error);
      picture = std::move(done.picture);
    } else {
      // A jump, or a picture decoded for another area: what was decoded ahead
      // is of no use. A decoding under way ends on its own and is dropped.
      ahead_.reset();
      ++generation_;
    }
  }
  if (!picture) picture = Decode(index, area);
  lastIndex_ = index;
  lastArea_ = area;
  return std::move(*picture);
}

void SlideSource::DecodeAheadAfter(int index) {
  int next = index + 1;
  while (next < archive_.Count() && !IsPictureName(archive_.Items(next).Name)) ++next;
  if (next >= archive_.Count()) return;
  const Area area = area_;
  if (lastIndex_ == next && lastArea_ == area) return;
  // The thread first: a job that no thread would ever take would make Take
  // wait for it for ever.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    std::lock_guard<std::mutex> g(lock_);
    if (ahead_ && ahead_->index == next && ahead_->area == area) return;
    ahead_ = Ahead{};
    ahead_->index = next;
    ahead_->area = area;
    ++generation_;
  }
  changed_.notify_all();
}

void SlideSource::Cancel() {
  {
    std::lock_guard<std::mutex> g(lock_);
    ahead_.reset();
    ++generation_;
  }
  lastIndex_ = -1;
}

void SlideSource::WaitIdle() {
  std::unique_lock<std::mutex> l(lock_);
  changed_.wait(l, [this] { return !busy_ && (!ahead_ || ahead_->done); });
}

void SlideSource::Run() {
  LowerThisThreadsPriority();
  std::unique_lock<std::mutex> l(lock_);
  for (;;) {
    changed_.wait(l, [this] { return ending_ || (ahead_ && !ahead_->running && !ahead_->done); });
    if (ending_) return;
    ahead_->running = true;
    busy_ = true;
    const std::uint64_t job = generation_;
    const int index = ahead_->index;
    const Area area = ahead_->area;
    l.unlock();

    std::optional<Bitmap> picture;
    std::exception_ptr error;
    try {
      picture = Decode(index, area);
    } catch (...) {
      error = std::current_exception();
    }

    l.lock();
    busy_ = false;
    if (ahead_ && generation_ == job) {
      ahead_->running = false;
      ahead_->done = true;
      ahead_->picture = std::move(picture);
      ahead_->error = error;
    }
    changed_.notify_all();
  }
}

void ShowSlideOn(TSlideView& view, SlideSource& slides, int index, int areaWidth, int areaHeight) {
  // The next picture is decoded ahead however this one ends: a damaged
  // picture does not make the one after it wait.
  struct DecodeNext {
    SlideSource& slides;
    int index;
    ~DecodeNext() {
      try {
        slides.DecodeAheadAfter(index);
      } catch (...) {
        // Without decoding ahead the next slide is decoded when it is shown.
      }
    }
  } next{slides, index};
  slides.SetArea(areaWidth, areaHeight);
  if (!slides.TakenLast(index) || !view.Picture().HasGraphic()) view.Picture().SetGraphic(slides.Take(index));
  view.SetStyle(Random(172));
  view.Execute();
}

}  // namespace lmv
