// Copying files: every result with its message, faults in the middle of a
// file, the free-space test, the overwrite question, the bar, the
// same-file and cyclic-copy refusals and the copy command on an entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops/w_copy.h"
#include "fileops/w_copy_progress.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

// The real file system with faults on request and, when set, a chosen
// number of free bytes.
class TestFileSystem : public FaultInjectingFileSystem {
 public:
  TestFileSystem() : FaultInjectingFileSystem(posixFileSystem()) {}
  // A negative value leaves the real numbers alone; 0 is a valid setting and means a full disk.
  int64_t freeBytes = -1;
  // Only a successful answer is changed, so an injected statVfs fault still reaches the caller.
  // With a block size of 1 the number of free blocks is the number of free bytes: freeBytes = 1000
  // is read as exactly 1000.
  int statVfs(const std::string& path, VfsInfo& info) override {
    int rc = FaultInjectingFileSystem::statVfs(path, info);
    if (rc == 0 && freeBytes >= 0) {
      info.blockSize = 1;
      info.freeBlocks = static_cast<uint64_t>(freeBytes);
    }
    return rc;
  }
};

// The letters step by 7 within a range of 23, and the sequence shifts by one every 4096 bytes, so
// a block written in place of its neighbour shows up in a comparison. With seed 'a', byte 0 is
// 'a', byte 1 is 'h' and byte 4 is 'f' (28 % 23 = 5).
std::string pattern(size_t size, char seed = 'a') {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 4096) % 23);
  return s;
}

int64_t mtimeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

// Goes to the posix file system directly, past the test's faults and call counts. A failed ASSERT
// ends only this helper, not the test that called it.
void setMtime(const std::string& path, int64_t t) {
  ASSERT_EQ(posixFileSystem().setTimesAt(AT_CWD, path, t, t), 0);
}

// Names in a directory other than the ones given (left-over temporary files).
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // directory_iterator has no fixed order; sorted names can be compared with a literal list.
  // Nothing is filtered out, so a left-over temporary file makes the comparison fail.
  std::sort(out.begin(), out.end());
  return out;
}

// Gives each test its own directory, faulty file system and recorded dialogs. The members are
// public because the lambdas of the case tables reach them through a Copy&, which protected access
// from a derived test class does not permit.
class Copy : public ::testing::Test {
 protected:
  void SetUp() override {
    setFileSystem(&fs);
    run.redrawIntervalMs = 0;
    dir.makeDir("src");
    dir.makeDir("dst");
  }
  // fs dies with the fixture, so the global pointer has to let go of it first.
  void TearDown() override { setFileSystem(nullptr); }

 public:
  std::vector<std::string> messages() const { return dialogs.entries("message: "); }

  TempDir dir;
  TestFileSystem fs;
  RecordingDialogs dialogs;
  // Built from dialogs, hence declared after it: members are constructed in this order and
  // destroyed in reverse.
  CopyRun run{dialogs, DialogPolicy{}};
};

