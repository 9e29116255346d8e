// The selection engine: the progress line, per-entry questions, the
// delete over the selection by user level, compare marks, commands per
// file, directories that an operation passes over, and Esc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/w_setup.h"
#include "fileops/w_selexe.h"
#include "platform/fs.h"
#include "platform/posix/drives.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/panel_builder.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"

namespace kx {
namespace {

DialogPolicy level(int userLevel) {
  DialogPolicy p;
  p.userLevel = userLevel;
  return p;
}

class SelectionRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cwd.ok()); }

  // Runs operation over the panel with the target tgt.
  int runOn(BuiltPanel& b, int operation, int userLevel = LEVEL_ADVANCED) {
    CopyRun copy(dialogs, level(userLevel));
    SelectionRun run(copy, b.panel, target);
    run.services = services;
    run.services.askTarget = [](std::string& t) { return !t.empty(); };
    return applyToSelection(run, operation);
  }

  TempDir dir;
  CurrentDirectory cwd{dir.root()};
  RecordingDialogs dialogs;
  SelectionServices services;
  std::string target;
};

TEST_F(SelectionRunTest, NothingSelected) {
  dir.writeFile("a", "1");
  BuiltPanel b(dir.root());
  b.add("a", false);
  EXPECT_EQ(runOn(b, SEL_DELETE), 1);
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"message:  Keine Dateien selektiert ! "});
  EXPECT_TRUE(dir.exists("a"));
}

// Copy with per-entry confirmation, Nein for the second of three: the
// first and third are copied, the counter runs 1/3, 2/3, 3/3.
TEST_F(SelectionRunTest, PerEntryNeinPassesOneEntryOver) {
  for (const char* n : {"f1", "f2", "f3"}) dir.writeFile(n, n);
  dir.makeDir("t");
  target = dir.path("t");
  BuiltPanel b(dir.root());
  for (const char* n : {"f1", "f2", "f3"}) b.add(n, true);
  dialogs.answers = {Answer::Yes, Answer::Yes, Answer::No, Answer::Yes};
  EXPECT_EQ(runOn(b, SEL_COPY), 0);
  EXPECT_EQ(dialogs.entries("ask: ")[0], "ask:  Mit Einzelbestätigung ? ");
  EXPECT_TRUE(dir.exists("t/f1"));
  EXPECT_FALSE(dir.exists("t/f2"));
  EXPECT_TRUE(dir.exists("t/f3"));
  // The engine's progress lines (the copy shows lines of its own too).
  std::vector<std::string> lines;
  for (const std::string& l : dialogs.entries("line 1: "))
    if (l.find(" : Kopiere ") != std::string::npos) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].find("line 1: 1/3 : Kopiere f1 "), 0u) << lines[0];
  EXPECT_EQ(lines[1].find("line 1: 2/3 : Kopiere f2 "), 0u);
  EXPECT_EQ(lines[2].find("line 1: 3/3 : Kopiere f3 "), 0u);
  EXPECT_EQ(dialogs.openProgressWindows, 0);
}

// A full diskette while the second file is copied: the new-disk question,
// and Ja copies the same file again (the counter shows 2/3 once more).
TEST_F(SelectionRunTest, FullDisketteAsksForANewDisk) {
  for (const char* n : {"f1", "f2", "f3"}) dir.writeFile(n, n);
  TempDir floppy;
  setDriveTable({{'A', floppy.root(), "vfat", ""}, {'C', "/", "ext4", ""}});
  target = floppy.root();
  BuiltPanel b(dir.root());
  for (const char* n : {"f1", "f2", "f3"}) b.add(n, true);
  // Both ways of writing the second file fail (the kernel's copy, then the
  // plain write it falls back to).
  FaultInjectingFileSystem fs(posixFileSystem());
  fs.failCall(FsOp::Write, 2, ENOSPC);
  fs.failCall(FsOp::Write, 3, ENOSPC);
  setFileSystem(&fs);
  dialogs.answers = {Answer::No, Answer::Yes};
  int rc = runOn(b, SEL_COPY);
  setFileSystem(nullptr);
  reloadDriveTable();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(dialogs.entries("ask: Wollen Sie eine neue Disk in Laufwerk A: einlegen ? ").size(), 1u);
  for (const char* n : {"f1", "f2", "f3"}) EXPECT_EQ(floppy.readFile(n), n);
  std::vector<std::string> counters;
  for (const std::string& l : dialogs.entries("line 1: "))
    if (l.find(" : Kopiere ") != std::string::npos) counters.push_back(l.substr(8, 3));
  EXPECT_EQ(counters, (std::vector<std::string>{"1/3", "2/3", "2/3", "3/3"}));
}

