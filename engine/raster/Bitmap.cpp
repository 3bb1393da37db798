/*
 * Manages bitmap storage and lifetime. Allocate checks the size limits before allocating and
 * returns null when a side is zero; the constructors, Resize and both assignments build on it.
 * Every constructed bitmap takes a fresh identity from a shared atomic counter. Copy assignment
 * keeps the target's identity, and a move hands the identity over while giving the source a new
 * one. Equality compares size and pixels, never identity.
 */
#include "Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "PixelCopy.h"

namespace lmv {
namespace {

// Identities come from a counter mixed by a bijective hash, so that
// consecutive bitmaps get unrelated values (with both parities) but two
// bitmaps never share one within 2^32 creations.
std::uint32_t NextIdentity() {
  static std::atomic<std::uint32_t> counter{0x1234};
  // Relaxed ordering is enough because only the uniqueness of each fetched value matters, not its
  // ordering against other memory.
  std::uint32_t x = counter.fetch_add(1, std::memory_order_relaxed);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

std::unique_ptr<Pixel[]> Bitmap::Allocate(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
      std::int64_t{width} * height > kMaxPixels) {
    throw std::length_error("bitmap size out of range");
  }
  if (width == 0 || height == 0) return nullptr;
  return std::unique_ptr<Pixel[]>(new Pixel[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
}

Bitmap::Bitmap() : identity_(NextIdentity()) {}

Bitmap::Bitmap(int width, int height, Pixel fill) : identity_(NextIdentity()) { Resize(width, height, fill); }

Bitmap::Bitmap(const Bitmap& other) : identity_(NextIdentity()) {
  pixels_ = Allocate(other.width_, other.height_);
  width_ = other.width_;
  height_ = other.height_;
  if (pixels_) CopyPixels(pixels_.get(), other.pixels_.get(), PixelCount());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this != &other) {
    // Allocating into a local first means a throw leaves this bitmap's size and pixels unchanged.
    auto p = Allocate(other.width_, other.height_);
    if (p) CopyPixels(p.get(), other.pixels_.get(), other.PixelCount());
    pixels_ = std::move(p);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_), height_(other.height_), pixels_(std::move(other.pixels_)), identity_(other.identity_) {
  other.width_ = other.height_ = 0;
  // The moved-from bitmap gets a new identity, so two live bitmaps never hold the same one.
  other.identity_ = NextIdentity();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    identity_ = other.identity_;
    other.width_ = other.height_ = 0;
    other.identity_ = NextIdentity();
  }
  return *this;
}

Bitmap::~Bitmap() = default;

void Bitmap::Resize(int width, int height, Pixel fill) {
  auto p = Allocate(width, height);
  pixels_ = std::move(p);
  width_ = width;
  height_ = height;
  Fill(fill);
}

void Bitmap::Fill(Pixel p) {
  if (pixels_) std::fill_n(pixels_.get(), PixelCount(), p);
}

bool operator==(const Bitmap& a, const Bitmap& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ &&
         (a.PixelCount() == 0 || std::memcmp(a.pixels_.get(), b.pixels_.get(), a.PixelCount() * sizeof(Pixel)) == 0);
}

}  // namespace lmv