TEST_F(Copy, EveryResultWithItsMessage) {
  struct Case {
    const char* what;
    int result;
    std::function<void(Copy&)> prepare;
    std::function<std::string(Copy&)> source;
    std::function<std::string(Copy&)> target;
    unsigned flags;
    std::function<std::string(Copy&)> message;  // empty: no message
  };
  auto src = [](Copy& t) { return t.dir.path("src/a.txt"); };
  auto dst = [](Copy& t) { return t.dir.path("dst/a.txt"); };
  auto none = [](Copy&) { return std::string(); };
  const std::vector<Case> cases = {
      {"copied", COPY_OK, [](Copy&) {}, src, dst, 0, none},
      {"nothing matches", COPY_SOURCE_UNUSABLE, [](Copy& t) { t.dir.makeDir("empty"); },
       [](Copy& t) { return t.dir.path("empty/*.txt"); }, dst, 0,
       [](Copy& t) { return "Datei " + t.dir.path("empty/*.*") + " kann nicht geöffnet werden\n"; }},
      {"source missing", COPY_SOURCE_UNUSABLE, [](Copy&) {}, [](Copy& t) { return t.dir.path("src/none"); },
       dst, 0, [](Copy& t) { return "Datei " + t.dir.path("src/none") + " kann nicht geöffnet werden\n"; }},
      {"overwrite declined", COPY_SOURCE_UNUSABLE,
       [](Copy& t) {
         t.dir.writeFile("dst/a.txt", "old");
         t.dialogs.answers = {Answer::No};
       },
       src, dst, COPY_ASK_OVERWRITE, none},
      {"read-only target", COPY_TARGET_UNUSABLE,
       [](Copy& t) {
         t.dir.writeFile("dst/a.txt", "old");
         ::chmod(t.dir.path("dst/a.txt").c_str(), 0444);
       },
       src, dst, 0,
       [](Copy& t) { return "Datei " + t.dir.path("dst/a.txt") + " kann nicht geöffnet werden\n"; }},
      {"directory as target file", COPY_TARGET_UNUSABLE, [](Copy& t) { t.dir.makeDir("dst/a.txt"); }, src,
       dst, 0, [](Copy& t) { return "Datei " + t.dir.path("dst/a.txt") + " kann nicht geöffnet werden\n"; }},
      {"write error", COPY_WRITE_ERROR, [](Copy& t) { t.fs.failCall(FsOp::Write, 1, ENOSPC, true); }, src,
       dst, 0, [](Copy&) { return std::string(" Schreibfehler ! "); }},
      {"same file", COPY_SAME_FILE, [](Copy&) {}, src, src, 0,
       [](Copy& t) {
         return "Datei kann nicht auf sich selbst kopiert werden !\n" + t.dir.path("src/a.txt");
       }},
      {"read error", COPY_READ_ERROR, [](Copy& t) { t.fs.failCall(FsOp::Read, 1, EIO, true); }, src, dst, 0,
       [](Copy&) { return std::string("READ ERROR 0"); }},
      {"empty target", COPY_BAD_PATH, [](Copy&) {}, src, none, 0, none},
      {"no space", COPY_NO_SPACE, [](Copy& t) { t.fs.freeBytes = 10; }, src, dst, 0,
       [](Copy& t) {
         return std::string(" Kein Platz mehr auf Laufwerk ") + driveOfPath(t.dir.path("dst/a.txt")) + ": ";
       }},
      {"cancelled", COPY_CANCELLED,
       [](Copy& t) {
         t.dialogs.escapeAtCall = {1};
         t.dialogs.answers = {Answer::Yes};
       },
       src, dst, 0, none},
  };
  for (const Case& c : cases) {
    if (dir.exists("dst/a.txt")) ::chmod(dir.path("dst/a.txt").c_str(), 0644);
    for (const char* d : {"src", "dst", "empty"}) std::filesystem::remove_all(dir.path(d));
    dir.writeFile("src/a.txt", pattern(3 * COPY_BLOCK_SIZE + 5));
    dir.makeDir("dst");
    fs.clear();
    fs.freeBytes = -1;
    dialogs.log.clear();
    dialogs.answers.clear();
    dialogs.escapeAtCall.clear();
    dialogs.escapeCalls = 0;
    c.prepare(*this);
    // Each case is a command of its own.
    CopyRun command(dialogs, DialogPolicy{});
    command.redrawIntervalMs = 0;
    EXPECT_EQ(copyFiles(command, c.source(*this), c.target(*this), c.flags), c.result) << c.what;
    std::string expected = c.message(*this);
    if (expected.empty()) {
      EXPECT_TRUE(messages().empty()) << c.what << ": " << (messages().empty() ? "" : messages()[0]);
    } else {
      EXPECT_EQ(messages(), std::vector<std::string>{"message: " + expected}) << c.what;
    }
    EXPECT_EQ(dir.readFile("src/a.txt"), pattern(3 * COPY_BLOCK_SIZE + 5)) << c.what;
    if (c.result == COPY_OK) {
      EXPECT_EQ(dir.readFile("dst/a.txt"), dir.readFile("src/a.txt"));
    }
    // None of these cases starts with an old target, so a dst/a.txt found here could only be the
    // unfinished copy.
    if (c.result == COPY_CANCELLED || c.result == COPY_WRITE_ERROR || c.result == COPY_READ_ERROR) {
      EXPECT_FALSE(dir.exists("dst/a.txt")) << c.what << ": a partial target stays";
    }
    EXPECT_EQ(dialogs.openProgressWindows, 0) << c.what;
  }
}

