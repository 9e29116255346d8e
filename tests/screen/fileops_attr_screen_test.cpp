// The attribute dialog, split and join, the text search and the file
// search over a tree, driven through the real kx2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "harness/terminal.h"
#include "screen/kx2_terminal.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// Plays a user at kx2 in a virtual terminal and checks the result both on the screen and in the
// files left in a temporary directory. Each test writes its files first, starts the program, moves
// the cursor to a file and then alternates between sending keys and waiting for the text that
// shows the next state. That alternation matters: a key sent too early could reach the dialog
// before. The shell helper returns the output of outside tools such as ls and cmp, which check
// permissions and contents independently of the program.
std::string runShell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

class FileOpsScreen : public ::testing::Test {
 protected:
  // The terminal is created here and not with the fixture, so a test can fill the work directory
  // before the program reads it.
  void start() {
    term = std::make_unique<test::Terminal>(test::kx2Options(home, work));
    ASSERT_TRUE(term->start({KX_BIN_DIR "/kx2"}));
    ASSERT_TRUE(term->waitForText(".."));
    // ".." can appear while the rest of the panel is still being drawn, so the first key waits for
    // a quiet screen.
    ASSERT_TRUE(term->waitSettled(300));
  }
  // Moves the cursor down until the status line names name.
  void cursorTo(const std::string& name) {
    // Looks only downwards from the current position and checks at most 20 entries, so the file
    // must not lie above the cursor. The status line is the third row from the bottom, and a name
    // counts wherever it occurs in that row. The first look gets 300 ms because the panel may have
    // just changed; after a Down, 150 ms must do.
    for (int i = 0; i < 20; ++i) {
      if (term->waitUntil([&] { return term->rowText(term->rows() - 3).find(name) != std::string::npos; },
                          name, i == 0 ? 300 : 150))
        return;
      term->sendKey(VTERM_KEY_DOWN);
    }
    FAIL() << "no cursor on " << name << "\n" << term->dump();
  }
  void quit() { test::quitThroughTheQuestion(*term); }
  TempDir home;
  TempDir work;
  // Declared last and so destroyed first: the terminal goes before the two directories its program
  // works in are removed.
  std::unique_ptr<test::Terminal> term;
};

TEST_F(FileOpsScreen, AttributeRMakesTheFileReadOnly) {
  // The mode is set outright because the umask affects the mode of a new file. 0664 has write bits
  // for owner and group, which R has to take away.
  work.writeFile("target.txt", "data");
  ::chmod(work.path("target.txt").c_str(), 0664);
  start();
  cursorTo("target.txt");
  term->send("a");
  ASSERT_TRUE(term->waitForText("Ändere: Time Archive Read only Hidden System")) << term->dump();
  ASSERT_TRUE(term->waitForText(" Attr : ....")) << term->dump();
  term->send("r");
  ASSERT_TRUE(term->waitForText(" Attr : ..R.")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("Ändere:"); }, "the dialog closed"));
  struct stat st {};
  ASSERT_EQ(::stat(work.path("target.txt").c_str(), &st), 0);
  // 0664 without its write bits is 0444. The mask 0777 drops the file type bits that st_mode also
  // holds.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(runShell("ls -l " + work.path("target.txt")).substr(0, 10), "-r--r--r--");
  quit();
}

TEST_F(FileOpsScreen, SplitAndJoinARandomFileRoundTrip) {
  // The fixed seed yields the same bytes in every run, so a failure can be repeated.
  std::mt19937 gen(7);
  std::string data(3 * 1024 * 1024, '\0');
  for (char& c : data) c = static_cast<char>(gen());
  work.writeFile("big.bin", data);
  work.makeDir("parts");
  work.makeDir("out");
  start();
  cursorTo("big.bin");
  term->sendChar('s', VTERM_MOD_ALT);
  ASSERT_TRUE(term->waitForText("Datei Teilen")) << term->dump();
  term->send("e");
  ASSERT_TRUE(term->waitForText("Datei teilen parametrieren")) << term->dump();
  // Size 1000000 (the form starts in the size field), target parts/.
  ASSERT_TRUE(term->waitSettled(200));
  term->sendKey(VTERM_KEY_HOME);
  // Clears up to ten characters of the preset size; what was left of it would otherwise be joined
  // to the typed number.
  for (int i = 0; i < 10; ++i) term->sendKey(VTERM_KEY_DEL);
  term->send("1000000\t");
  term->sendKey(VTERM_KEY_HOME);
  for (int i = 0; i < 5; ++i) term->sendKey(VTERM_KEY_DEL);
  term->send(work.path("parts/"));
  term->send("\r");
  // 3145728 bytes in pieces of 1000000 make four parts, 000 to 003. The last one may exist before
  // it is fully written, hence the wait for a quiet screen before the sizes are read.
  ASSERT_TRUE(
      term->waitUntil([&] { return std::filesystem::exists(work.path("parts/big.003")); }, "the parts"))
      << term->dump();
  ASSERT_TRUE(term->waitSettled(300));
  EXPECT_EQ(std::filesystem::file_size(work.path("parts/big.000")), 1000000u) << term->dump();
  // Three full parts leave 145728 bytes; with the 291 bytes expected on top, the last part has
  // 146019.
  EXPECT_EQ(std::filesystem::file_size(work.path("parts/big.003")), 3 * 1024 * 1024 + 291 - 3000000u);
  // Join from part 2 into out/.
  term->sendKey(VTERM_KEY_ESCAPE);
  term->waitSettled(200);
  // Esc at the panels may bring up the question about leaving. Answering N keeps the program
  // running for the join; without the question no key is sent.
  if (term->contains("Wollen Sie das Programm beenden ?")) term->send("N");
  term->send("g");
  ASSERT_TRUE(term->waitForText("Gehe zu :")) << term->dump();
  term->send(work.path("parts") + "\r");
  cursorTo("big.002");
  term->sendChar('s', VTERM_MOD_ALT);
  ASSERT_TRUE(term->waitForText("Datei Zusammensetzen")) << term->dump();
  term->send("z");
  ASSERT_TRUE(term->waitForText("BUILD")) << term->dump();
  term->send(work.path("out") + "\r");
  // The join removes the parts, so the disappearance of the first one serves as the sign that it
  // has got that far.
  ASSERT_TRUE(
      term->waitUntil([&] { return !std::filesystem::exists(work.path("parts/big.000")); }, "the parts gone"))
      << term->dump();
  std::string joined;
  // Only a directory was given as target, yet the file must get its full name back, although the
  // parts carry numbers in place of "bin".
  ASSERT_TRUE(std::filesystem::exists(work.path("out/big.bin")));
  EXPECT_EQ(std::filesystem::file_size(work.path("out/big.bin")), data.size());
  // cmp prints nothing for equal files and its success lets echo run, so "same" alone means that
  // every byte matches.
  EXPECT_EQ(runShell("cmp " + work.path("big.bin") + " " + work.path("out/big.bin") + " && echo same"),
            "same\n");
  quit();
}

