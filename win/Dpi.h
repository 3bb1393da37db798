// Sizes are designed at 96 DPI and scaled to the DPI of the window that shows
// them: Scale(v) = MulDiv(v, dpi, 96). Fonts are kept per (description, DPI).
#pragma once

#include <windows.h>

#include <string>

namespace lmv::win {

constexpr int kDesignDpi = 96;

struct Dpi {
  int value = kDesignDpi;
  int Scale(int v) const { return MulDiv(v, value, kDesignDpi); }
  // Back from pixels to design units (used when the user resizes something).
  int Unscale(int px) const { return MulDiv(px, kDesignDpi, value); }
};

// The DPI of the monitor a window is on (per-monitor aware process), or the
// system DPI on systems older than Windows 10 1607.
int DpiForWindow(HWND hwnd);
int SystemDpi();
// GetSystemMetricsForDpi where the system has it, else GetSystemMetrics scaled.
int SystemMetricForDpi(int index, int dpi);

// A font description; `size` is in points unless `pixels` is set (then it is
// the character height in 96-DPI pixels). The interface font is Tahoma 8 pt.
struct FontSpec {
  std::wstring face = L"Tahoma";
  int size = 8;
  bool pixels = false;
  bool bold = false;
  bool underline = false;
  bool operator==(const FontSpec&) const = default;
};

// The font for a description at a DPI; created once and kept for the life of
// the process (a program uses a handful), so callers never delete it.
HFONT GetFont(const FontSpec& spec, int dpi);

}  // namespace lmv::win