// A full disk or a failing read at block 3 of a 40-block file, with and
// without the kernel's copy, with and without an old target.
TEST_F(Copy, FaultInTheMiddleLeavesSourceAndOldTargetIntact) {
  const std::string data = pattern(40 * COPY_BLOCK_SIZE + 100);
  struct Case {
    FsOp op;
    int err;
    int result;
  };
  const std::vector<Case> faults = {{FsOp::Write, ENOSPC, COPY_WRITE_ERROR},
                                    {FsOp::Write, EIO, COPY_WRITE_ERROR},
                                    {FsOp::Read, EIO, COPY_READ_ERROR}};
  for (const Case& f : faults) {
    for (bool kernel : {false, true}) {
      for (bool oldTarget : {false, true}) {
        std::string what = std::string(f.op == FsOp::Write ? "write " : "read ") + std::to_string(f.err) +
                           (kernel ? " kernel" : " plain") + (oldTarget ? " old target" : " new target");
        dir.writeFile("src/big", data);
        std::filesystem::remove(dir.path("dst/big"));
        if (oldTarget) dir.writeFile("dst/big", "the old contents");
        // clear also sets the call counts back to 0, so the third call below is the third one of
        // this copy.
        fs.clear();
        dialogs.log.clear();
        run.kernelCopy = kernel;
        // The last argument makes the fault permanent. A single failed read would be survived,
        // because reads are repeated.
        fs.failCall(f.op, 3, f.err, true);
        EXPECT_EQ(copyFiles(run, dir.path("src/big"), dir.path("dst/big"), 0), f.result) << what;
        fs.clear();
        EXPECT_EQ(dir.readFile("src/big"), data) << what;
        // The old contents can only survive if the new data went to another name first and
        // replaced the target at the end.
        if (oldTarget) {
          EXPECT_EQ(dir.readFile("dst/big"), "the old contents") << what;
        } else {
          EXPECT_FALSE(dir.exists("dst/big")) << what;
        }
        EXPECT_EQ(namesIn(dir.path("dst")),
                  oldTarget ? std::vector<std::string>{"big"} : std::vector<std::string>{})
            << what << ": a temporary file stays";
      }
    }
  }
}

TEST_F(Copy, CopyKeepsDateAndTimeAndCountsDownTheBytes) {
  // The sizes lie at the edges of a block: nothing, one byte, exactly one block, and two blocks
  // with a byte over, which leaves a last block of 1 byte.
  for (size_t size : {size_t{0}, size_t{1}, COPY_BLOCK_SIZE, 2 * COPY_BLOCK_SIZE + 1}) {
    for (bool kernel : {false, true}) {
      dir.writeFile("src/f", pattern(size));
      setMtime(dir.path("src/f"), 1000000000);
      std::filesystem::remove(dir.path("dst/f"));
      dialogs.log.clear();
      run.kernelCopy = kernel;
      ASSERT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/f"), 0), COPY_OK) << size;
      EXPECT_EQ(dir.readFile("dst/f"), pattern(size)) << size;
      EXPECT_EQ(mtimeOf(dir.path("dst/f")), 1000000000) << size;
      std::vector<std::string> lines = dialogs.entries("line 1: ");
      ASSERT_FALSE(lines.empty());
      // The line shows the bytes still to go: the full size at first, 0 at the end. For size 0
      // both checks look for the same figure.
      EXPECT_NE(lines.front().find(std::to_string(size) + " "), std::string::npos) << lines.front();
      EXPECT_NE(lines.back().find(" 0 "), std::string::npos) << lines.back();
      EXPECT_EQ(dialogs.entries("line 2: ").back(), "line 2:  Nach : " + dir.path("dst/f"));
    }
  }
}

TEST_F(Copy, EmptyReadsAreRepeatedBeforeTheyFail) {
  dir.writeFile("src/f", pattern(2 * COPY_BLOCK_SIZE));
  run.kernelCopy = false;
  // Without the last argument only this one call fails, so the first repeat succeeds and the copy
  // goes on. Equal contents then show that it went on at the right place.
  fs.failCall(FsOp::Read, 2, EIO);
  ASSERT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/f"), 0), COPY_OK);
  EXPECT_EQ(dir.readFile("dst/f"), pattern(2 * COPY_BLOCK_SIZE));
  bool retryShown = false;
  for (const std::string& l : dialogs.entries("line 1: "))
    retryShown |= l.find("Retry 1") != std::string::npos;
  EXPECT_TRUE(retryShown);

  fs.clear();
  fs.failCall(FsOp::Read, 1, EIO, true);
  EXPECT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/g"), 0), COPY_READ_ERROR);
  EXPECT_EQ(fs.callCount(FsOp::Read), 101);  // the first read and 100 repeats
}

