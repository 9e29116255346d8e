// kxd, the DOS build on its hosted PC, in a terminal: the system name and
// the panels from video memory, keys through the BIOS keyboard, a command
// started with swapping (the memory chain the same afterwards), and the
// terminal given back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/terminal.h"
#include "kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// The text between two marks of the chain log ("" when missing).
std::string section(const std::string& log, const std::string& from, const std::string& to) {
  size_t a = log.find(from + "\n");
  if (a == std::string::npos) return "";
  a += from.size() + 1;
  size_t b = log.find(to, a);
  return log.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class KxdStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.writeFile("alpha.txt", "12345");
    work_.makeDir("subdir");
  }
  test::TerminalOptions options() {
    test::TerminalOptions o = test::kx2Options(home_, work_);
    o.env.push_back({"KXD_MCB_LOG", home_.path("chain.log")});
    o.env.push_back({"TEMP", swap_.root()});
    return o;
  }
  void quit(test::Terminal& term) {
    test::ExitStatus status;
    test::quitThroughTheQuestion(term, &status);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(term.altScreen());
  }
  TempDir home_;
  TempDir work_;
  TempDir swap_;
};

TEST_F(KxdStartTest, ShowsTheDosNameAndThePanelsAndQuits) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("DOS V6.22")) << term.dump();
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  EXPECT_TRUE(term.contains("subdir"));
  EXPECT_FALSE(term.contains("UNIX V"));
  // A key through the BIOS buffer: the cursor moves onto the file.
  term.sendKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.waitSettled(300));
  quit(term);
}

TEST_F(KxdStartTest, TheViewerAndAMonochromeAdapterWorkAsInTheOtherBuild) {
  work_.writeFile("alpha.txt", "Erste Zeile\nZweite Zeile mit Ümlaut\n");
  test::TerminalOptions o = options();
  o.env.push_back({"KXD_MONO", "1"});
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  for (int i = 0; i < 10 && !term.contains(work_.path("alpha.txt")); ++i) {
    term.sendKey(VTERM_KEY_DOWN);
    term.waitSettled(80);
  }
  ASSERT_TRUE(term.waitForText(work_.path("alpha.txt"))) << term.dump();
  term.send("z");
  ASSERT_TRUE(term.waitForText("Zweite Zeile mit Ümlaut")) << term.dump();
  EXPECT_TRUE(term.contains("Erste Zeile"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Erste Zeile"); }, "the panels back"))
      << term.dump();
  ASSERT_TRUE(term.waitForText("subdir"));
  quit(term);
}

TEST_F(KxdStartTest, CopyingAFileAndAResizedTerminal) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  for (int i = 0; i < 10 && !term.contains(work_.path("alpha.txt")); ++i) {
    term.sendKey(VTERM_KEY_DOWN);
    term.waitSettled(80);
  }
  term.send("c");
  ASSERT_TRUE(term.waitForText("Zielpfad :")) << term.dump();
  term.send("\r");
  ASSERT_TRUE(term.waitForText("Neuer Name :")) << term.dump();
  term.send("gamma.txt\r");
  ASSERT_TRUE(term.waitForText("gamma   .txt")) << term.dump();
  EXPECT_EQ(fileContents(work_.path("gamma.txt")), "12345");
  // The hosted adapter takes the terminal's new size, and the panels it.
  ASSERT_TRUE(term.resize(100, 30));
  ASSERT_TRUE(term.waitUntil([&] { return term.text(99, 2, 1) == "┐"; }, "the panels on 100 columns"))
      << term.dump();
  quit(term);
}

TEST_F(KxdStartTest, ACommandRunsThroughTheSwappingStartAndTheChainComesBack) {
  test::Terminal term(options());
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  term.send("o");
  ASSERT_TRUE(term.waitForText("Befehl :")) << term.dump();
  term.send("echo swapped-$((6*7)) > out.txt\r");
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !", 10000)) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  EXPECT_EQ(fileContents(work_.path("out.txt")), "swapped-42\n");
  const std::string log = fileContents(home_.path("chain.log"));
  const std::string before = section(log, "before", "after");
  const std::string after = section(log, "after", "kind");
  ASSERT_FALSE(before.empty()) << log;
  EXPECT_EQ(before, after) << log;
  // Without EMS and XMS the program went to a swap file, which is gone.
  EXPECT_NE(log.find("kind 4 rc 0"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_empty(swap_.root()));
  quit(term);
}

TEST_F(KxdStartTest, AnInvalidSwapDirectoryGivesWayToTheProgramDirectory) {
  test::TerminalOptions o = options();
  for (auto& [name, value] : o.env)
    if (name == "TEMP") value = work_.path("nicht-da");
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  term.send("o");
  ASSERT_TRUE(term.waitForText("Befehl :")) << term.dump();
  term.send("echo ok > out.txt\r");
  ASSERT_TRUE(term.waitForText("Swap-Pfad ungültig !", 10000)) << term.dump();
  ASSERT_TRUE(term.waitForText("Nehme Defaulteinstellung " + home_.root())) << term.dump();
  // The box takes its key once it has settled (keys before it are dropped).
  ASSERT_TRUE(term.waitSettled(300));
  term.send("\r");
  // The start has ended once its chain is in the log; then the key prompt.
  ASSERT_TRUE(
      term.waitUntil([&] { return fileContents(home_.path("chain.log")).find("kind") != std::string::npos; },
                     "the start ended", 10000))
      << term.dump();
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !")) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Beliebige Taste"); }, "the prompt answered"))
      << term.dump();
  EXPECT_EQ(fileContents(work_.path("out.txt")), "ok\n");
  EXPECT_NE(fileContents(home_.path("chain.log")).find("kind 4 rc 0"), std::string::npos)
      << fileContents(home_.path("chain.log"));
  // The swap file in the program directory is gone again.
  for (const auto& entry : std::filesystem::directory_iterator(home_.root()))
    EXPECT_EQ(entry.path().filename().string().size() == 8 && entry.is_regular_file() &&
                  entry.path().filename().string().find('.') == std::string::npos,
              false)
        << entry.path();
  quit(term);
}

