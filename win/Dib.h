// 32-bit device-independent bitmaps, the form in which pictures go to and
// come from GDI: each pixel one 32-bit word 0xAARRGGBB (blue, green, red and
// the fourth byte in memory), the layout of Bitmap and of the glyph images.
// Header-only: the engine's GDI tests use it without the toolkit library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

#include "win/Handles.h"

namespace lmv::win {

// Bottom-up is the order of Bitmap's rows (and GDI's own); top-down is the
// order of images drawn for icons and glyphs.
enum class RowOrder { TopDown, BottomUp };

// The header of a width x height 32-bit DIB without compression.
inline BITMAPINFO Dib32Info(int width, int height, RowOrder rows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = rows == RowOrder::BottomUp ? height : -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A 32-bit DIB section (CreateDIBSection) and its pixels; false when it could
// not be made. Select it into a memory DC to draw on it, and call GdiFlush
// before reading what GDI drew.
class DibSection {
 public:
  DibSection(int width, int height, RowOrder rows, HDC dc = nullptr) {
    const BITMAPINFO info = Dib32Info(width, height, rows);
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap_) pixels_ = static_cast<std::uint32_t*>(bits);
  }
  DibSection(DibSection&& o) noexcept : bitmap_(std::move(o.bitmap_)), pixels_(std::exchange(o.pixels_, nullptr)) {}
  DibSection& operator=(DibSection&& o) noexcept {
    bitmap_ = std::move(o.bitmap_);
    pixels_ = std::exchange(o.pixels_, nullptr);
    return *this;
  }

  HBITMAP get() const { return bitmap_.get(); }
  explicit operator bool() const { return static_cast<bool>(bitmap_); }
  // The rows in memory order, width words each.
  std::uint32_t* Pixels() const { return pixels_; }

 private:
  BitmapHandle bitmap_;
  std::uint32_t* pixels_ = nullptr;
};

}  // namespace lmv::win