TEST_F(Copy, FreeSpace) {
  constexpr int64_t KB = 1024;
  struct Case {
    const char* what;
    int64_t sourceSize, oldTargetSize, freeBytes;
    int result;
  };
  // A file fits when its size is smaller than the free bytes plus the size of the target it
  // replaces. 150 KB against 100 + 60 = 160 KB fits, against 10 + 60 = 70 KB it does not, and 1000
  // against 1000 is refused because equal is not smaller.
  const std::vector<Case> cases = {
      {"exactly the free space is refused", 1000, -1, 1000, COPY_NO_SPACE},
      {"one byte less fits", 999, -1, 1000, COPY_OK},
      {"overwrite counts the old size", 150 * KB, 100 * KB, 60 * KB, COPY_OK},
      {"old size and free space together too small", 150 * KB, 10 * KB, 60 * KB, COPY_NO_SPACE},
  };
  for (const Case& c : cases) {
    dir.writeFile("src/f", pattern(static_cast<size_t>(c.sourceSize)));
    std::filesystem::remove(dir.path("dst/f"));
    if (c.oldTargetSize >= 0) dir.writeFile("dst/f", pattern(static_cast<size_t>(c.oldTargetSize), 'x'));
    fs.freeBytes = c.freeBytes;
    // The return value is true when the space is too small. The check is run alone first and then
    // through copyFiles, and both have to agree.
    EXPECT_EQ(checkFreeSpace(dir.path("dst/f"), static_cast<uint64_t>(c.sourceSize)),
              c.result == COPY_NO_SPACE)
        << c.what;
    EXPECT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/f"), 0), c.result) << c.what;
    if (c.result == COPY_OK) {
      EXPECT_EQ(dir.readFile("dst/f"), pattern(static_cast<size_t>(c.sourceSize))) << c.what;
    }
    EXPECT_EQ(namesIn(dir.path("dst")).size(), c.result == COPY_OK || c.oldTargetSize >= 0 ? 1u : 0u)
        << c.what;
  }
}

