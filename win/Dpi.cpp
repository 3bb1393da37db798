/*
 * Finds the DPI of a window or of the system, and builds fonts for each DPI. The newer user32
 * functions are looked up by name once and kept in statics. Where they are absent, the code falls
 * back on the system DPI, which is read once from the screen DC.
 */
#include "win/Dpi.h"

#include <memory>
#include <vector>

#include "win/Handles.h"

namespace lmv::win {

namespace {

template <typename F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // Null when user32 or the export is missing; callers test the pointer before calling it.
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

}  // namespace

int SystemDpi() {
  static const int dpi = [] {
    WindowDc dc(nullptr);
    int v = GetDeviceCaps(dc, LOGPIXELSY);
    return v > 0 ? v : kDesignDpi;
  }();
  return dpi;
}

int DpiForWindow(HWND hwnd) {
  static const auto fn = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (fn && hwnd) {
    UINT dpi = fn(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi) {
  static const auto fn = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (fn) return fn(index, static_cast<UINT>(dpi));
  // The fallback scales the system-DPI metric: 32 at 96 DPI becomes MulDiv(32, 144, 96) = 48 at
  // 144 DPI.
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

HFONT GetFont(const FontSpec& spec, int dpi) {
  struct Entry {
    FontSpec spec;
    int dpi;
    FontHandle font;
  };
  // Linear search over entries that live until the process ends, so a returned handle stays valid
  // and repeated pairs share one font.
  static std::vector<std::unique_ptr<Entry>> cache;
  for (auto& e : cache)
    if (e->dpi == dpi && e->spec == spec) return e->font.get();
  LOGFONTW lf{};
  // A negative height asks for the character height. With points, 8 pt at 96 DPI gives -MulDiv(8,
  // 96, 72) = -11; pixel sizes scale from 96 DPI instead.
  lf.lfHeight = spec.pixels ? -MulDiv(spec.size, dpi, kDesignDpi) : -MulDiv(spec.size, dpi, 72);
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = spec.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, spec.face.c_str(), LF_FACESIZE);
  auto e = std::make_unique<Entry>(Entry{spec, dpi, FontHandle(CreateFontIndirectW(&lf))});
  HFONT f = e->font.get();
  cache.push_back(std::move(e));
  return f;
}

}  // namespace lmv::win
