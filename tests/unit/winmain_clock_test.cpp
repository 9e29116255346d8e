/*
 * Calls clockCycle directly with a fixed time and checks the top screen row, the tick counter and
 * the beeps. What it draws depends on global state, namely clockPaused, panelsHidden,
 * childOwnsScreen and gSetup, which SetUp and TearDown put into a known state around each test.
 */
#include <gtest/gtest.h>

#include "config/w_setup.h"
#include "shell/winmain.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_inter.h"

namespace kx {
namespace {

class ClockCycleTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    resetInput();
    setBlankerDelay(5);
    gSetup.timeFlags = TIME_24_HOURS | TIME_CLOCK_ON;
    gSetup.clockSeconds = 0;
    clockPaused = 0;
    now_.tm_year = 2026 - 1900;
    now_.tm_mon = 0;
    now_.tm_mday = 2;
    now_.tm_hour = 9;
    now_.tm_min = 59;
    now_.tm_sec = 58;
  }
  void TearDown() override {
    clockPaused = 1;
    childOwnsScreen = false;
    panelsHidden = false;
    gSetup = SetupData{};
    resetInput();
    TuiScreenTest::TearDown();
  }
  struct tm now_ {};
};

TEST_F(ClockCycleTest, WritesTheStatusLineIntoTheTopRowInColourSeven) {
  int before = ticks.load();
  clockCycle(now_, 8192);
  EXPECT_EQ(ticks.load(), before + 1);
  // The text is 8 cells for the number, a blank, 10 for the date, a blank and 5 for the time: 25
  // cells from column 54, counted from 0.
  EXPECT_EQ(shownText(0, 54, 25), "    8192 02.01.2026 09:59");
  EXPECT_EQ(con->shownAt(54, 0).attr, 0x07);
  EXPECT_TRUE(con->beeps.empty());
}

TEST_F(ClockCycleTest, NothingIsWrittenWhilePausedHiddenOrAProgramRuns) {
  const std::string blank = shownText(0, 54, 25);
  clockPaused = 1;
  clockCycle(now_, 1);
  panelsHidden = true;
  // Cleared only after panelsHidden is set, so that a single condition holds the clock back in
  // each call.
  clockPaused = 0;
  clockCycle(now_, 1);
  panelsHidden = false;
  childOwnsScreen = true;
  clockCycle(now_, 1);
  EXPECT_EQ(shownText(0, 54, 25), blank);
  gSetup.timeFlags = TIME_24_HOURS;  // the clock is switched off
  childOwnsScreen = false;
  clockCycle(now_, 1);
  EXPECT_EQ(shownText(0, 54, 25), blank);
}

TEST_F(ClockCycleTest, AnUnknownTimeCountsTheTickButShowsNoClock) {
  const std::string blank = shownText(0, 54, 25);
  int before = ticks.load();
  clockCycle(nullptr, 8192);
  EXPECT_EQ(ticks.load(), before + 1);
  EXPECT_EQ(shownText(0, 54, 25), blank);
  EXPECT_TRUE(con->beeps.empty());
}

TEST_F(ClockCycleTest, BeepsOnTheFullHour) {
  now_.tm_hour = 10;
  now_.tm_min = 0;
  now_.tm_sec = 0;
  clockCycle(now_, 0);
  ASSERT_EQ(con->beeps.size(), 1u);
  EXPECT_EQ(con->beeps[0].frequencyHz, 3000);
  EXPECT_EQ(con->beeps[0].durationMs, 55);
  // One second past the hour must not beep again, so the count stays at 1.
  now_.tm_sec = 1;
  clockCycle(now_, 0);
  EXPECT_EQ(con->beeps.size(), 1u);
}

}  // namespace
}  // namespace kx
