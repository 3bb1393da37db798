// The owning handle template: each handle is given back exactly once, on
// reset, on being replaced, or when its owner goes; never a value that holds
// nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "win/Handles.h"

namespace lmv::win {
namespace {

// Handles are small numbers; 0 and -1 hold nothing. Released ones are recorded.
struct RecordingTraits {
  using Handle = int;
  static constexpr bool kImplicit = false;
  static inline std::vector<int> released;
  static bool IsValid(int h) { return h > 0; }
  static void Release(int h) { released.push_back(h); }
};
using Recorded = UniqueResource<RecordingTraits>;

TEST(UniqueResource, EachHandleIsReleasedOnceWhicheverWayItLeaves) {
  RecordingTraits::released.clear();
  {
    Recorded a(1);
    Recorded b(std::move(a));  // moved: only b releases 1
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), 1);
    Recorded c(2);
    c = std::move(b);  // 2 goes now, 1 with c
    EXPECT_EQ(RecordingTraits::released, (std::vector<int>{2}));
    auto& self = c;
    c = std::move(self);  // moving onto itself keeps the handle
    EXPECT_EQ(c.get(), 1);
    c.reset(3);
    EXPECT_EQ(RecordingTraits::released, (std::vector<int>{2, 1}));
    Recorded d(4);
    EXPECT_EQ(d.release(), 4);  // given away: never released here
    Recorded none(-1);          // holds nothing: never released
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(RecordingTraits::released, (std::vector<int>{2, 1, 3}));
}

TEST(UniqueResource, KernelHandlesCloseAndInvalidOnesAreLeftAlone) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(raw, &flags));
  event.reset();
  EXPECT_FALSE(GetHandleInformation(raw, &flags));
  UniqueHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid);
}

}  // namespace
}  // namespace lmv::win