TEST_F(Copy, OverwriteThroughATemporaryNameKeepsTheTargetsMode) {
  dir.writeFile("src/f", "new");
  dir.writeFile("dst/f", "old contents");
  ::chmod(dir.path("dst/f").c_str(), 0640);
  ASSERT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/f"), 0), COPY_OK);
  EXPECT_EQ(dir.readFile("dst/f"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(dir.path("dst/f").c_str(), &st), 0);
  // The mask drops the file type bits. The new file has taken the place of the old one, so 0640
  // must have been carried over to it.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir.path("dst")), std::vector<std::string>{"f"});
}

TEST_F(Copy, DecliningTheSecondOfThreeStopsTheCall) {
  for (const char* n : {"a", "b", "c"}) {
    dir.writeFile(std::string("src/") + n, std::string("new ") + n);
    dir.writeFile(std::string("dst/") + n, std::string("old ") + n);
  }
  // The third answer must stay unused: the No ends the whole call, not just this one file.
  dialogs.answers = {Answer::Yes, Answer::No, Answer::Yes};
  EXPECT_EQ(copyFiles(run, dir.path("src/*"), dir.path("dst"), COPY_INTO_DIRECTORY | COPY_ASK_OVERWRITE),
            COPY_SOURCE_UNUSABLE);
  std::vector<std::string> asked = dialogs.entries("ask: ");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(dialogs.entries("beep").size(), 2u);
  // Which file comes first depends on the directory's order, so the updated ones are counted
  // instead of named. The copy made before the No stays.
  int updated = 0;
  for (const char* n : {"a", "b", "c"})
    updated += dir.readFile(std::string("dst/") + n) == std::string("new ") + n;
  EXPECT_EQ(updated, 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Copy, OverwriteQuestions) {
  dir.writeFile("src/a.txt", "12345");
  dir.writeFile("dst/a.txt", "123");
  dir.makeDir("dst/sub");
  setMtime(dir.path("src/a.txt"), 946684800 + 12 * 3600);  // 1 Jan 2000, noon UTC
  setMtime(dir.path("dst/a.txt"), 946684800 + 12 * 3600);
  // Writes the expected stamp in local time, so the test holds whatever the time zone; under UTC
  // it gives 01.01.00 12:00, the year being 100 % 100 = 0.
  auto when = [](const std::string& path) {
    time_t t = static_cast<time_t>(mtimeOf(path));
    struct tm tm {};
    localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min);
    return std::string(text);
  };
  std::string srcTime = when(dir.path("src/a.txt"));
  // Fills up with blanks to n and leaves longer text as it is; without the comparison n - s.size()
  // would wrap around to a huge count.
  auto pad = [](std::string s, size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); };
  std::string target = dir.path("dst/a.txt");
  // A path over 35 characters keeps its last 34 behind a '~' and so fills the column exactly: of
  // 50 characters the first 16 go.
  std::string shownTarget = target.size() > 35 ? "~" + target.substr(target.size() - 34) : target;
  struct Case {
    const char* what;
    std::string source, target;
    int mode;
    bool move;
    std::string question;  // empty: none
    bool defaultYes;
    bool beep;
  };
  // The sizes tell which file a question shows: 5 bytes for src/a.txt, 3 for dst/a.txt. Where the
  // source is a directory, the name and the 3 of the existing target appear. An existing target
  // brings the beep, and No is the default only in the two rows that put a file onto it.
  const std::vector<Case> cases = {
      {"copy onto an existing file", dir.path("src/a.txt"), target, CONFIRM_IF_EXISTS, false,
       " DATEI EXISTIERT SCHON !, Soll trotzdem kopiert werden ? \n\n Quelle : " + pad("a.txt", 35) + " 5 " +
           srcTime + "\n Ziel   : " + pad(shownTarget, 35) + " 3 " + srcTime,
       false, true},
      {"move onto an existing file", dir.path("src/a.txt"), target, CONFIRM_IF_EXISTS, true,
       " DATEI EXISTIERT SCHON : " + pad("a.txt", 30) + " 5 " + srcTime +
           "\n\n Soll Funktion ausgeführt werden ?",
       false, true},
      {"source not a file", dir.path("dst/sub"), target, CONFIRM_IF_EXISTS, false,
       " Soll Datei : " + pad("a.txt", 30) + " 3 " + srcTime + "\n kopiert werden ?", true, true},
      {"new target, asked per entry", dir.path("src/a.txt"), dir.path("dst/new"), CONFIRM_ALWAYS, false,
       " Soll Datei : " + pad("a.txt", 30) + " 5 " + srcTime + "\n kopiert werden ?", true, false},
      {"new target, mode 1", dir.path("src/a.txt"), dir.path("dst/new"), CONFIRM_IF_EXISTS, false, "", false,
       false},
  };
  for (const Case& c : cases) {
    for (Answer a : {Answer::Yes, Answer::No, Answer::Cancel}) {
      dialogs.log.clear();
      dialogs.askDefaults.clear();
      dialogs.answers = {a};
      // No and Cancel both come back as 0; without a question the result is 1 whatever answer is
      // queued.
      int expected = c.question.empty() || a == Answer::Yes ? 1 : 0;
      EXPECT_EQ(confirmOverwrite(dialogs, c.source, c.target, c.mode, c.move), expected) << c.what;
      if (c.question.empty()) {
        EXPECT_TRUE(dialogs.log.empty()) << c.what;
        continue;
      }
      EXPECT_EQ(dialogs.entries("ask: "), std::vector<std::string>{"ask: " + c.question}) << c.what;
      EXPECT_EQ(dialogs.askDefaults, std::vector<bool>{c.defaultYes}) << c.what;
      EXPECT_EQ(dialogs.entries("beep").size(), c.beep ? 1u : 0u) << c.what;
    }
  }
}

TEST_F(Copy, SameFileByAnotherNameIsRefusedAndLeftWhole) {
  dir.writeFile("src/a", "precious");
  ASSERT_EQ(::symlink(dir.path("src/a").c_str(), dir.path("dst/symlink").c_str()), 0);
  ASSERT_EQ(::link(dir.path("src/a").c_str(), dir.path("dst/hardlink").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path("src").c_str(), dir.path("linkdir").c_str()), 0);
  // None of these paths equals src/a as text, so the refusal has to rest on which file the name
  // leads to.
  for (const char* target : {"dst/symlink", "dst/hardlink", "linkdir/a"}) {
    dialogs.log.clear();
    EXPECT_EQ(copyFiles(run, dir.path("src/a"), dir.path(target), 0), COPY_SAME_FILE) << target;
    EXPECT_EQ(messages(),
              std::vector<std::string>{"message: Datei kann nicht auf sich selbst kopiert werden !\n" +
                                       dir.path("src/a")})
        << target;
    EXPECT_EQ(dir.readFile("src/a"), "precious") << target;
  }
  // The count runs over all three attempts, as fs was not cleared in between. It shows that the
  // refusal came before the first write.
  EXPECT_EQ(fs.callCount(FsOp::Write), 0);
}

