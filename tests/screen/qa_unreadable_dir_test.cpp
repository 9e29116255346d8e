// Entering a directory that may be entered but not read keeps the panel
// there with the access error; it does not throw the user onto drive C:.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

constexpr uid_t kNobody = 65534;

TEST(UnreadableDirInKx2, EnteringItStaysOnTheDriveAndShowsTheAccessError) {
  TempDir home;
  TempDir work;
  work.writeFile("geheim/inhalt.txt", "x");
  std::vector<std::string> argv = {KX_BIN_DIR "/kx2"};
  if (geteuid() == 0) {
    // Permissions do not hold for root: run kx2 as nobody.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv needed to drop root";
    for (const std::string& dir : {home.root(), work.root(), work.path("geheim")})
      ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  ASSERT_EQ(chmod(work.path("geheim").c_str(), 0100), 0);  // search only, no reading
  test::TerminalOptions o = test::kx2Options(home, work);
  test::Terminal term(o);
  ASSERT_TRUE(term.start(argv));
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  ASSERT_TRUE(term.waitForText("geheim"));
  term.sendKey(VTERM_KEY_DOWN);
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("ACCESS ERROR"));
  ASSERT_TRUE(term.waitForText(work.path("geheim") + "/*.*"));
  // The list keeps ".." (the cursor is on it), so Enter leads out again.
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitForText(work.path("geheim") + "/.."));
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  ASSERT_TRUE(term.waitForText(work.path("geheim")));
  chmod(work.path("geheim").c_str(), 0700);
}

// Readable but not searchable: it cannot be entered, and the user is told.
TEST(UnreadableDirInKx2, ADirectoryThatCannotBeSearchedShowsTheAccessErrorOnEnter) {
  TempDir home;
  TempDir work;
  work.writeFile("lesbar/inhalt.txt", "x");
  std::vector<std::string> argv = {KX_BIN_DIR "/kx2"};
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv needed to drop root";
    for (const std::string& dir : {home.root(), work.root(), work.path("lesbar")})
      ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  ASSERT_EQ(chmod(work.path("lesbar").c_str(), 0400), 0);  // reading only, no search
  test::Terminal term(test::kx2Options(home, work));
  ASSERT_TRUE(term.start(argv));
  ASSERT_TRUE(term.waitForText(work.root() + "/*.*"));
  ASSERT_TRUE(term.waitForText("lesbar"));
  ASSERT_TRUE(term.waitSettled(300));
  term.sendKey(VTERM_KEY_DOWN);
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Zugriff verweigert"));
  EXPECT_TRUE(term.contains(work.root() + "/*.*"));
  chmod(work.path("lesbar").c_str(), 0700);
}

}  // namespace
}  // namespace kx
