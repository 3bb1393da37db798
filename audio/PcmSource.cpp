/*
 * FillLooping fills a device buffer from a sound, rewinding the sound at each 0. TrimmedPcm drops
 * its first skip frames into a scratch buffer before giving any, caps what follows at frames, and
 * resets both counts on Rewind so each pass of a loop is cut alike.
 */
#include "audio/PcmSource.h"

#include <algorithm>
#include <stdexcept>

namespace lmv {

LoopFill FillLooping(PcmSource& sound, std::span<std::uint8_t> buffer) {
  LoopFill fill;
  bool rewound = false;  // nothing read since the last rewind
  while (fill.bytes < buffer.size()) {
    const std::size_t n = sound.Read(buffer.data() + fill.bytes, buffer.size() - fill.bytes);
    if (n > 0) {
      fill.bytes += n;
      rewound = false;
      continue;
    }
    if (rewound) {
      // Nothing at all between the start and the end: no loop to play.
      --fill.restarts;
      break;
    }
    sound.Rewind();
    ++fill.restarts;
    rewound = true;
  }
  return fill;
}

TrimmedPcm::TrimmedPcm(std::unique_ptr<PcmSource> inner, std::size_t frameBytes, std::uint64_t skip,
                       std::optional<std::uint64_t> frames)
    : inner_(std::move(inner)), frameBytes_(frameBytes), skip_(skip), frames_(frames) {
  if (frameBytes_ == 0) throw std::invalid_argument("a frame of no bytes");
}

std::size_t TrimmedPcm::Read(std::uint8_t* data, std::size_t size) {
  while (skipped_ < skip_) {
    // The scratch buffer holds whole frames of about 16 KB, at least one frame: 6-byte frames give
    // 16380 bytes.
    scratch_.resize(std::max<std::size_t>(frameBytes_, 16384 / frameBytes_ * frameBytes_));
    const std::uint64_t want = std::min<std::uint64_t>(scratch_.size() / frameBytes_, skip_ - skipped_);
    const std::size_t n = inner_->Read(scratch_.data(), static_cast<std::size_t>(want * frameBytes_));
    if (n == 0) return 0;  // the sound ends inside the part left out
    skipped_ += n / frameBytes_;
  }
  std::uint64_t frames = size / frameBytes_;
  // Caps the read at the frames still allowed, clamped at 0: frames_ 1000 with 990 given leaves
  // 10.
  if (frames_) frames = std::min(frames, *frames_ - std::min(*frames_, given_));
  if (frames == 0) return 0;
  const std::size_t n = inner_->Read(data, static_cast<std::size_t>(frames * frameBytes_));
  given_ += n / frameBytes_;
  return n;
}

void TrimmedPcm::Rewind() {
  inner_->Rewind();
  skipped_ = 0;
  given_ = 0;
}

}  // namespace lmv