TEST_F(SelectionRunTest, MoveTakesTheMovedEntriesOffTheList) {
  for (const char* n : {"f1", "f2", "f3"}) dir.writeFile(n, "xx");
  dir.makeDir("t");
  target = dir.path("t");
  BuiltPanel b(dir.root());
  b.add("f1", true);
  b.add("f2", false);
  b.add("f3", true);
  dialogs.answers = {Answer::No};
  EXPECT_EQ(runOn(b, SEL_MOVE), 0);
  EXPECT_EQ(b.names(), std::vector<std::string>{"f2"});
  EXPECT_EQ(b.panel.selectedCount, 0);
  EXPECT_EQ(b.panel.entryCount, 1);
  EXPECT_EQ(b.panel.totalSize, 2);
  EXPECT_TRUE(dir.exists("t/f1") && dir.exists("t/f3") && dir.exists("f2"));
}

// A read-only file is kept at the beginner level and deleted above it;
// ".." stays, a directory goes with its tree and leaves the list.
TEST_F(SelectionRunTest, DeleteByUserLevel) {
  struct Case {
    int userLevel;
    bool readOnlyDeleted;
  };
  for (Case c : {Case{LEVEL_BEGINNER, false}, Case{LEVEL_ADVANCED, true}, Case{LEVEL_PROFESSIONAL, true}}) {
    SCOPED_TRACE(c.userLevel);
    TempDir p;
    p.writeFile("ro", "r");
    ::chmod(p.path("ro").c_str(), 0444);
    p.writeFile("plain", "pp");
    p.writeFile("tree/a/b", "b");
    CurrentDirectory in(p.root());
    BuiltPanel b(p.root());
    b.add("..", true);
    b.add("ro", true);
    b.add("plain", true);
    b.add("tree", true);
    RecordingDialogs d;
    d.answers = {Answer::No};
    CopyRun copy(d, level(c.userLevel));
    SelectionRun run(copy, b.panel, target);
    EXPECT_EQ(applyToSelection(run, SEL_DELETE), 0);
    EXPECT_EQ(p.exists("ro"), !c.readOnlyDeleted);
    EXPECT_FALSE(p.exists("plain"));
    EXPECT_FALSE(p.exists("tree"));
    std::vector<std::string> want = {".."};
    if (!c.readOnlyDeleted) want.push_back("ro");
    EXPECT_EQ(b.names(), want);
    EXPECT_EQ(b.panel.selectedCount, c.readOnlyDeleted ? 1 : 2);  // what stays keeps its mark
    std::vector<std::string> messages = d.entries("message: ");
    EXPECT_EQ(messages, c.readOnlyDeleted
                            ? std::vector<std::string>{}
                            : std::vector<std::string>{"message: \nFehler : Datei ro nicht gelöscht !"});
  }
}

