#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/system.h"

namespace kx {
namespace {

// Restores the process's descriptor limit however the test ends.
class DescriptorLimitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0); }
  void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved_); }
  rlimit saved_{};
};

TEST_F(DescriptorLimitTest, SoftLimitIsRaisedToTheHardLimit) {
  if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < 64) GTEST_SKIP() << "hard limit too low";
  rlimit lowered = saved_;
  lowered.rlim_cur = 32;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

  long result = raiseDescriptorLimit();

  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, saved_.rlim_max);
  EXPECT_EQ(static_cast<rlim_t>(result), saved_.rlim_max);
  // A second call finds nothing to raise and reports the same limit.
  EXPECT_EQ(raiseDescriptorLimit(), result);
}

}  // namespace
}  // namespace kx
