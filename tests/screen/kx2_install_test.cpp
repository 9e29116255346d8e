// The installed program: `cmake --install` into a temporary prefix, then
// that kx2 and the kxd beside it run with the source tree hidden and find
// their shipped files (help on F1 included) under the prefix; uninstall
// takes it all away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every topic of the installed help gets a line of its own, so that what
// F1 shows can only have come from the installed file.
void markInstalledHelp(const std::string& path) {
  std::istringstream in(fileContents(path));
  std::string out;
  for (std::string line; std::getline(in, line);) {
    out += line + "\n";
    size_t i = line.find_first_not_of(' ');
    if (i != std::string::npos && line[i] == '>') out += "AUS DEM INSTALLIERTEN VERZEICHNIS\n";
  }
  std::ofstream(path, std::ios::binary) << out;
}

// A private mount namespace in which a tmpfs covers the source tree (and
// the build tree inside it), where the system allows one.
bool canHideSourceTree() {
  return run("unshare --mount sh -c " + quoted("mount -t tmpfs none \"$0\"") +
             " " KX_SOURCE_DIR " >/dev/null 2>&1") == 0;
}

// The installed program's command line, inside a namespace where the
// source tree is an empty file system when the system allows it.
std::vector<std::string> installedProgram(const std::string& program, bool hideSourceTree) {
  if (!hideSourceTree) return {program};
  return {"unshare",     "--mount", "sh", "-c", "mount -t tmpfs none \"$0\" && exec \"$1\"",
          KX_SOURCE_DIR, program};
}

void quit(test::Terminal& term) {
  test::ExitStatus status;
  test::quitThroughTheQuestion(term, &status);
  EXPECT_EQ(status.code, 0);
}

TEST(Kx2InstallTest, TheInstalledProgramFindsItsFilesWithoutTheSourceTree) {
  TempDir prefix;
  TempDir home;
  TempDir work;
  work.writeFile("alpha.txt", "1");
  ASSERT_EQ(run("cmake --install " KX_BIN_DIR " --prefix " + quoted(prefix.root()) + " >/dev/null"), 0);
  for (const char* file :
       {"bin/kx2", "bin/kxd", "share/kavorex/kx2.hlp", "share/kavorex/kx2.pre", "share/kavorex/kx2.dat",
        "share/kavorex/kx2.ASE", "share/kavorex/kx2.COL", "share/kavorex/kx.sh", "share/man/man1/kx2.1"})
    EXPECT_TRUE(prefix.exists(file)) << file;
  markInstalledHelp(prefix.path("share/kavorex/kx2.hlp"));

  test::TerminalOptions o;
  o.env = {{"KAVOREX", home.root()}, {"HOME", home.root()}, {"KAVOREX_DRIVES", "D=" + work.root()}};
  o.unsetEnv = {"KAVOREX_SHARE"};
  o.workingDir = work.root();
  bool hidden = canHideSourceTree();
  if (!hidden) std::printf("no private mount namespace here: the source tree stays visible\n");
  test::Terminal term(o);
  ASSERT_TRUE(term.start(installedProgram(prefix.path("bin/kx2"), hidden)));
  ASSERT_TRUE(term.waitForText("alpha"));
  // The defaults copied beside the setup are the installed ones.
  EXPECT_EQ(fileContents(home.path("kx2.hlp")), fileContents(prefix.path("share/kavorex/kx2.hlp")));
  EXPECT_EQ(fileContents(home.path("kx2.pre")), fileContents(prefix.path("share/kavorex/kx2.pre")));
  term.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  ASSERT_TRUE(term.waitForText("HELP"));
  EXPECT_TRUE(term.waitForText("AUS DEM INSTALLIERTEN VERZEICHNIS"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitSettled(200));
  quit(term);
  if (hidden) {
    // The program could not have seen the build tree's files: inside the
    // namespace the whole source tree was an empty file system.
    EXPECT_TRUE(home.exists("kx2.SET"));
  }

  // The DOS build beside it reads the same installed files under its own name.
  TempDir dosHome;
  o.env[0].second = dosHome.root();
  o.env[1].second = dosHome.root();
  test::Terminal dos(o);
  ASSERT_TRUE(dos.start(installedProgram(prefix.path("bin/kxd"), hidden)));
  ASSERT_TRUE(dos.waitForText("DOS V")) << dos.dump();
  ASSERT_TRUE(dos.waitForText("alpha")) << dos.dump();
  EXPECT_EQ(fileContents(dosHome.path("kxd.hlp")), fileContents(prefix.path("share/kavorex/kx2.hlp")));
  dos.sendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  ASSERT_TRUE(dos.waitForText("HELP")) << dos.dump();
  EXPECT_TRUE(dos.waitForText("AUS DEM INSTALLIERTEN VERZEICHNIS")) << dos.dump();
  dos.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(dos.waitSettled(200));
  quit(dos);
  if (hidden) {
    EXPECT_TRUE(dosHome.exists("kxd.SET"));
  }

  ASSERT_EQ(run("cmake -DPREFIX=" + quoted(prefix.root()) +
                " -DFILES=" KX_BIN_DIR "/kx_installed_files.txt -P " KX_SOURCE_DIR
                "/cmake/uninstall.cmake >/dev/null"),
            0);
  for (const char* file : {"bin/kx2", "bin/kxd", "share/kavorex", "share/man/man1/kx2.1"})
    EXPECT_FALSE(prefix.exists(file)) << file;
}

}  // namespace
}  // namespace kx
