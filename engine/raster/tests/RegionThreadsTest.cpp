// Regions built on threads that end leave nothing behind on the heap; the
// check runs in a program of its own (RegionThreadsChild.cpp says why).
#include <gtest/gtest.h>

#include "testsupport/ProcessDriver.h"

namespace lmv {
namespace {

TEST(RegionThreads, ThreadsThatBuildRegionsLeaveTheHeapAsItWas) {
  driver::Process child(driver::FromBuildPath(LMV_REGION_THREADS_CHILD));
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForExit(120000)) << "the threads did not finish";
  EXPECT_EQ(child.ExitCode(), 0u) << "the heap grew with every thread (the figures are on its output)";
}

}  // namespace
}  // namespace lmv
