// Copying files: copyFiles copies one file or every file that matches a
// mask block by block with a progress window, an overwrite question, a
// free-space test, retries of empty reads and the source's date and time;
// confirmOverwrite is the overwrite question of copy, move and the editor;
// copyEntry is the copy command on the entry under the cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fileops/easea.h"
#include "tui/dialogs.h"

namespace kx {

// Results of copyFiles (also of a tree copy and of moving a file).
inline constexpr int COPY_OK = 0;
inline constexpr int COPY_SOURCE_UNUSABLE =
    1;  // nothing matches, source cannot be opened, overwrite declined
inline constexpr int COPY_TARGET_UNUSABLE = 2;  // the target cannot be created or opened for writing
inline constexpr int COPY_WRITE_ERROR = 3;      // a block was not written completely
inline constexpr int COPY_SAME_FILE = 4;        // source and target are the same file
inline constexpr int COPY_READ_ERROR = 5;       // no data although bytes of the file remained
inline constexpr int COPY_BAD_PATH = 6;         // a path cannot be made full, or the target is empty
inline constexpr int COPY_NO_SPACE = 7;         // not enough free space on the target's file system
inline constexpr int COPY_CANCELLED = 8;        // Esc and Ja during the copy, or no buffers

// Flags of copyFiles.
inline constexpr unsigned COPY_INTO_DIRECTORY = 0x01;  // the target is a directory; names are kept
inline constexpr unsigned COPY_ASK_OVERWRITE = 0x02;   // confirmOverwrite before replacing a target
inline constexpr unsigned COPY_KEEP_WINDOW = 0x04;     // the progress window stays for the caller
inline constexpr unsigned COPY_KEEP_LINKS = 0x08;      // symbolic links are made again as links (tree copies)
inline constexpr unsigned COPY_MOVE_WORDING = 0x40;    // the overwrite question speaks of a move

// The block size of the data loop.
inline constexpr size_t COPY_BLOCK_SIZE = 61440;

// confirmOverwrite modes.
inline constexpr int CONFIRM_IF_EXISTS = 1;  // ask only when the target exists
inline constexpr int CONFIRM_ALWAYS = 2;     // also before copying to a new target

// What one copy command carries from file to file: the user's face, the
// settings, the EA-copy switch and the progress window that callers keep
// open across calls with COPY_KEEP_WINDOW. A command makes one, copies,
// and lets it go; the window closes with it.
class CopyRun {
 public:
  CopyRun(Dialogs& dialogs, DialogPolicy policy) : dialogs_(dialogs), policy_(policy) {}
  CopyRun(const CopyRun&) = delete;
  CopyRun& operator=(const CopyRun&) = delete;

  Dialogs& dialogs() { return dialogs_; }
  const DialogPolicy& policy() const { return policy_; }

  // The EA-copy switch: on at the start of each command, off after the
  // first failure to copy extended attributes, so the rest of the command
  // copies data only.
  bool eaCopy() const { return eaCopy_; }
  void setEaCopy(bool on) { eaCopy_ = on; }

  // The copy progress window: opened on first use, closed by closeWindow
  // or when the run ends.
  ProgressWindow& window();
  bool windowOpen() const { return window_ != nullptr; }
  void closeWindow() { window_.reset(); }

  // The window is redrawn at most every this many milliseconds (0: after
  // every block and file). Esc is looked at after every block regardless.
  int redrawIntervalMs = 50;
  // True when the window is to be drawn now (always with force).
  bool redrawDue(bool force);
  // The data may move inside the kernel (copy_file_range) where the two
  // files allow it; off: always read and write.
  bool kernelCopy = true;
  // File-system classes of the directories met so far (for the names on FAT).
  FsClassCache fsClasses;

