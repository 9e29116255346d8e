/*
 * Checks the numbered mutexes for refused indexes, timeouts and repeated requests by the owner;
 * each test releases what it has locked, because the table is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/system.h"

namespace kx {
namespace {

TEST(MutexTableTest, IndexAboveNineteenIsRejectedWithoutLocking) {
  EXPECT_EQ(requestMutex(20, 0), MUTEX_ERROR_INVALID_INDEX);
  EXPECT_EQ(releaseMutex(25), MUTEX_ERROR_INVALID_INDEX);
  EXPECT_EQ(waitForMutex(99, 0), MUTEX_ERROR_INVALID_INDEX);
}

TEST(MutexTableTest, RequestTimesOutWhileAnotherThreadHoldsTheMutex) {
  ASSERT_EQ(requestMutex(7, MUTEX_WAIT_FOREVER), 0);
  std::atomic<int> result{-1};
  // The request must come from a second thread, since the owner would simply get the mutex again.
  std::thread other([&] { result = requestMutex(7, 20); });
  other.join();
  EXPECT_EQ(result.load(), MUTEX_ERROR_TIMEOUT);
  EXPECT_EQ(releaseMutex(7), 0);
  std::thread again([&] { result = waitForMutex(7, 200); });
  again.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(MutexTableTest, OwnerMayRequestAgain) {
  ASSERT_EQ(requestMutex(3, 0), 0);
  EXPECT_EQ(requestMutex(3, 0), 0);
  // Two requests, two releases: each must succeed.
  EXPECT_EQ(releaseMutex(3), 0);
  EXPECT_EQ(releaseMutex(3), 0);
}

}  // namespace
}  // namespace kx
