/*
 * Checks the sum of used swap parsed from text laid out like /proc/swaps, and that the running
 * kernel's version can be read.
 */
#include <gtest/gtest.h>

#include "platform/process_info.h"

namespace kx {
namespace {

TEST(SwapsTest, UsedSwapIsTheSumOverAllAreasInBytes) {
  const char* text =
      "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
      "/swapfile                               file\t\t2097148\t\t1024\t\t-2\n"
      "/dev/sda3                               partition\t1000\t\t10\t\t-3\n";
  // The fourth column counts kilobytes: 1024 + 10 = 1034, times 1024 for bytes.
  EXPECT_EQ(parseSwapsUsedBytes(text), 1034u * 1024u);
  EXPECT_EQ(parseSwapsUsedBytes("Filename Type Size Used Priority\n"), 0u);
  EXPECT_EQ(parseSwapsUsedBytes(""), 0u);
}

TEST(KernelTest, VersionIsKnown) {
  // Starts at values the checks below refuse.
  int major = 0, minor = -1;
  ASSERT_TRUE(kernelVersion(major, minor));
  EXPECT_GE(major, 2);
  EXPECT_GE(minor, 0);
}

}  // namespace
}  // namespace kx