// In an archive panel a member leaves the list only when the archiver
// took it out; without an archiver nothing is pretended.
TEST_F(SelectionRunTest, ArchiveMembersGoThroughTheArchiver) {
  struct Case {
    bool archiver;
    bool removed;
    std::vector<std::string> left;
  };
  const Case cases[] = {{true, true, {}}, {true, false, {"m1"}}, {false, false, {"m1"}}};
  for (const Case& c : cases) {
    BuiltPanel b(dir.root());
    b.panel.archiveKind = 1;
    b.add("m1", true);
    std::vector<std::string> asked;
    services.deleteMember = nullptr;
    if (c.archiver)
      services.deleteMember = [&](const std::string& name) {
        asked.push_back(name);
        return c.removed;
      };
    dialogs.answers = {Answer::No};
    EXPECT_EQ(runOn(b, SEL_DELETE), 0);
    EXPECT_EQ(b.names(), c.left);
    EXPECT_EQ(asked, c.archiver ? std::vector<std::string>{"m1"} : std::vector<std::string>{});
  }
}

TEST_F(SelectionRunTest, PerEntryNeinStopsTheDelete) {
  for (const char* n : {"f1", "f2", "f3"}) dir.writeFile(n, n);
  BuiltPanel b(dir.root());
  for (const char* n : {"f1", "f2", "f3"}) b.add(n, true);
  dialogs.answers = {Answer::Yes, Answer::Yes, Answer::No};
  EXPECT_EQ(runOn(b, SEL_DELETE), 0);
  EXPECT_FALSE(dir.exists("f1"));
  EXPECT_TRUE(dir.exists("f2"));
  EXPECT_TRUE(dir.exists("f3"));
  EXPECT_EQ(dialogs.entries("ask:  Bearbeitung fortsetzen ? ").size(), 2u);
  EXPECT_EQ(b.names(), (std::vector<std::string>{"f2", "f3"}));
}

// Compare against a target directory: older entries get 0x01, entries
// without counterpart 0x04, identical ones lose their mark; the counters
// follow the marks.
TEST_F(SelectionRunTest, CompareMarks) {
  dir.writeFile("older", "same size");
  dir.writeFile("same", "identical");
  dir.writeFile("alone", "x");
  dir.writeFile("t/older", "same size");
  dir.writeFile("t/same", "identical");
  auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(dir.path("older"), past);
  std::filesystem::last_write_time(dir.path("t/same"), std::filesystem::last_write_time(dir.path("same")));
  target = dir.path("t");
  BuiltPanel b(dir.root());
  FileNode* older = b.add("older", true);
  FileNode* same = b.add("same", true);
  FileNode* alone = b.add("alone", true);
  dialogs.answers = {Answer::No};
  EXPECT_EQ(runOn(b, SEL_COMPARE), 0);
  EXPECT_EQ(older->marks, MARK_SELECTED | MARK_OLDER);
  EXPECT_EQ(same->marks, 0u);
  EXPECT_EQ(alone->marks, MARK_SELECTED | MARK_NO_COUNTERPART);
  EXPECT_EQ(b.panel.selectedCount, 2);
  EXPECT_EQ(b.panel.selectedSize, older->entry->size + alone->entry->size);
}

TEST_F(SelectionRunTest, CommandRunsOncePerFileAndDirectoriesArePassedOver) {
  for (const char* n : {"a", "b", "c"}) dir.writeFile(n, "");
  dir.makeDir("d");
  BuiltPanel b(dir.root());
  for (const char* n : {"a", "d", "b", "c"}) b.add(n, true);
  std::vector<std::string> ran;
  services.askCommand = [](std::string& c) {
    c = "echo %s";
    return true;
  };
  services.substitute = [](const std::string& command, const std::string& path, std::string& out) {
    out = command.substr(0, command.find("%s")) + path;
    return true;
  };
  services.runCommandLine = [&](const std::string& command, const std::string& path) {
    ran.push_back(command + " | " + path);
  };
  std::vector<bool> window;
  services.outputWindow = [&](bool open) { window.push_back(open); };
  dialogs.answers = {Answer::No};
  EXPECT_EQ(runOn(b, SEL_COMMAND), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"echo %s | a", "echo %s | b", "echo %s | c"}));
  std::vector<std::string> lines = dialogs.entries("line 1: ");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "line 1: 2/4 : echo %sd");  // counted, not run
  EXPECT_EQ(dialogs.log.back(), "message: Beliebige Taste betätigen !");
  EXPECT_EQ(window, (std::vector<bool>{true, false}));
}

