// A program of its own, without the test framework, that builds regions on
// two hundred short-lived threads, the way each transition draws on a new
// worker thread, and says whether the heap grew. It runs apart from the test
// framework because what the framework sets up at start changes how the
// runtime ends threads, and could hide the loss.
//
// Exit code 0: the heap in use after the threads is within 1 MB of before.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/raster/Region.h"

namespace {

std::uint64_t HeapInUse() {
  std::uint64_t used = 0;
  HANDLE heaps[256];
  const DWORD n = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < n && i < 256; ++i) {
    PROCESS_HEAP_ENTRY e{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += e.cbData;
    HeapUnlock(heaps[i]);
  }
  return used;
}

}  // namespace

int main() {
  using lmv::Rect;
  using lmv::Region;
  bool built = true;
  const auto work = [&built] {
    // A mask from many rectangles first, then set operations: the order a
    // shredding effect uses them in.
    std::vector<Rect> rects;
    for (int i = 0; i < 1000; ++i) rects.push_back({i, i % 97, i + 40, i % 97 + 30});
    const Region many = Region::FromRects(rects);
    const Region round = Region::Ellipse({0, 0, 900, 700}) | Region::Ellipse({100, 100, 1000, 800});
    built = built && !(many ^ round).IsEmpty();
  };
  std::thread(work).join();
  const std::uint64_t before = HeapInUse();
  for (int i = 0; i < 200; ++i) std::thread(work).join();
  const std::uint64_t after = HeapInUse();
  std::printf("heap in use before %llu bytes, after 200 threads %llu bytes\n", static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(after));
  // One thread's scratch is some 40 KB; two hundred of them lost would be 8 MB.
  return built && after < before + (1u << 20) ? 0 : 1;
}