TEST_F(KxdStartTest, CapturedOutputComesThroughInt29IntoTheWindowFromExpandedMemory) {
  home_.writeFile("kxd.dat",
                  "P> Werkzeuge\n"
                  "E> Zeigen\n"
                  "D> WAIT=1\n"
                  "echo captured-$((2+3)) && echo zweite-Zeile\n");
  test::TerminalOptions o = options();
  o.env.push_back({"KXD_EMS", "2048"});
  o.env.push_back({"KXD_XMS", "2048"});
  test::Terminal term(o);
  ASSERT_TRUE(term.start({KX_BIN_DIR "/kxd"}));
  ASSERT_TRUE(term.waitForText("alpha   .txt")) << term.dump();
  term.sendKey(test::functionKey(7), VTERM_MOD_ALT);
  ASSERT_TRUE(term.waitForText("kxd     .dat")) << term.dump();
  term.sendKey(VTERM_KEY_END);
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Zeigen")) << term.dump();
  term.sendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.waitForText("Beliebige Taste betätigen !", 10000)) << term.dump();
  EXPECT_TRUE(term.contains("captured-5")) << term.dump();
  EXPECT_TRUE(term.contains("zweite-Zeile"));
  term.send(" ");
  // The menu stays open after its entry ran; Esc closes it.
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("captured-5"); }, "the screen given back"))
      << term.dump();
  ASSERT_TRUE(term.waitForText("Zeigen"));
  term.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.waitUntil([&] { return !term.contains("Zeigen"); }, "the menu closed")) << term.dump();
  const std::string log = fileContents(home_.path("chain.log"));
  // EMS before XMS, and the chain as it was.
  EXPECT_NE(log.find("kind 1 rc 0"), std::string::npos) << log;
  EXPECT_EQ(section(log, "before", "after"), section(log, "after", "kind")) << log;
  quit(term);
}

}  // namespace
}  // namespace kx
