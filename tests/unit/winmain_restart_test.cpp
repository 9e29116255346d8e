#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "platform/system.h"
#include "shell/winmain.h"
#include "test_support/tui_screen_fixture.h"

namespace kx {
namespace {

// What happened, in order: "P" for a panel run, "M" for the user menu, "E"
// for the editor; and what the panel runs return.
std::string g_log;
std::vector<int> g_results;
MemoryConsole* g_console = nullptr;
std::string g_rowDuringRun;

int fakePanels(int columnWidth, int flags, int, const std::string& first, const std::string&) {
  EXPECT_EQ(columnWidth, 15);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(first, "/start");
  g_log += "P";
  int result = g_results.empty() ? 27 : g_results.front();
  if (!g_results.empty()) g_results.erase(g_results.begin());
  return result;
}
int fakeMenu(const std::string&) {
  g_log += "M";
  return 0;
}
int fakeEditor(const std::string& file) {
  g_log += "E:" + file;
  return 0;
}

class RestartLoopTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    setClock(&clock_);
    g_log.clear();
    g_results.clear();
    cl_.firstPath = "/start";
    hooks_.panels = fakePanels;
    hooks_.userMenu = fakeMenu;
    hooks_.editor = fakeEditor;
    keyEmulation = EMULATION_OWN;
  }
  void TearDown() override {
    setClock(nullptr);
    gSetup = SetupData{};
    TuiScreenTest::TearDown();
  }
  FakeClock clock_;
  CommandLine cl_;
  RestartHooks hooks_;
};

TEST_F(RestartLoopTest, RestartsAfter170AndRunsTheMenuOnlyAfter187) {
  struct Case {
    std::vector<int> results;
    bool menuOption;
    const char* log;
  } cases[] = {
      {{27}, false, "P"},   {{170, 170, 0}, false, "PPP"},   {{187, 170, 27}, false, "PMPP"},
      {{170}, true, "MPP"}, {{187, 187, 1}, true, "MPMPMP"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    g_results = c.results;
    cl_.userMenu = c.menuOption;
    int passes = restartLoop(cl_, hooks_);
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(passes, static_cast<int>(std::count(g_log.begin(), g_log.end(), 'P')));
    EXPECT_EQ(clockPaused.load(), 1);  // held again after the last pass
  }
}

TEST_F(RestartLoopTest, AFileOnTheCommandLineOpensTheEditorInsteadOfThePanels) {
  cl_.editFile = "readme.txt";
  cl_.userMenu = true;
  EXPECT_EQ(restartLoop(cl_, hooks_), 1);
  EXPECT_EQ(g_log, "E:readme.txt");
}

TEST_F(RestartLoopTest, BannerAndVersionWindowsAreShownDuringARunAndClosedAfter) {
  gVersionText = "UNIX V6.1";
  g_console = con.get();
  hooks_.panels = [](int, int, int, const std::string&, const std::string&) {
    g_rowDuringRun = g_console->shownRow(1);
    return 27;
  };
  restartLoop(cl_, hooks_);
  // Screen row 2: the banner window at column 53 with the text one cell in,
  // the version window from column 80 - 9 (one cell wider than the text).
  EXPECT_EQ(g_rowDuringRun.find(bannerText()), 53u);
  EXPECT_EQ(g_rowDuringRun.rfind("UNIX V6.1"), 70u);
  EXPECT_EQ(shownText(1).find(bannerText()), std::string::npos);
}

}  // namespace
}  // namespace kx
