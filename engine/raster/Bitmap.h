// A W x H picture of 32-bit pixels: bytes blue, green, red and a fourth byte
// that blends leave alone (a little-endian 0xXXRRGGBB value). Rows are stored
// bottom-up and back to back, so the pixel run starts with the bottom row; the
// effects walk that run directly. ScanLine(y) counts rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Geometry.h"

namespace lmv {

using Pixel = std::uint32_t;

constexpr Pixel Rgb(int r, int g, int b) {
  return static_cast<Pixel>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}
constexpr int RedOf(Pixel p) { return (p >> 16) & 0xFF; }
constexpr int GreenOf(Pixel p) { return (p >> 8) & 0xFF; }
constexpr int BlueOf(Pixel p) { return p & 0xFF; }

class Bitmap {
 public:
  // Largest side and pixel count accepted; larger sizes throw std::length_error
  // before anything is allocated.
  static constexpr int kMaxSide = 32767;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

  Bitmap();
  // Filled with `fill`.
  Bitmap(int width, int height, Pixel fill = 0);
  Bitmap(const Bitmap& other);             // a copy is a new bitmap with its own identity
  Bitmap& operator=(const Bitmap& other);  // keeps this bitmap's identity
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  ~Bitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  // Changes the size; the new pixels are all `fill`, the old content is dropped.
  void Resize(int width, int height, Pixel fill = 0);
  void Fill(Pixel p);

  // Row y counted from the top (0 <= y < height).
  Pixel* ScanLine(int y) { return pixels_.get() + static_cast<std::size_t>(height_ - 1 - y) * width_; }
  const Pixel* ScanLine(int y) const {
    return pixels_.get() + static_cast<std::size_t>(height_ - 1 - y) * width_;
  }
  // The pixel run: the bottom row first, width * height pixels.
  Pixel* PixelRun() { return pixels_.get(); }
  const Pixel* PixelRun() const { return pixels_.get(); }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

  Pixel PixelAt(int x, int y) const { return ScanLine(y)[x]; }
  void SetPixel(int x, int y, Pixel p) { ScanLine(y)[x] = p; }

  // A 32-bit value that identifies this bitmap for its whole life and differs
  // between bitmaps made one after another; effects seed their random patterns
  // with it, as a GDI program would with the bitmap's handle.
  std::uint32_t Identity() const { return identity_; }
  void SetIdentity(std::uint32_t id) { identity_ = id; }

  friend bool operator==(const Bitmap& a, const Bitmap& b);  // same size and pixels

 private:
  static std::unique_ptr<Pixel[]> Allocate(int width, int height);

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<Pixel[]> pixels_;
  std::uint32_t identity_;
};

}  // namespace lmv
