/*
 * Runs printFile against a pipe opener that records instead of printing, so that block sizes,
 * bytes, the chosen command and the closing of the pipe can be checked. A test writes a file,
 * queues the keys the dialogs will want, calls printFile and then looks at the record and at the
 * screens captured when input was read. The opener and printerPort are global state, which the
 * fixture sets for a test. One test goes back to the real opener and sends the data through a
 * shell command, and one drives the pipe alone without a screen. The last covers formatted output
 * into a window.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/process.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_screen_fixture.h"
#include "tui/w_print.h"

namespace kx {
namespace {

// A printer that records the size of every block it is given.
struct RecordingPrinter {
  // Lengths as offered by the caller, not as taken; data holds what was taken.
  std::vector<size_t> blocks;
  std::string data;
  std::string command;
  // -1 matches no block, since the index compared with it starts at 0.
  int shortBlock = -1;  // this block is taken only in part
  bool closed = false;
};

// Writes into a record owned by the fixture, so the record can still be read once the pipe object
// is gone.
class RecordingPipe : public CommandPipe {
 public:
  explicit RecordingPipe(RecordingPrinter& p) : p_(p) {}
  int64_t write(const void* data, size_t len) override {
    // The size before the push is the index of this block. With shortBlock 0 and a first block of
    // 1000 bytes, 500 are taken and returned.
    size_t taken = static_cast<int>(p_.blocks.size()) == p_.shortBlock ? len / 2 : len;
    p_.blocks.push_back(len);
    p_.data.append(static_cast<const char*>(data), taken);
    return static_cast<int64_t>(taken);
  }
  int close() override {
    p_.closed = true;
    return 0;
  }

 private:
  RecordingPrinter& p_;
};

class PrintTest : public TuiScreenTest {
 protected:
  void SetUp() override {
    TuiScreenTest::SetUp();
    // The lambda keeps a pointer to this fixture, so it has to be taken out again in TearDown.
    setCommandPipeOpener([this](const std::string& command, int& err) -> std::unique_ptr<CommandPipe> {
      err = 0;
      printer.command = command;
      return std::make_unique<RecordingPipe>(printer);
    });
    printerPort = 1;
  }
  void TearDown() override {
    setCommandPipeOpener(nullptr);
    TuiScreenTest::TearDown();
  }
  std::string fileOf(size_t size) {
    std::string contents;
    // 13 is odd, so 256 bytes in a row run through every byte value, zero and line ends included;
    // a text conversion would show. The pattern is shifted by 200 from one block of 1000 to the
    // next, so repeated or swapped blocks show too.
    for (size_t i = 0; i < size; ++i) contents += static_cast<char>(i * 13 % 256);
    dir.writeFile("druck.txt", contents);
    return contents;
  }

  TempDir dir;
  RecordingPrinter printer;
};

TEST_F(PrintTest, CopiesTheFileInBlocksOfAThousandBytes) {
  const std::string contents = fileOf(2500);
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  EXPECT_EQ(printer.blocks, (std::vector<size_t>{1000, 1000, 500}));
  EXPECT_EQ(printer.data, contents);
  EXPECT_TRUE(printer.closed);
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(PrintTest, EscAsksAndNoGoesOn) {
  const std::string contents = fileOf(2500);
  // Both keys are queued before the call: Esc brings up the question and 'n' answers it.
  con->pushKeys({KEY_ESC, 'n'});
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  EXPECT_EQ(printer.data, contents);
  // The question came up over the status box.
  ASSERT_GE(con->shownAtInput.size(), 2u);
  // Capture 0 belongs to the read of Esc, capture 1 to the wait for the answer.
  EXPECT_EQ(con->capturedRow(1, 15, 25, 24), " Wollen Sie abbrechen ? ");
}

TEST_F(PrintTest, EscAndYesStopsAfterTheBlock) {
  fileOf(2500);
  con->pushKeys({KEY_ESC, 'j'});
  EXPECT_EQ(printFile(dir.path("druck.txt")), 1);
  // Esc is noticed after the first block has gone out, so 1000 of the 2500 bytes are sent. The
  // pipe is closed on this way out as well.
  EXPECT_EQ(printer.blocks, (std::vector<size_t>{1000}));
  EXPECT_TRUE(printer.closed);
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(PrintTest, StatusBoxIsUpWhilePrinting) {
  fileOf(10);
  con->pushKey('x');  // any key but Esc is read and ignored
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  // Ten bytes make one block, hence one key read and one capture.
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_EQ(con->capturedRow(0, 15, 25, 11), " Drucke... ");
  EXPECT_EQ(con->capturedRow(0, 16, 25, 16), " Abbruch mit ESC");
}

TEST_F(PrintTest, ShortWriteIsReportedAndCopyingGoesOn) {
  fileOf(2500);
  // Block 0 is cut to 500 bytes. After the message the copy continues with the next 1000 bytes of
  // the file; the missing 500 are not sent again.
  printer.shortBlock = 0;
  con->pushKey(KEY_ENTER);
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  EXPECT_EQ(printer.blocks, (std::vector<size_t>{1000, 1000, 500}));
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_EQ(con->capturedRow(0, 15, 25, 17), " Schreibfehler ! ");
}

TEST_F(PrintTest, MissingFileAndMissingPrinterAreReported) {
  con->pushKey(KEY_ENTER);
  EXPECT_EQ(printFile(dir.path("fehlt.txt")), 0);
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_NE(con->capturedRow(0, 15).find("Datei " + dir.path("fehlt.txt") + " kann nicht ge"),
            std::string::npos);
  EXPECT_TRUE(printer.blocks.empty());

  fileOf(10);
  setCommandPipeOpener([](const std::string&, int& err) -> std::unique_ptr<CommandPipe> {
    // An opener reports failure by a null pipe and a negative errno value.
    err = -ENOENT;
    return nullptr;
  });
  con->pushKey(KEY_ENTER);
  printerPort = 0;  // taken as 1
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  // Captures add up over the test, so the second message is at index 1.
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  EXPECT_NE(con->capturedRow(1, 15).find("Datei LPT1 kann nicht geöffnet werden"), std::string::npos);
  EXPECT_EQ(currentWindow, nullptr);
}

TEST_F(PrintTest, AFifoIsNotOpened) {
  const std::string fifo = dir.path("rohr");
  // Opening a FIFO for reading blocks until a writer comes, and here none does: without the
  // refusal this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  con->pushKey(KEY_ENTER);
  EXPECT_EQ(printFile(fifo), 0);
  ASSERT_EQ(con->shownAtInput.size(), 1u);
  EXPECT_NE(con->capturedRow(0, 15).find("kann nicht geöffnet werden"), std::string::npos);
  EXPECT_TRUE(printer.blocks.empty());
}

TEST_F(PrintTest, PortNumberChoosesTheCommand) {
  fileOf(10);
  setenv("KAVOREX_LPT3", "drucker-drei", 1);
  // The fallback to "lpr" shows only when the environment names no command for port 1.
  unsetenv("KAVOREX_LPT1");
  printerPort = 3;
  printFile(dir.path("druck.txt"));
  EXPECT_EQ(printer.command, "drucker-drei");
  printerPort = 9;  // above 8: port 1
  printFile(dir.path("druck.txt"));
  EXPECT_EQ(printer.command, "lpr");
  unsetenv("KAVOREX_LPT3");
}

TEST_F(PrintTest, RealCommandReceivesTheFileUnchanged) {
  setCommandPipeOpener(nullptr);
  const std::string contents = fileOf(2500);
  const std::string out = dir.path("ausgabe.bin");
  // The quotes keep the path one word for the shell.
  setenv("KAVOREX_LPT2", ("cat > '" + out + "'").c_str(), 1);
  printerPort = 2;
  EXPECT_EQ(printFile(dir.path("druck.txt")), 0);
  unsetenv("KAVOREX_LPT2");
  // The output can be read at once only if printFile has waited for the command to end.
  EXPECT_EQ(dir.readFile("ausgabe.bin"), contents);
}

TEST(CommandPipeTest, ACommandThatEndsEarlyGivesAnErrorNotASignal) {
  int err = 0;
  std::unique_ptr<CommandPipe> pipe = openCommandPipe("exit 3", err);
  ASSERT_NE(pipe, nullptr);
  std::string block(65536, 'x');
  int64_t last = 0;
  // The first writes may succeed while the shell is still running or the pipe has room, so up to
  // 64 blocks of 64 KiB are tried until one fails. Were SIGPIPE not held off, the test process
  // would die here.
  for (int i = 0; i < 64 && last >= 0; ++i) last = pipe->write(block.data(), block.size());
  EXPECT_EQ(last, -EPIPE);
  // close() returns the exit status of the command.
  EXPECT_EQ(pipe->close(), 3);
}

TEST_F(PrintTest, PrintAtFormatsIntoTheCurrentWindow) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 1, 1, 20, 6, 0x17, 0x1E, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  printAt(1, 1, "%d Dateien", 42);
  EXPECT_EQ(rowText(1, 1, 10), "42 Dateien");
  printAtCursor(", %s", "fertig");
  EXPECT_EQ(rowText(1, 1, 18), "42 Dateien, fertig");
  // Longer than the window: wraps at its width.
  printAt(1, 2, "%s", "abcdefghijklmnopqrstuvw");
  // The window is 20 wide with a frame, so 18 cells take text: 23 letters split into 18 and 5.
  EXPECT_EQ(rowText(2, 1, 18), "abcdefghijklmnopqr");
  EXPECT_EQ(rowText(3, 1, 5), "stuvw");
  closeWindow(w);
}

}  // namespace
}  // namespace kx
