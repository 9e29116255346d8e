// The editor's files: opening and saving keep every byte the user did not
// change; saving keeps a backup, survives failing writes, renames and
// flushes without losing either version, keeps links, mode and the file's
// identity, and asks before overwriting a file changed on disk; writing
// the block and printing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "list/e_kett.h"
#include "list/e_line.h"
#include "list/e_save.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "tui/w_print.h"

namespace kx {
namespace {

// Sorted, since a directory iterator gives no fixed order and the tests compare whole lists. Dot
// names are listed too, so a temporary file left behind shows up in the comparison.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Follows symbolic links, as stat does: for a link, mode, size and inode are those of its target.
struct stat statOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

class EditSaveTest : public ::testing::Test {
 protected:
  // The faulty file systems are locals of the tests. When an ASSERT returns between setting one
  // and resetting it, this reset keeps the next test from calling into an object that is gone.
  void TearDown() override { setFileSystem(nullptr); }

  // Opens relative in the temporary directory; fails the test unless the
  // result is expected.
  EditFile* open(const std::string& relative, int expected = EDIT_OPEN_READ) {
    // A copy of its own, because openEditFile takes the name by reference and can replace it with
    // a chosen one. The names here are never empty, so no chooser is needed and nullptr will do.
    std::string name = dir.path(relative);
    EditFile* file = nullptr;
    int result = openEditFile(files, name, dialogs, nullptr, &file);
    EXPECT_EQ(result, expected) << relative;
    return file;
  }
  // Lines count from 1: n = 1 gives the start line itself.
  EditLine* line(EditFile* file, int n) { return file->nth(file->startLine(), n); }