TEST_F(Copy, SpecialFilesAreNeverOpened) {
  // Opening a FIFO for reading waits for a writer, and there is none here, so a single open could
  // hang the test.
  ASSERT_EQ(::mkfifo(dir.path("src/fifo").c_str(), 0644), 0);
  EXPECT_EQ(copyFiles(run, dir.path("src/fifo"), dir.path("dst/fifo"), 0), COPY_SOURCE_UNUSABLE);
  EXPECT_EQ(messages(), std::vector<std::string>{"message: Datei " + dir.path("src/fifo") +
                                                 " kann nicht geöffnet werden\n"});
  EXPECT_EQ(fs.callCount(FsOp::Open), 0);
  EXPECT_FALSE(dir.exists("dst/fifo"));
}

TEST_F(Copy, LinksAreCopiedAsLinksOnlyInTreeCopies) {
  dir.writeFile("src/file", "data");
  ASSERT_EQ(::symlink("file", dir.path("src/link").c_str()), 0);
  // Following this link would lead into the whole root directory, so it shows that the tree copy
  // takes links as they are.
  ASSERT_EQ(::symlink("/", dir.path("src/rootlink").c_str()), 0);
  ASSERT_EQ(copyFiles(run, dir.path("src/*"), dir.path("dst"), COPY_INTO_DIRECTORY | COPY_KEEP_LINKS),
            COPY_OK);
  EXPECT_EQ(std::filesystem::read_symlink(dir.path("dst/link")), "file");
  EXPECT_EQ(std::filesystem::read_symlink(dir.path("dst/rootlink")), "/");
  EXPECT_EQ(dir.readFile("dst/file"), "data");

  dir.makeDir("plain");
  ASSERT_EQ(copyFiles(run, dir.path("src/*"), dir.path("plain"), COPY_INTO_DIRECTORY), COPY_OK);
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path("plain/link")));
  EXPECT_EQ(dir.readFile("plain/link"), "data");
  EXPECT_FALSE(dir.exists("plain/rootlink"));  // a link to a directory is no file to copy
}

TEST_F(Copy, MissingTargetDirectoryIsCreatedLevelByLevel) {
  dir.writeFile("src/f", "x");
  ASSERT_EQ(copyFiles(run, dir.path("src/f"), dir.path("dst/a/b/c/f"), 0), COPY_OK);
  EXPECT_EQ(dir.readFile("dst/a/b/c/f"), "x");
  EXPECT_EQ(fs.callCount(FsOp::Mkdir), 3);
}

TEST_F(Copy, MaskPicksTheFilesAndKeepsTheWindowWhenAsked) {
  dir.writeFile("src/a.txt", "a");
  dir.writeFile("src/b.TXT", "b");
  dir.writeFile("src/c.doc", "c");
  dir.makeDir("src/d.txt");
  // Masks are joined by ';' and one beginning with '<' excludes: c.doc fits *.doc but is taken out
  // by <c*. b.TXT fits although the case differs, and d.txt fits by name but is a directory.
  ASSERT_EQ(copyFiles(run, dir.path("src/*.txt;*.doc;<c*"), dir.path("dst"),
                      COPY_INTO_DIRECTORY | COPY_KEEP_WINDOW),
            COPY_OK);
  EXPECT_EQ(namesIn(dir.path("dst")), (std::vector<std::string>{"a.txt", "b.TXT"}));
  // COPY_KEEP_WINDOW leaves the window open after the call, and closing it is then up to the
  // caller.
  EXPECT_EQ(dialogs.openProgressWindows, 1);
  run.closeWindow();
  EXPECT_EQ(dialogs.openProgressWindows, 0);
}