  // The free bytes for a file of size bytes in the existing directory dir
  // (dirExists tells whether it exists). Where the last answer for dir is
  // fresh and far above size, it is that answer less what the run has
  // written there since, without asking the file system again.
  uint64_t freeSpace(const std::string& dir, uint64_t size, bool& dirExists) {
    return freeSpace(dir, dir, size, dirExists);
  }
  // The same where the file system is asked through lookUp (another path
  // of the directory dir, such as its descriptor's).
  uint64_t freeSpace(const std::string& dir, const std::string& lookUp, uint64_t size, bool& dirExists);
  // A file of size bytes was written into dir.
  void spent(const std::string& dir, uint64_t size);

 private:
  struct FreeSpaceSeen {
    std::string dir;  // empty: nothing known
    uint64_t bytes = 0;
    uint64_t atMs = 0;
    uint64_t spent = 0;
  };
  FreeSpaceSeen free_;
  Dialogs& dialogs_;
  DialogPolicy policy_;
  bool eaCopy_ = true;
  std::unique_ptr<ProgressWindow> window_;
  uint64_t lastDrawMs_ = 0;
  bool drawn_ = false;
};

// Copies source (a file path, or a path whose last component is a mask
// holding ";", "<", "?" or "*") to target (a directory with
// COPY_INTO_DIRECTORY, else a file path). Stops at the first file that
// fails; the result is one of the COPY_ codes, after its message.
// A file that was written only in part is removed, and an existing target
// is replaced only when the new copy is complete (where there is room for
// both). The copy gets the source's modification time.
[[nodiscard]] int copyFiles(CopyRun& run, const std::string& source, const std::string& target,
                            unsigned flags);

// The overwrite question. target empty: the source plays the target.
// 1 go ahead, 0 do not (Nein or Esc).
[[nodiscard]] int confirmOverwrite(Dialogs& dialogs, const std::string& source, const std::string& target,
                                   int mode, bool moveWording);

// 1 when a file of size bytes does not fit beside the free space of the
// file system that will hold targetPath (the size of an existing target
// counts as free); else 0.
[[nodiscard]] int checkFreeSpace(const std::string& targetPath, uint64_t size);

// True when target (a directory path, need not exist yet) lies inside or
// is the directory sourceDir: by name (names compared without case when
// caseBlind), or because an existing ancestor of target is sourceDir by
// device and inode (a link or bind mount into the source).
bool targetInsideSource(const std::string& sourceDir, const std::string& target, bool caseBlind);

// The copy command on the entry under the cursor. The caller has asked for
// the target directory already (the target path dialog).
struct CopyEntryRequest {
  std::string panelDir;  // the panel's directory, full path
  std::string name;      // the cursor entry's name (".." allowed)
  bool isDirectory = false;
  bool withSubdirectories = false;  // the menu's copy of the panel's directory with its subdirectories
  std::string target;               // the chosen target directory, full path
  // Called for a single file once "Neuer Name :" was answered, before the
  // copy: an archive member is extracted here and dir and name then name
  // the extracted file. False: nothing is copied (it said why).
  std::function<bool(std::string& dir, std::string& name)> fetchFile;
};

// The tree copy of the walker: copies every file matching sourcePattern
// (directory + "/" + mask, or the mask alone for the current directory;
// relative to the current directory, which is the panel's) with its
// subdirectories into target (ends in "/"). A COPY_ result.
using TreeCopier =
    std::function<int(CopyRun& run, const std::string& sourcePattern, const std::string& target)>;

struct CopyEntryResult {
  int result = COPY_OK;  // COPY_ code of the copy; COPY_OK also when nothing was asked for
  bool copied = false;   // a copy was started (the panels showing the target are read again)
  std::string target;    // where the copy went (a directory, or the file path of a single file)
};

// Asks "Maske :" and the subdirectory question for a directory (or for the
// panel's directory with withSubdirectories), "Neuer Name :" for a file;
// refuses cyclic tree copies and copies. An empty copyTree (no walker
// plugged in) makes the answer Ja copy nothing.
CopyEntryResult copyEntry(CopyRun& run, const CopyEntryRequest& request, const TreeCopier& copyTree);

}  // namespace kx