// The command lines of the program operations: the program, a blank and
// the quoted name; file differences add the target's file and, unless the
// result goes to "CON", ">>" and the result file.
TEST_F(SelectionRunTest, ProgramCommandLines) {
  dir.writeFile("my file", "");
  struct Case {
    int operation;
    std::string resultFile;  // file differences: the answer to "Ergebnis nach Datei :"
    std::string want;
  };
  const Case cases[] = {
      {SEL_VIEW_PROGRAM, "", "captured: less 'my file'"},
      {SEL_EDIT_PROGRAM, "", "console kept: vi 'my file'"},
      {SEL_WORD_PROCESSOR, "", "console: word 'my file'"},
      {SEL_DIFFERENCES, "con", "console kept: diff 'my file' '/t/my file'"},
      {SEL_DIFFERENCES, "out.txt", "console kept: diff 'my file' '/t/my file' >>'out.txt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    BuiltPanel b(dir.root());
    b.add("my file", true);
    std::vector<std::string> ran;
    services.viewerProgram = "less";
    services.editorProgram = "vi";
    services.wordProcessorProgram = "word";
    services.differencesProgram = "diff";
    services.programExists = [](const std::string& program) { return !program.empty(); };
    services.runCaptured = [&](const std::string& line) { ran.push_back("captured: " + line); };
    services.runOnConsole = [&](const std::string& line, bool keep) {
      ran.push_back((keep ? "console kept: " : "console: ") + line);
    };
    target = "/t";
    dialogs.inputs = {c.resultFile};
    dialogs.answers = {Answer::No};
    EXPECT_EQ(runOn(b, c.operation), 0);
    EXPECT_EQ(ran, std::vector<std::string>{c.want});
  }
}

TEST_F(SelectionRunTest, MissingProgramCancelsTheRun) {
  dir.writeFile("a", "");
  BuiltPanel b(dir.root());
  b.add("a", true);
  services.viewerProgram = "noviewer -x";
  services.programExists = [](const std::string&) { return false; };
  EXPECT_EQ(runOn(b, SEL_VIEW_PROGRAM), 1);
  EXPECT_EQ(dialogs.log,
            std::vector<std::string>{
                "message: Kommando 'noviewer -x' nicht ausführbar,\nBitte überprüfen Sie den Aufruf !"});
}

// Esc during the walk asks " Wollen Sie abbrechen ? ": Nein goes on, Ja stops.
TEST_F(SelectionRunTest, EscAsksWhetherToStop) {
  struct Case {
    Answer answer;
    std::vector<std::string> left;
  };
  const Case cases[] = {{Answer::No, {}}, {Answer::Yes, {"f2", "f3"}}};
  for (const Case& c : cases) {
    for (const char* n : {"f1", "f2", "f3"}) dir.writeFile(n, n);
    BuiltPanel b(dir.root());
    for (const char* n : {"f1", "f2", "f3"}) b.add(n, true);
    RecordingDialogs d;
    d.answers = {Answer::No, c.answer};
    d.escapeAtCall = {1};
    CopyRun copy(d, level(LEVEL_ADVANCED));
    SelectionRun run(copy, b.panel, target);
    EXPECT_EQ(applyToSelection(run, SEL_DELETE), 0);
    EXPECT_EQ(b.names(), c.left);
    EXPECT_EQ(d.entries("ask:  Wollen Sie abbrechen ? ").size(), 1u);
  }
}

}  // namespace
}  // namespace kx