TEST_F(FileOpsScreen, TextSearchShowsTheHitWindowAndItsKeys) {
  work.writeFile("notes.txt", "first line\nthe secret word\nlast line with word\n");
  start();
  cursorTo("notes.txt");
  term->send("i");
  ASSERT_TRUE(term->waitForText("Datei/Textsuche parametrieren")) << term->dump();
  term->send("word\r");
  ASSERT_TRUE(term->waitForText("the secret word")) << term->dump();
  // The key line is written after the text: wait for it.
  ASSERT_TRUE(term->waitForText("Weiter suchen mit beliebiger Taste")) << term->dump();
  EXPECT_TRUE(term->contains("Abbruch = ESC, File skip, Hexdump, Nur Suchen, Ungültig, Edit"));
  EXPECT_FALSE(term->contains("first line"));  // the shown text starts at the hit's line
  term->send(" ");
  ASSERT_TRUE(
      term->waitUntil([&] { return term->contains("last line with word") && !term->contains("the secret"); },
                      "the second hit"))
      << term->dump();
  term->send("f");  // file skip: no more hits, the file counts as found
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("Weiter suchen"); }, "the window closed"));
  ASSERT_TRUE(term->waitSettled(300));
  EXPECT_FALSE(term->contains("nicht gefunden"));
  // U at every hit: the file counts as not found.
  term->send("i");
  ASSERT_TRUE(term->waitForText("Datei/Textsuche parametrieren"));
  // Enter alone is enough: the form still holds "word" from the search before.
  term->send("\r");
  ASSERT_TRUE(term->waitForText("the secret word")) << term->dump();
  term->send("u");
  ASSERT_TRUE(term->waitForText("last line with word")) << term->dump();
  term->send("u");
  ASSERT_TRUE(term->waitForText("String 'word' nicht gefunden !")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("nicht gefunden"); }, "message closed"));
  // A search that finds nothing says so.
  term->send("i");
  ASSERT_TRUE(term->waitForText("Datei/Textsuche parametrieren"));
  term->sendKey(VTERM_KEY_HOME);
  // Four deletions remove exactly the remembered "word".
  for (int i = 0; i < 4; ++i) term->sendKey(VTERM_KEY_DEL);
  term->send("absent\r");
  ASSERT_TRUE(term->waitForText("String 'absent' nicht gefunden !")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("nicht gefunden"); }, "message closed"));
  quit();
}

TEST_F(FileOpsScreen, FindFilesIntoAGlobalListAndGoToOne) {
  // Two matches at different depths show that the search descends, and other.txt shows that the
  // mask filters.
  work.writeFile("tree/a/alpha.dat", "x");
  work.writeFile("tree/b/deep/beta.dat", "x");
  work.writeFile("tree/b/other.txt", "x");
  start();
  term->sendChar('a', VTERM_MOD_ALT);
  ASSERT_TRUE(term->waitForText("Dateien suchen")) << term->dump();
  term->send("d");
  ASSERT_TRUE(term->waitForText("Suche :")) << term->dump();
  term->send(work.path("tree") + "/*.dat\r");
  // The list pads the name to eight columns before the extension, while the status line read by
  // cursorTo has it as plain "beta.dat".
  ASSERT_TRUE(term->waitForText("beta    .dat")) << term->dump();
  EXPECT_TRUE(term->contains("alpha   .dat"));
  EXPECT_FALSE(term->contains("other"));
  cursorTo("beta.dat");
  term->send("g");
  ASSERT_TRUE(term->waitForText("Gehe zu :")) << term->dump();
  // The field comes filled with the directory of the chosen file, so Enter accepts it as it
  // stands.
  ASSERT_TRUE(term->waitForText(work.path("tree/b/deep"))) << term->dump();
  term->send("\r");
  // A nested panel run in that directory.
  ASSERT_TRUE(term->waitUntil(
      [&] { return term->rowText(term->rows() - 3).find(work.path("tree/b/deep")) != std::string::npos; },
      "the nested panel"))
      << term->dump();
  // Esc leaves the nested run, then the global list, without a question.
  term->sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term->waitForText("beta    .dat")) << term->dump();
  ASSERT_TRUE(term->waitSettled(200));
  term->sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term->waitUntil([&] { return !term->contains("beta    .dat"); }, "the list closed"))
      << term->dump();
  quit();
}

}  // namespace
}  // namespace kx