TEST(CopyBar, PairsForSmallFilesAndAProportionForLargeOnes) {
  struct Case {
    uint64_t size;
    uint64_t pairs;
    bool large;
  };
  // Pairs are 2 for each full block and 2 more. 1105919 is one byte short of 18 blocks: 17 * 2 + 2
  // = 36, still a small file; one byte more gives 18 * 2 + 2 = 38 and the large form. 8 GiB goes
  // past what 32 bits can hold.
  for (const Case& c :
       std::vector<Case>{{0, 2, false},
                         {1105919, 36, false},
                         {1105920, 38, true},
                         {uint64_t{8} << 30, 2 * ((uint64_t{8} << 30) / COPY_BLOCK_SIZE) + 2, true}}) {
    CopyBarGeometry g = copyBarGeometry(c.size);
    EXPECT_EQ(g.pairs, c.pairs) << c.size;
    EXPECT_EQ(g.largeFile, c.large) << c.size;
  }
  auto count = [](const std::string& cells, char c) { return std::count(cells.begin(), cells.end(), c); };
  const char light = static_cast<char>(0xB0), medium = static_cast<char>(0xB1);
  // 36 pairs, of which 33 are drawn; each block fills two of them.
  EXPECT_EQ(count(copyBarCells(1105919, 0), light), 66);
  // Two blocks fill 2 * 2 pairs of two cells each, 8 in all.
  EXPECT_EQ(count(copyBarCells(1105919, 2 * COPY_BLOCK_SIZE), medium), 8);
  EXPECT_EQ(count(copyBarCells(1105919, 1105919), medium), 66);
  // The proportional bar: copied / size * 68 cells, at most 66; no light cells.
  EXPECT_EQ(count(copyBarCells(1105920, 0), light), 0);
  // Half the file: 0.5 * 68 = 34. The whole file would give 68 and is held to 66.
  EXPECT_EQ(count(copyBarCells(1105920, 552960), medium), 34);
  EXPECT_EQ(count(copyBarCells(1105920, 1105920), medium), 66);
  uint64_t eight = uint64_t{8} << 30;
  EXPECT_EQ(count(copyBarCells(eight, eight / 2), medium), 34);
  EXPECT_NE(copyFromLine("/x", eight, 0).find(" 8589934592 "), std::string::npos);
  // The name column holds 30 characters: a '~' and the last 29. With the 8 characters before it
  // and "  5" after it that makes the 41 compared.
  EXPECT_EQ(copyFromLine("/a/" + std::string(40, 'n'), 5, 0).substr(0, 41),
            " Von  : ~" + std::string(29, 'n') + "  5");
  EXPECT_EQ(copyFromLine("/x", 5, 3).substr(49, 7), "Retry 3");
}