  // Declared first and so destroyed last: the files are released while their directory still
  // exists.
  TempDir dir;
  EditFileList files;
  RecordingDialogs dialogs;
};

TEST_F(EditSaveTest, UnchangedFilesSaveByteForByte) {
  const std::string longLine(10000, 'x');
  const std::vector<std::string> contents = {
      "all: kx\n\tcc -o kx kx.c\n\n.PHONY:\tall\n",  // a Makefile's TABs
      "# Title  \n\nline with trailing blanks   \ttab  \n",
      longLine + "\nshort\n" + longLine,
      "dos\r\nlines\r\n\r\nend\r\n",
      "no final line end",
      "mixed\r\nends\nand a lone\rcarriage return\n",
      "",
      "\n",
      "\r\n\r\n",
      "last line ends in CR\r",
      "\xC4\xE4\xF6 CP850 and UTF-8 \xC3\xA4 bytes\n",
  };
  // Each content gets a number in its name, so that the backups f0.BAK, f1.BAK and so on do not
  // overwrite one another.
  for (size_t i = 0; i < contents.size(); ++i) {
    std::string name = "f" + std::to_string(i) + ".txt";
    dir.writeFile(name, contents[i]);
    EditFile* file = open(name);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->readOnly) << i;
    // Nothing was edited, but the save still runs in full: the file is written and the backup
    // made, which the next two checks rely on.
    ASSERT_EQ(writeEditFile(*file, dir.path(name), dialogs), 0) << i;
    EXPECT_EQ(dir.readFile(name), contents[i]) << i;
    EXPECT_EQ(dir.readFile("f" + std::to_string(i) + ".BAK"), contents[i]) << i;
  }
  // None of the contents, not even a lone CR or bytes that are no valid UTF-8, makes opening or
  // saving complain.
  EXPECT_TRUE(dialogs.entries("message:").empty());
}

TEST_F(EditSaveTest, LinesReadWithTheirOwnEndsAndTextsWhole) {
  // Three lines, one for each kind of end. The 2500 characters after the last LF count as a line
  // although nothing ends them.
  dir.writeFile("a.txt", "\tx  \r\nplain\n" + std::string(2500, 'y'));
  EditFile* file = open("a.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->lineCount(), 3);
  // The text stops before the CR, which belongs to the line's end, while the two blanks before it
  // stay part of the text.
  EXPECT_EQ(line(file, 1)->text(), "\tx  ");
  EXPECT_EQ(line(file, 1)->end, LineEnd::CrLf);
  EXPECT_EQ(line(file, 2)->end, LineEnd::Lf);
  EXPECT_EQ(line(file, 3)->length(), 2500);
  EXPECT_EQ(line(file, 3)->end, LineEnd::None);
  EXPECT_EQ(file->currentLine, line(file, 1));
  EXPECT_FALSE(file->modified);
}

TEST_F(EditSaveTest, OneEditedLineChangesOnlyThatLine) {
  struct Case {
    std::string before;
    int line;
    std::string text;
    std::string after;
  };
  // Replacing a text leaves the line's end alone. In the second case "three" has no end, so "drei"
  // gets none either; in the third the emptied line still writes its CR LF.
  const Case cases[] = {
      {"a\tb\nsecond  \nthird\n", 2, "2nd", "a\tb\n2nd\nthird\n"},
      {"one\r\ntwo\r\nthree", 3, "drei", "one\r\ntwo\r\ndrei"},
      {"one\r\ntwo\r\nthree\r\n", 1, "", "\r\ntwo\r\nthree\r\n"},
      {"x\n", 1, std::string(3000, 'z'), std::string(3000, 'z') + "\n"},
  };
  for (const Case& c : cases) {
    dir.writeFile("e.txt", c.before);
    EditFile* file = open("e.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->replaceText(line(file, c.line), c.text), 0);
    // Set by hand, so that the check after the save proves that a successful save clears it.
    file->modified = true;
    ASSERT_EQ(writeEditFile(*file, dir.path("e.txt"), dialogs), 0);
    EXPECT_EQ(dir.readFile("e.txt"), c.after);
    EXPECT_FALSE(file->modified);
    // The next round opens the same name with other contents, so this round's file leaves the list
    // first.
    files.close(file);
  }
}

// Whatever was done to the lines, the file saved is the lines' texts, each
// with its end: unchanged stretches go out of the image as they were read,
// and nothing of a deleted, moved or re-ended line comes out of it.
TEST_F(EditSaveTest, SavedBytesAreTheLinesAfterAnyEdit) {
  // The edit gets the list and the dialogs as well, because marking and moving a block need the
  // list, and joining and moving need the dialogs.
  struct Case {
    const char* what;
    std::function<void(EditFile&, EditFileList&, Dialogs&)> edit;
    std::string after;
  };
  // Five lines ending in CR LF, LF, CR LF, LF and nothing, so an end that goes astray shows in the
  // result. A line put after "five" takes over the missing end: "five" now ends in LF and "six" in
  // nothing.
  const std::string before = "one\r\ntwo\nthree\r\nfour\nfive";
  const Case cases[] = {
      {"delete a middle line",
       [](EditFile& f, EditFileList&, Dialogs&) { f.deleteLine(f.nth(f.startLine(), 3)); },
       "one\r\ntwo\nfour\nfive"},
      {"CR LF made LF",
       [](EditFile& f, EditFileList&, Dialogs&) { f.nth(f.startLine(), 1)->end = LineEnd::Lf; },
       "one\ntwo\nthree\r\nfour\nfive"},
      {"LF made CR LF",
       [](EditFile& f, EditFileList&, Dialogs&) { f.nth(f.startLine(), 2)->end = LineEnd::CrLf; },
       "one\r\ntwo\r\nthree\r\nfour\nfive"},
      {"a line after the last",
       [](EditFile& f, EditFileList&, Dialogs&) { ASSERT_NE(f.insertLine(f.lastLine(), "six"), nullptr); },
       "one\r\ntwo\nthree\r\nfour\nfive\nsix"},
      {"join two lines",
       [](EditFile& f, EditFileList&, Dialogs& d) {
         // The joined line keeps the end of its second half: "two" with LF and "three" with CR LF
         // give "twothree" with CR LF.
         f.currentLine = f.nth(f.startLine(), 2);
         ASSERT_EQ(joinWithNext(f, d), 0);
       },
       "one\r\ntwothree\r\nfour\nfive"},
      {"cut a line",
       [](EditFile& f, EditFileList&, Dialogs&) {
         // Cutting "three" after 2 characters gives "th" and "ree", and both halves end in CR LF
         // as the whole line did.
         ASSERT_NE(splitLine(f, f.nth(f.startLine(), 3), 2), nullptr);
       },
       "one\r\ntwo\nth\r\nree\r\nfour\nfive"},
      {"move a block down",
       [](EditFile& f, EditFileList& all, Dialogs& d) {
         f.currentLine = f.nth(f.startLine(), 1);
         markLine(all, f, d);
         f.currentLine = f.nth(f.startLine(), 2);
         markLine(all, f, d);
         ASSERT_EQ(moveBlock(all, f, f.nth(f.startLine(), 4), d), 0);
       },
       "three\r\nfour\none\r\ntwo\nfive"},
  };
  for (const Case& c : cases) {
    dir.writeFile("m.txt", before);
    EditFile* file = open("m.txt");
    ASSERT_NE(file, nullptr);
    // An ASSERT inside one of these functions leaves only that function. The failure is recorded,
    // but the loop goes on to save and compare.
    c.edit(*file, files, dialogs);
    ASSERT_EQ(writeEditFile(*file, dir.path("m.txt"), dialogs), 0) << c.what;
    EXPECT_EQ(dir.readFile("m.txt"), c.after) << c.what;
    files.close(file);
  }
}

TEST_F(EditSaveTest, NewLinesTakeTheFilesUsualEnd) {
  // Two CR LF against one LF make CR LF the usual end. The line put after "c" therefore gets CR LF
  // too, although its neighbour ends in LF.
  dir.writeFile("dos.txt", "a\r\nb\r\nc\n");
  EditFile* file = open("dos.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->insertLine(line(file, 1), "new"), nullptr);
  ASSERT_NE(file->insertLine(file->lastLine(), "tail"), nullptr);
  ASSERT_EQ(writeEditFile(*file, dir.path("dos.txt"), dialogs), 0);
  EXPECT_EQ(dir.readFile("dos.txt"), "a\r\nnew\r\nb\r\nc\ntail\r\n");
}

TEST_F(EditSaveTest, EmptyAndNewFilesHaveALineOne) {
  dir.writeFile("empty.txt", "");
  EditFile* empty = open("empty.txt");
  ASSERT_NE(empty, nullptr);
  // The one line is there so that the cursor has a place to stand. It has no end, and an empty
  // file saved unchanged stays at zero bytes; the new file below differs, as its line writes an
  // LF.
  ASSERT_EQ(empty->lineCount(), 1);
  EXPECT_EQ(empty->currentLine, line(empty, 1));

  EditFile* fresh = open("new.txt", EDIT_OPEN_NEW);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->lineCount(), 1);
  EXPECT_EQ(fresh->name, dir.path("new.txt"));
  ASSERT_EQ(writeEditFile(*fresh, fresh->name, dialogs), 0);
  EXPECT_EQ(dir.readFile("new.txt"), "\n");  // a new file's one empty line
  // There was no earlier version on disk that a backup could hold.
  EXPECT_FALSE(dir.exists("new.BAK"));
  EXPECT_EQ(
      statOf(dir.path("new.txt")).st_mode & 0777, 0666u & ~[] {
        // The mask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the expected mode is 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<unsigned>(mask);
      }());
}

TEST_F(EditSaveTest, NulBytesOpenReadOnlyAndAreNotSavedOverThemselves) {
  // The length is given because a string built from the bare literal would end at the NUL. The 8
  // bytes are three letters, the NUL, three letters and the LF.
  const std::string contents("bin\0ary\n", 8);
  dir.writeFile("b.dat", contents);
  EditFile* file = open("b.dat");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->readOnly);
  EXPECT_EQ(dialogs.texts("message: "),
            (std::vector<std::string>{" Datei '" + dir.path("b.dat") + "' ist schreibgeschützt ! "}));
  EXPECT_EQ(line(file, 1)->text(), std::string_view("bin\0ary", 7));
  // Set so that the check below can show that a refused save leaves the mark standing.
  file->modified = true;
  // The permissions on disk were not touched; the NUL byte found on opening is what makes this
  // file read-only under its own name.
  EXPECT_EQ(writeEditFile(*file, dir.path("b.dat"), dialogs), 1);
  EXPECT_EQ(dialogs.log.back(), "message: Datei Öffnungsfehler, Zugriff verweigert");
  EXPECT_EQ(dir.readFile("b.dat"), contents);
  EXPECT_TRUE(file->modified);
  // Under another name every byte goes out as it came.
  ASSERT_EQ(writeEditFile(*file, dir.path("copy.dat"), dialogs), 0);
  EXPECT_EQ(dir.readFile("copy.dat"), contents);
}

TEST_F(EditSaveTest, UnwritableFilesAndDirectoriesAreRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  dir.writeFile("ro.txt", "keep\n");
  ::chmod(dir.path("ro.txt").c_str(), 0444);
  EditFile* file = open("ro.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->readOnly);
  EXPECT_EQ(dialogs.texts("message: ").size(), 1u);
  // Read-only guards the file on disk, not the text in memory: the edit succeeds and only the save
  // is refused.
  ASSERT_EQ(file->replaceText(line(file, 1), "changed"), 0);
  file->modified = true;
  EXPECT_EQ(writeEditFile(*file, dir.path("ro.txt"), dialogs), 1);
  EXPECT_EQ(dialogs.log.back(), "message: Datei Öffnungsfehler, Zugriff verweigert");
  EXPECT_EQ(dir.readFile("ro.txt"), "keep\n");
  EXPECT_TRUE(file->modified);

  dir.writeFile("locked/w.txt", "inside\n");
  // Opened while the directory can still be written. Afterwards the file itself stays writable,
  // but a directory with mode 0555 takes no new entries, so neither a temporary file nor a backup
  // can be made beside it.
  EditFile* inside = open("locked/w.txt");
  ASSERT_NE(inside, nullptr);
  ::chmod(dir.path("locked").c_str(), 0555);
  ASSERT_EQ(inside->replaceText(line(inside, 1), "new"), 0);
  EXPECT_EQ(writeEditFile(*inside, dir.path("locked/w.txt"), dialogs), 1);
  EXPECT_EQ(dialogs.log.back(), "message: Datei Öffnungsfehler, Zugriff verweigert");
  EXPECT_EQ(dir.readFile("locked/w.txt"), "inside\n");
  EXPECT_EQ(namesIn(dir.path("locked")), (std::vector<std::string>{"w.txt"}));
}

// The same refusals as the system gives them to a user without the right
// (also when the tests run as root).
TEST_F(EditSaveTest, RefusedWriteAccessIsReportedAndChangesNothing) {
  struct Case {
    const char* what;
    int nth;  // of the opens while saving: 1 the access probe, 2 the temporary file
    int err;
  };
  const Case cases[] = {{"file not writable", 1, EACCES},
                        {"directory not writable", 2, EACCES},
                        {"read-only file system", 2, EROFS}};
  for (const Case& c : cases) {
    dir.writeFile("w.txt", "before\n");
    EditFile* file = open("w.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->replaceText(line(file, 1), "after"), 0);
    file->modified = true;
    // Made anew in each round and installed only after the file is open, so the count starts at
    // the first open of the save itself. With nth = 2 the access probe passes and the temporary
    // file is refused.
    FaultInjectingFileSystem fs(posixFileSystem());
    fs.failCall(FsOp::Open, c.nth, c.err);
    setFileSystem(&fs);
    EXPECT_EQ(writeEditFile(*file, dir.path("w.txt"), dialogs), 1) << c.what;
    setFileSystem(nullptr);
    EXPECT_EQ(dialogs.log.back(), "message: Datei Öffnungsfehler, Zugriff verweigert") << c.what;
    EXPECT_EQ(dir.readFile("w.txt"), "before\n") << c.what;
    EXPECT_EQ(namesIn(dir.root()), (std::vector<std::string>{"w.txt"})) << c.what;
    EXPECT_TRUE(file->modified) << c.what;
    files.close(file);
  }
}

TEST_F(EditSaveTest, TheOwnerCarriesOverOrTheFileIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner";
  for (bool ownerRefused : {false, true}) {
    dir.writeFile("theirs.txt", "old\n");
    // Owner and group differ from each other, so that swapping them would be noticed.
    ASSERT_EQ(::chown(dir.path("theirs.txt").c_str(), 4321, 4322), 0);
    ::chmod(dir.path("theirs.txt").c_str(), 0604);
    // The inode tells the two ways of saving apart: a rename puts a new file under the name,
    // writing in place keeps the old one.
    ino_t inode = statOf(dir.path("theirs.txt")).st_ino;
    EditFile* file = open("theirs.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->replaceText(line(file, 1), "new"), 0);
    FaultInjectingFileSystem fs(posixFileSystem());
    // The change of owner counts as a Chmod call and comes before the one for the mode. EPERM here
    // does not fail the save: it returns 0 and writes into the existing file, which already has
    // the right owner.
    if (ownerRefused) fs.failCall(FsOp::Chmod, 1, EPERM);  // the change of owner
    setFileSystem(&fs);
    ASSERT_EQ(writeEditFile(*file, dir.path("theirs.txt"), dialogs), 0) << ownerRefused;
    setFileSystem(nullptr);
    struct stat st = statOf(dir.path("theirs.txt"));
    EXPECT_EQ(st.st_uid, 4321u) << ownerRefused;
    EXPECT_EQ(st.st_gid, 4322u) << ownerRefused;
    EXPECT_EQ(st.st_mode & 07777, 0604u) << ownerRefused;
    // Without the fault the inode must differ, with it the inode must be the same.
    EXPECT_EQ(st.st_ino == inode, ownerRefused) << "written in place only when the owner could not be given";
    EXPECT_EQ(dir.readFile("theirs.txt"), "new\n");
    EXPECT_EQ(dir.readFile("theirs.BAK"), "old\n");
    files.close(file);
  }
}

TEST_F(EditSaveTest, SpecialFilesAndDirectoriesDoNotOpen) {
  dir.makeDir("sub");
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait forever. The
  // test thus also shows that refusing it does not hang.
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  for (const char* name : {"sub", "fifo"}) {
    EXPECT_EQ(open(name, EDIT_OPEN_FAILED), nullptr);
    EXPECT_EQ(dialogs.log.back(), "message: Datei " + dir.path(name) + " kann nicht geöffnet werden");
  }
  EXPECT_TRUE(files.empty());
}

TEST_F(EditSaveTest, AReadErrorOpensNothing) {
  dir.writeFile("r.txt", std::string(300000, 'r'));
  FaultInjectingFileSystem fs(posixFileSystem());
  fs.failCall(FsOp::Read, 1, EIO);
  setFileSystem(&fs);
  EXPECT_EQ(open("r.txt", EDIT_OPEN_FAILED), nullptr);
  setFileSystem(nullptr);
  // Proves that the planned fault was really reached and that opening did not fail for some other
  // reason.
  EXPECT_EQ(fs.failures(), 1);
  EXPECT_EQ(dialogs.log.back(), "message: Datei " + dir.path("r.txt") + " kann nicht geöffnet werden");
  EXPECT_TRUE(files.empty());
}

TEST_F(EditSaveTest, AnEmptyNameAsksTheChooser) {
  dir.writeFile("picked.txt", "p\n");
  std::string name;
  EditFile* file = nullptr;
  // An empty optional is a chooser left without a choice: opening fails and nothing joins the
  // list.
  EXPECT_EQ(openEditFile(
                files, name, dialogs, [] { return std::optional<std::string>(); }, &file),
            EDIT_OPEN_FAILED);
  EXPECT_EQ(file, nullptr);
  EXPECT_TRUE(files.empty());
  // A name of the single byte 1 asks the chooser just as an empty one does. The choice then comes
  // back through name, which the caller can go on using.
  name = "\x01";
  const std::string picked = dir.path("picked.txt");
  EXPECT_EQ(openEditFile(
                files, name, dialogs, [&] { return std::optional<std::string>(picked); }, &file),
            EDIT_OPEN_READ);
  EXPECT_EQ(name, picked);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, picked);
}

TEST(EditBackupName, ReplacesTheExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* backup;
  };
  // Only the last dot of the last component counts, and not when it is the first character:
  // ".bashrc" has no extension, while ".config.old" has ".old". Dots in a directory's name play no
  // part. Files that differ only in their extension, such as X.C and X.H, therefore share the
  // backup X.BAK.
  const Case cases[] = {
      {"/d/X.C", "/d/X.BAK"},
      {"/d/README", "/d/README.BAK"},
      {"/a.b/README", "/a.b/README.BAK"},
      {"/d/archive.tar.gz", "/d/archive.tar.BAK"},
      {"/d/.bashrc", "/d/.bashrc.BAK"},
      {"/d/.config.old", "/d/.config.BAK"},
      {"/d/x.", "/d/x.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(backupName(c.path), c.backup) << c.path;
}

TEST_F(EditSaveTest, EachSaveKeepsThePreviousVersionAsBackup) {
  dir.writeFile("X.C", "v1\n");
  EditFile* file = open("X.C");
  ASSERT_NE(file, nullptr);
  // Only one older version is kept: the first save moves v1 to the backup, the second replaces it
  // with v2.
  for (const char* text : {"v2", "v3"}) {
    ASSERT_EQ(file->replaceText(line(file, 1), text), 0);
    ASSERT_EQ(writeEditFile(*file, dir.path("X.C"), dialogs), 0);
  }
  EXPECT_EQ(dir.readFile("X.C"), "v3\n");
  EXPECT_EQ(dir.readFile("X.BAK"), "v2\n");
  // A new name: no backup of the old one, and the file goes by the new name.
  ASSERT_EQ(file->replaceText(line(file, 1), "v4"), 0);
  // Saving under another name leaves the old file and its backup as they are. Y.C did not exist,
  // so it gets no backup, and from here on the text belongs to Y.C.
  ASSERT_EQ(writeEditFile(*file, dir.path("Y.C"), dialogs), 0);
  EXPECT_EQ(dir.readFile("Y.C"), "v4\n");
  EXPECT_EQ(dir.readFile("X.C"), "v3\n");
  EXPECT_EQ(dir.readFile("X.BAK"), "v2\n");
  EXPECT_FALSE(dir.exists("Y.BAK"));
  EXPECT_EQ(file->name, dir.path("Y.C"));
  EXPECT_EQ(namesIn(dir.root()), (std::vector<std::string>{"X.BAK", "X.C", "Y.C"}));
}

TEST_F(EditSaveTest, AFileNamedLikeItsBackupIsSavedWithoutOne) {
  dir.writeFile("old.BAK", "1\n");
  EditFile* file = open("old.BAK");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->replaceText(line(file, 1), "2"), 0);
  // The backup's name works out to "old.BAK", the file itself, so there is no separate place for
  // the earlier version. The save goes ahead without a backup.
  ASSERT_EQ(writeEditFile(*file, dir.path("old.BAK"), dialogs), 0);
  EXPECT_EQ(dir.readFile("old.BAK"), "2\n");
  EXPECT_EQ(namesIn(dir.root()), (std::vector<std::string>{"old.BAK"}));
}

TEST_F(EditSaveTest, SaveKeepsModeAndThroughPromptTakesTheTypedName) {
  dir.writeFile("run.sh", "echo\n");
  ::chmod(dir.path("run.sh").c_str(), 0751);
  EditFile* file = open("run.sh");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->replaceText(line(file, 1), "echo hi"), 0);
  // The prompt offers this name and puts the typed one into it, so it is separate from the file's
  // own name.
  std::string nameBuffer = file->name;
  // Enter alone accepts the name offered. Further down, Escape and an empty name both end the save
  // with 1.
  dialogs.inputs = {"\r"};
  ASSERT_EQ(saveEditFile(*file, nameBuffer, dialogs), 0);
  EXPECT_EQ(dialogs.texts("input: "), (std::vector<std::string>{" Dateiname : "}));
  EXPECT_EQ(statOf(dir.path("run.sh")).st_mode & 07777, 0751u);
  EXPECT_EQ(dir.readFile("run.sh"), "echo hi\n");

  dialogs.inputs = {"\x1b"};
  EXPECT_EQ(saveEditFile(*file, nameBuffer, dialogs), 1);
  dialogs.inputs = {""};
  EXPECT_EQ(saveEditFile(*file, nameBuffer, dialogs), 1);
  dialogs.inputs = {dir.path("other.sh")};
  ASSERT_EQ(saveEditFile(*file, nameBuffer, dialogs), 0);
  EXPECT_EQ(nameBuffer, dir.path("other.sh"));
  EXPECT_EQ(dir.readFile("other.sh"), "echo hi\n");
  // The prompt takes 255 characters, or a longer name whole.
  std::string longName = "/" + std::string(300, 'n');
  dialogs.inputs = {"\x1b"};
  EXPECT_EQ(saveEditFile(*file, longName, dialogs), 1);
  // The limit is 255 or the length of the offered name, whichever is greater: the short names gave
  // 255, the slash with 300 letters gives 301.
  EXPECT_EQ(dialogs.inputLimits.front(), 255);
  EXPECT_EQ(dialogs.inputLimits.back(), 301);
}

// A failing call leaves the old file, the old backup and the edited text as
// they were, and no temporary file behind.
TEST_F(EditSaveTest, FailuresLoseNeitherVersion) {
  // nth counts the calls of one kind from the start of the save, so these numbers depend on the
  // order of its steps. A new open, close or rename in the save shifts them.
  struct Case {
    const char* what;
    FsOp op;
    int nth;
    int err;
    const char* message;
  };
  // The save renames three times: the old backup aside, the file to the backup, the temporary file
  // into place. When the third fails the first two have to be undone, or t.txt would be missing
  // and "older text" lost.
  const Case cases[] = {
      {"first block", FsOp::Write, 1, ENOSPC, " Schreibfehler ! "},
      {"third block", FsOp::Write, 3, ENOSPC, " Schreibfehler ! "},
      {"write EIO", FsOp::Write, 2, EIO, " Schreibfehler ! "},
      {"flush", FsOp::Sync, 1, EIO, " Schreibfehler ! "},
      {"flush full", FsOp::Sync, 1, ENOSPC, " Schreibfehler ! "},
      {"close", FsOp::Close, 2, EIO, " Schreibfehler ! "},  // the first is the probe for write access
      {"mode", FsOp::Chmod, 1, EIO, " Schreibfehler ! "},
      {"old backup aside", FsOp::Rename, 1, EIO, "Backupdatei Fehler "},
      {"backup rename", FsOp::Rename, 2, EIO, "Backupdatei Fehler "},
      {"rename into place", FsOp::Rename, 3, EIO, " Schreibfehler ! "},
      {"temporary file", FsOp::Open, 2, ENOSPC, " Schreibfehler ! "},
  };
  // Lines of the edited text large enough for several blocks of output.
  std::string bigLine(700 * 1024, 'n');
  for (const Case& c : cases) {
    // A directory for each case, so that the list of names shows just what this one save left
    // behind.
    TempDir here;
    here.writeFile("t.txt", "old text\n");
    here.writeFile("t.BAK", "older text\n");
    ::chmod(here.path("t.txt").c_str(), 0640);
    std::string name = here.path("t.txt");
    EditFile* file = nullptr;
    ASSERT_EQ(openEditFile(files, name, dialogs, nullptr, &file), EDIT_OPEN_READ);
    ASSERT_EQ(file->replaceText(file->nth(file->startLine(), 1), bigLine), 0);
    for (int i = 0; i < 4; ++i) ASSERT_NE(file->insertLine(file->lastLine(), bigLine), nullptr);
    file->modified = true;

    FaultInjectingFileSystem fs(posixFileSystem());
    fs.failCall(c.op, c.nth, c.err);
    setFileSystem(&fs);
    int result = writeEditFile(*file, name, dialogs);
    setFileSystem(nullptr);

    EXPECT_EQ(result, 1) << c.what;
    // If the save made fewer calls than nth, the fault would never strike and the case would test
    // nothing.
    EXPECT_EQ(fs.failures(), 1) << c.what;
    EXPECT_EQ(here.readFile("t.txt"), "old text\n") << c.what;
    EXPECT_EQ(here.readFile("t.BAK"), "older text\n") << c.what;
    EXPECT_EQ(namesIn(here.root()), (std::vector<std::string>{"t.BAK", "t.txt"})) << c.what;
    EXPECT_TRUE(file->modified) << c.what;
    // The edited text must still be there in memory, or the second try below would have nothing to
    // save.
    EXPECT_EQ(file->nth(file->startLine(), 1)->length(), static_cast<int32_t>(bigLine.size())) << c.what;
    ASSERT_FALSE(dialogs.log.empty());
    // Compares only the beginning, so a message may go on after the expected words.
    EXPECT_EQ(dialogs.log.back().rfind("message: " + std::string(c.message), 0), 0u)
        << c.what << ": " << dialogs.log.back();
    // The next try, without the fault, saves.
    ASSERT_EQ(writeEditFile(*file, name, dialogs), 0) << c.what;
    EXPECT_EQ(here.readFile("t.BAK"), "old text\n") << c.what;
    // The first line kept its LF and the inserted ones end in LF too, which adds one byte to each
    // of the five.
    EXPECT_EQ(statOf(name).st_size, static_cast<off_t>(5 * (bigLine.size() + 1))) << c.what;
    files.close(file);
  }
}

TEST_F(EditSaveTest, SymbolicAndHardLinksStayLinks) {
  dir.writeFile("real/target.txt", "old\n");
  std::filesystem::create_symlink(dir.path("real/target.txt"), dir.path("link.txt"));
  EditFile* viaLink = open("link.txt");
  ASSERT_NE(viaLink, nullptr);
  ASSERT_EQ(viaLink->replaceText(line(viaLink, 1), "new"), 0);
  // Renaming onto link.txt would replace the link with a plain file, so the text has to reach the
  // target through it. The backup goes beside the link under the link's name, not beside the
  // target.
  ASSERT_EQ(writeEditFile(*viaLink, dir.path("link.txt"), dialogs), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt")));
  EXPECT_EQ(dir.readFile("real/target.txt"), "new\n");
  EXPECT_EQ(dir.readFile("link.BAK"), "old\n");
  // The backup is a copy of the contents; renaming the link would have made link.BAK a link to the
  // new text.
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path("link.BAK")));
  EXPECT_EQ(namesIn(dir.path("real")), (std::vector<std::string>{"target.txt"}));

  dir.writeFile("one.txt", "shared\n");
  ASSERT_EQ(::link(dir.path("one.txt").c_str(), dir.path("two.txt").c_str()), 0);
  // A rename would give two.txt a new inode and leave one.txt with the old text. The same inode
  // and a link count of 2 show that both names still share one file.
  ino_t inode = statOf(dir.path("one.txt")).st_ino;
  EditFile* hard = open("two.txt");
  ASSERT_NE(hard, nullptr);
  ASSERT_EQ(hard->replaceText(line(hard, 1), "both see this"), 0);
  ASSERT_EQ(writeEditFile(*hard, dir.path("two.txt"), dialogs), 0);
  EXPECT_EQ(dir.readFile("one.txt"), "both see this\n");
  EXPECT_EQ(statOf(dir.path("two.txt")).st_ino, inode);
  EXPECT_EQ(statOf(dir.path("two.txt")).st_nlink, 2u);
  EXPECT_EQ(dir.readFile("two.BAK"), "shared\n");
  // A text that got shorter leaves nothing of the old one behind.
  ASSERT_EQ(hard->replaceText(line(hard, 1), "x"), 0);
  // Writing in place must also cut the file: "both see this" with its LF is 14 bytes, "x" with its
  // LF only 2.
  ASSERT_EQ(writeEditFile(*hard, dir.path("two.txt"), dialogs), 0);
  EXPECT_EQ(dir.readFile("one.txt"), "x\n");
}

TEST_F(EditSaveTest, FailuresOnALinkKeepTheTargetAndTheBackup) {
  struct Case {
    const char* what;
    FsOp op;
    int nth;
  };
  // The temporary copy, then the backup copy fail; the target is untouched.
  const Case cases[] = {
      {"temporary copy", FsOp::Write, 1}, {"backup copy", FsOp::Write, 2}, {"backup flush", FsOp::Sync, 2}};
  for (const Case& c : cases) {
    TempDir here;
    here.writeFile("target.txt", "old\n");
    here.writeFile("link.BAK", "older\n");
    std::filesystem::create_symlink(here.path("target.txt"), here.path("link.txt"));
    std::string name = here.path("link.txt");
    EditFile* file = nullptr;
    ASSERT_EQ(openEditFile(files, name, dialogs, nullptr, &file), EDIT_OPEN_READ);
    ASSERT_EQ(file->replaceText(file->nth(file->startLine(), 1), "new"), 0);
    FaultInjectingFileSystem fs(posixFileSystem());
    fs.failCall(c.op, c.nth, ENOSPC);
    setFileSystem(&fs);
    EXPECT_EQ(writeEditFile(*file, name, dialogs), 1) << c.what;
    setFileSystem(nullptr);
    EXPECT_EQ(here.readFile("target.txt"), "old\n") << c.what;
    EXPECT_EQ(here.readFile("link.BAK"), "older\n") << c.what;
    EXPECT_EQ(namesIn(here.root()), (std::vector<std::string>{"link.BAK", "link.txt", "target.txt"}))
        << c.what;
    files.close(file);
  }
}

// The write in place comes last: when it fails, the new text is still in the
// temporary copy and the old one in the backup.
TEST_F(EditSaveTest, AFailedWriteInPlaceKeepsBothVersionsBeside) {
  dir.writeFile("target.txt", "old\n");
  std::filesystem::create_symlink(dir.path("target.txt"), dir.path("link.txt"));
  EditFile* file = open("link.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->replaceText(line(file, 1), "new"), 0);
  file->modified = true;
  FaultInjectingFileSystem fs(posixFileSystem());
  fs.failCall(FsOp::Write, 3, ENOSPC);  // after the temporary copy and the backup copy
  setFileSystem(&fs);
  EXPECT_EQ(writeEditFile(*file, dir.path("link.txt"), dialogs), 1);
  setFileSystem(nullptr);
  EXPECT_EQ(dialogs.log.back(), "message:  Schreibfehler ! ");
  EXPECT_TRUE(file->modified);
  EXPECT_EQ(dir.readFile("link.BAK"), "old\n");
  // The dot sorts before the letters, so the temporary copy comes first, ahead of link.BAK,
  // link.txt and target.txt. What target.txt holds is not checked, because a write that fails
  // midway can leave it cut short.
  std::vector<std::string> names = namesIn(dir.root());
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0].rfind(".link.txt.kx2~", 0), 0u) << names[0];
  EXPECT_EQ(dir.readFile(names[0]), "new\n");
}

TEST_F(EditSaveTest, AFileChangedOnDiskIsOverwrittenOnlyWhenConfirmed) {
  dir.writeFile("c.txt", "mine\n");
  EditFile* file = open("c.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->replaceText(line(file, 1), "edited"), 0);
  dir.writeFile("c.txt", "someone else's\n");
  // The first entry leaves the access time alone, the second sets the time of change. Without it
  // both writes could fall within one tick of the file system's clock and carry the same time.
  struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ::utimensat(AT_FDCWD, dir.path("c.txt").c_str(), later, 0);

  dialogs.answers = {Answer::No};
  EXPECT_EQ(writeEditFile(*file, dir.path("c.txt"), dialogs), 1);
  EXPECT_EQ(dialogs.entries("ask: ").size(), 1u);
  EXPECT_EQ(dir.readFile("c.txt"), "someone else's\n");
  dialogs.answers = {Answer::Yes};
  ASSERT_EQ(writeEditFile(*file, dir.path("c.txt"), dialogs), 0);
  EXPECT_EQ(dir.readFile("c.txt"), "edited\n");
  // The backup is taken from the disk at the moment of saving, so it holds the other version and
  // not the "mine" that was opened.
  EXPECT_EQ(dir.readFile("c.BAK"), "someone else's\n");
  // Saved once, the file is ours again: no question next time.
  ASSERT_EQ(writeEditFile(*file, dir.path("c.txt"), dialogs), 0);
  // The two questions came from the refused and the confirmed save; the third save added none.
  EXPECT_EQ(dialogs.entries("ask: ").size(), 2u);
}

TEST_F(EditSaveTest, WriteBlockWritesTheMarkedLinesOnly) {
  dir.writeFile("src.txt", "1\n2\r\n3\n4\n");
  EditFile* file = open("src.txt");
  ASSERT_NE(file, nullptr);
  file->currentLine = line(file, 2);
  markLine(files, *file, dialogs);
  file->currentLine = line(file, 3);
  markLine(files, *file, dialogs);
  dialogs.inputs = {dir.path("part.txt")};
  // This one asks for the name. The file does not exist yet, so no overwrite question comes up and
  // the scripted input is enough.
  ASSERT_EQ(writeBlock(file->block, dialogs), 0);
  EXPECT_EQ(dir.readFile("part.txt"), "2\r\n3\n");
  EXPECT_FALSE(dir.exists("part.BAK"));

  // An existing file: the overwrite question decides.
  dialogs.answers = {Answer::No};
  dir.writeFile("part.txt", "keep\n");
  EXPECT_EQ(writeBlockTo(file->block, dir.path("part.txt"), dialogs), 1);
  EXPECT_EQ(dir.readFile("part.txt"), "keep\n");
  dialogs.answers = {Answer::Yes};
  ASSERT_EQ(writeBlockTo(file->block, dir.path("part.txt"), dialogs), 0);
  EXPECT_EQ(dir.readFile("part.txt"), "2\r\n3\n");
  // One question for the No and one for the Yes. Unlike saving a file, overwriting with a block
  // makes no backup, so the question is the only protection for the old contents.
  EXPECT_EQ(dialogs.entries("ask: ").size(), 2u);
  EXPECT_FALSE(dir.exists("part.BAK"));
}

// Stands in for the printer command and collects what is sent to it. The text lives outside in
// sink_, because the pipe is handed over to the printing code and the test reads the text after
// that. Each write reports the full length, so no partial writes occur.
class RecordingPipe : public CommandPipe {
 public:
  explicit RecordingPipe(std::string& sink) : sink_(sink) {}
  int64_t write(const void* data, size_t len) override {
    sink_.append(static_cast<const char*>(data), len);
    return static_cast<int64_t>(len);
  }
  int close() override { return 0; }

 private:
  std::string& sink_;
};

TEST_F(EditSaveTest, PrintingSendsLinesWithEndsAndStopsOnRequest) {
  std::string printed;
  std::string command;
  // The opener refers to locals of this test and must be taken out again before they go.
  setCommandPipeOpener([&](const std::string& cmd, int&) {
    command = cmd;
    return std::make_unique<RecordingPipe>(printed);
  });
  dir.writeFile("p.txt", "a\r\nb\nc");
  EditFile* file = open("p.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(printEditFile(*file, dialogs, 0), 0);  // port 0 stands for LPT1
  EXPECT_EQ(command, printerCommand(1));
  // The last line has no end in the file but goes to the printer with an LF; the other lines keep
  // their own ends.
  EXPECT_EQ(printed, "a\r\nb\nc\n");
  EXPECT_EQ(dialogs.texts("notice: "),
            (std::vector<std::string>{" Lese Datei .......   ", " Drucke... \n Abbruch mit ESC "}));

  printed.clear();
  // Counted on from the checks of the first run, so Escape comes at the next one. The first line
  // is out by then, and the answer Yes stops the rest: "a" is printed, "b" and "c" are not.
  dialogs.escapeAtCall = {dialogs.escapeCalls + 1};
  dialogs.answers = {Answer::Yes};
  EXPECT_EQ(printEditFile(*file, dialogs, 3), 1);
  EXPECT_EQ(command, printerCommand(3));
  EXPECT_EQ(printed, "a\r\n");
  EXPECT_EQ(dialogs.texts("ask: "), (std::vector<std::string>{" Wollen Sie abbrechen ? "}));

  printed.clear();
  file->currentLine = line(file, 2);
  // A single mark already makes a block of one line.
  markLine(files, *file, dialogs);
  EXPECT_EQ(printBlock(file->block, dialogs, 1), 0);
  EXPECT_EQ(printed, "b\n");
  setCommandPipeOpener(nullptr);

  // A command that cannot be started is reported by a null pipe with a negative error number;
  // printing then returns 1 and shows the general message for a failed open.
  setCommandPipeOpener([](const std::string&, int& err) {
    err = -ENOENT;
    return std::unique_ptr<CommandPipe>();
  });
  EXPECT_EQ(printEditFile(*file, dialogs, 1), 1);
  EXPECT_EQ(dialogs.log.back(), "message: Datei Öffnungsfehler, Zugriff verweigert");
  setCommandPipeOpener(nullptr);
}

}  // namespace
}  // namespace kx
