// Owning wrappers for the Win32 handles the programs use: one template for
// the handles that can change owners (UniqueResource, with a traits struct for
// each kind), and scope guards for device contexts and what is selected into
// them.
#pragma once

#include <windows.h>

#include <utility>

namespace lmv::win {

// An owned handle, released on every way out of the scope that holds it.
// Traits give the handle type, which values hold nothing (IsValid) and how
// a handle is given back (Release); kImplicit lets the owner pass for the
// handle itself in calls, as GDI objects do.
template <typename Traits>
class UniqueResource {
 public:
  using Handle = typename Traits::Handle;

  UniqueResource() = default;
  explicit UniqueResource(Handle h) : h_(h) {}
  UniqueResource(UniqueResource&& o) noexcept : h_(o.release()) {}
  UniqueResource& operator=(UniqueResource&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  Handle get() const { return h_; }
  operator Handle() const
    requires Traits::kImplicit
  {
    return h_;
  }
  explicit operator bool() const { return Traits::IsValid(h_); }
  void reset(Handle h = Handle{}) {
    if (Traits::IsValid(h_)) Traits::Release(h_);
    h_ = h;
  }
  Handle release() { return std::exchange(h_, Handle{}); }

 private:
  Handle h_{};
};

// A kernel handle (event, file, thread) closed with CloseHandle.
// Both null and INVALID_HANDLE_VALUE count as "no handle".
struct KernelHandleTraits {
  using Handle = HANDLE;
  static constexpr bool kImplicit = false;
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { CloseHandle(h); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

// A GDI object (pen, brush, font, bitmap, region) deleted with DeleteObject.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static constexpr bool kImplicit = true;
  static bool IsValid(T h) { return h != nullptr; }
  static void Release(T h) { DeleteObject(h); }
};
template <typename T>
using GdiObject = UniqueResource<GdiObjectTraits<T>>;

using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using FontHandle = GdiObject<HFONT>;
using BitmapHandle = GdiObject<HBITMAP>;
using RegionHandle = GdiObject<HRGN>;

// Selects an object into a DC and puts the previous one back.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;
  ~SelectObjectScope() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// SaveDC on entry, RestoreDC on exit: clip region, viewport origin, modes.
class SavedDcState {
 public:
  explicit SavedDcState(HDC dc) : dc_(dc), id_(SaveDC(dc)) {}
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;
  ~SavedDcState() {
    if (id_) RestoreDC(dc_, id_);
  }

 private:
  HDC dc_;
  int id_;
};

// GetDC / ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint, for WM_PAINT.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() { EndPaint(hwnd_, &ps_); }
  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }
  const RECT& dirty() const { return ps_.rcPaint; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// CreateCompatibleDC / DeleteDC.
class MemoryDc {
 public:
  explicit MemoryDc(HDC like = nullptr) : dc_(CreateCompatibleDC(like)) {}
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  HDC get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};

// An icon from LoadImage / CreateIconIndirect, destroyed with DestroyIcon.
struct IconTraits {
  using Handle = HICON;
  static constexpr bool kImplicit = false;
  static bool IsValid(HICON h) { return h != nullptr; }
  static void Release(HICON h) { DestroyIcon(h); }
};
using IconHandle = UniqueResource<IconTraits>;

}  // namespace lmv::win