TEST(CopyCycle, TargetInsideTheSource) {
  TempDir dir;
  dir.makeDir("A/B");
  // AB begins with the text of A but lies beside it, so the comparison has to stop at whole
  // directory names.
  dir.makeDir("AB");
  ASSERT_EQ(::symlink(dir.path("A").c_str(), dir.path("toA").c_str()), 0);
  struct Case {
    std::string source, target;
    bool inside;
  };
  const std::vector<Case> cases = {
      {dir.path("A"), dir.path("A/B/"), true},       {dir.path("A"), dir.path("A/"), true},
      {dir.path("A"), dir.path("AB/"), false},       {dir.path("A/B"), dir.path("A/"), false},
      {dir.path("A"), dir.path("toA/B/new/"), true},  // through a link, below a level not made yet
      {dir.path("A"), dir.path("toA/"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(targetInsideSource(c.source, c.target, false), c.inside) << c.target;
  // The last argument makes the comparison ignore case. The test made A, not a, so a/B/ lies
  // inside the source only when it is true.
  EXPECT_FALSE(targetInsideSource(dir.path("A"), dir.path("a/B/"), false));
  EXPECT_TRUE(targetInsideSource(dir.path("A"), dir.path("a/B/"), true));
}

class CopyCommand : public Copy {
 protected:
  CopyEntryResult copy(const std::string& name, bool isDir, const std::string& target, bool withSub = false) {
    CopyEntryRequest r;
    r.panelDir = dir.path("src");
    r.name = name;
    r.isDirectory = isDir;
    r.withSubdirectories = withSub;
    r.target = target;
    // Notes the pattern and the target and reports success without copying, so after a tree case
    // dst is still empty.
    return copyEntry(run, r, [this](CopyRun&, const std::string& p, const std::string& t) {
      treeCalls.push_back(p + " -> " + t);
      return COPY_OK;
    });
  }
  std::vector<std::string> treeCalls;
};

TEST_F(CopyCommand, FileUnderANewName) {
  dir.writeFile("src/a.txt", "a");
  dialogs.inputs = {"b.txt"};
  CopyEntryResult r = copy("a.txt", false, dir.path("dst"));
  EXPECT_TRUE(r.copied);
  EXPECT_EQ(r.result, COPY_OK);
  EXPECT_EQ(dir.readFile("dst/b.txt"), "a");
  EXPECT_EQ(dialogs.entries("input: "), std::vector<std::string>{"input: Neuer Name :"});

  dialogs.inputs = {"\x1b"};
  EXPECT_FALSE(copy("a.txt", false, dir.path("dst")).copied);
}

// A file that must be fetched first (an archive member) is fetched only
// once its new name was given, and the copy comes from what was fetched.
TEST_F(CopyCommand, TheSourceIsFetchedOnlyAfterTheNewName) {
  dir.writeFile("fetched/member.txt", "from the archive");
  struct Case {
    const char* what;
    std::string input;
    bool fetchSucceeds;
    bool fetched;
    bool copied;
  };
  const std::vector<Case> cases = {
      {"Enter", "b.txt", true, true, true},
      {"Esc", "\x1b", true, false, false},
      {"fetching fails", "b.txt", false, true, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path("dst"));
    dir.makeDir("dst");
    dialogs.log.clear();
    dialogs.inputs = {c.input};
    // Holds the dialog log as it was during the fetch. It stays empty when the fetch did not run
    // or ran before the name was asked for, and either would fail the first case.
    std::vector<std::string> logWhenFetched;
    CopyEntryRequest r;
    // No such directory was made; the copy can only succeed from the directory that fetchFile puts
    // in its place.
    r.panelDir = dir.path("archive.zip");
    r.name = "member.txt";
    r.target = dir.path("dst");
    // Both arguments are references: the directory written to d becomes the one the file is copied
    // from. False ends the command without a copy.
    r.fetchFile = [&](std::string& d, std::string& name) {
      logWhenFetched = dialogs.log;
      EXPECT_EQ(name, "member.txt") << c.what;
      d = dir.path("fetched");
      return c.fetchSucceeds;
    };
    CopyEntryResult result = copyEntry(run, r, nullptr);
    EXPECT_EQ(!logWhenFetched.empty(), c.fetched) << c.what;
    if (c.fetched) {
      EXPECT_EQ(logWhenFetched, std::vector<std::string>{"input: Neuer Name :"}) << c.what;
    }
    EXPECT_EQ(result.copied, c.copied) << c.what;
    EXPECT_EQ(namesIn(dir.path("dst")),
              c.copied ? std::vector<std::string>{"b.txt"} : std::vector<std::string>{})
        << c.what;
    if (c.copied) {
      EXPECT_EQ(dir.readFile("dst/b.txt"), "from the archive") << c.what;
    }
  }
}

TEST_F(CopyCommand, DirectoryWithAndWithoutSubdirectories) {
  dir.writeFile("src/d/x.c", "x");
  dir.writeFile("src/d/y.h", "y");
  dir.writeFile("src/top.c", "t");
  struct Case {
    const char* what;
    std::string name;
    bool withSub;
    std::string mask;
    Answer tree;
    std::vector<std::string> treeCalls;
    std::vector<std::string> copiedFiles;
  };
  std::string dst = dir.path("dst") + "/";
  const std::vector<Case> cases = {
      {"own files", "d", false, "*.c", Answer::No, {}, {"x.c"}},
      {"tree", "d", false, "*.*", Answer::Yes, {"d/*.* -> " + dst}, {}},
      {"parent entry stands for the panel", "..", false, "*.c", Answer::No, {}, {"top.c"}},
      {"parent entry, tree", "..", false, "*.c", Answer::Yes, {"./*.c -> " + dst}, {}},
      {"menu: the panel with subdirectories", "top.c", true, "*.*", Answer::Yes, {"*.* -> " + dst}, {}},
      {"Esc", "d", false, "*.*", Answer::Cancel, {}, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path("dst"));
    dir.makeDir("dst");
    treeCalls.clear();
    dialogs.inputs = {c.mask};
    dialogs.answers = {c.tree};
    dialogs.log.clear();
    copy(c.name, true, dir.path("dst"), c.withSub);
    EXPECT_EQ(treeCalls, c.treeCalls) << c.what;
    EXPECT_EQ(namesIn(dir.path("dst")), c.copiedFiles) << c.what;
    EXPECT_EQ(dialogs.entries("input: "), std::vector<std::string>{"input: Maske :"}) << c.what;
    EXPECT_EQ(dialogs.entries("ask: "),
              std::vector<std::string>{"ask:  Wollen Sie Unterverzeichnissen mit kopieren ? "})
        << c.what;
  }
}

TEST_F(CopyCommand, CyclicTreeCopyIsRefused) {
  dir.makeDir("src/d/sub");
  // A target below the source and the source itself are both refused, before the tree callback is
  // reached; a walk could otherwise come upon its own copies.
  for (const std::string& target : {dir.path("src/d/sub"), dir.path("src/d")}) {
    treeCalls.clear();
    dialogs.log.clear();
    dialogs.inputs = {"*.*"};
    dialogs.answers = {Answer::Yes};
    CopyEntryResult r = copy("d", true, target);
    EXPECT_FALSE(r.copied);
    EXPECT_TRUE(treeCalls.empty());
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"message:  Zyklische Kopie nicht möglich ! ",
                                        "message: " + dir.path("src/d") + "/ -> " + target + "/"}));
  }
}

}  // namespace
}  // namespace kx
