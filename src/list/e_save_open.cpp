// Opening a file in the editor: the whole file is read into one image and
// the lines point into it, so a large file costs little more than its size;
// each line keeps the line end it had.
#include <cerrno>
#include <cstring>
#include <memory>

#include "fileops/w_fsel.h"
#include "list/e_kett.h"
#include "list/e_save.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "tui/dialogs.h"
#include "tui/w_main.h"

namespace kx {

namespace {

void cannotOpen(Dialogs& dialogs, const std::string& path) {
  dialogs.message("Datei " + nameInDialog(path) + " kann nicht geöffnet werden");
}

// Splits the image into lines; false when memory ran out.
bool buildLines(EditFile& file, const char* image, size_t size) {
  const char* p = image;
  const char* end = image + size;
  size_t crlf = 0;
  size_t lf = 0;
  while (p < end) {
    const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!feed) {
      if (!file.appendImageLine(p, static_cast<int32_t>(end - p), LineEnd::None)) return false;
      break;
    }
    size_t length = static_cast<size_t>(feed - p);
    LineEnd lineEnd = LineEnd::Lf;
    if (length > 0 && feed[-1] == '\r') {
      --length;
      lineEnd = LineEnd::CrLf;
      ++crlf;
    } else {
      ++lf;
    }
    if (!file.appendImageLine(p, static_cast<int32_t>(length), lineEnd)) return false;
    p = feed + 1;
  }
  file.usualEnd = crlf > lf ? LineEnd::CrLf : LineEnd::Lf;
  return true;
}

// True when the file can be opened for writing (it is not changed).
bool writable(const std::string& path) {
  UniqueFd fd(fileSystem().openAt(AT_CWD, path, OPEN_WRITE | OPEN_NO_WAIT));
  return fd.valid();
}

}  // namespace

EditFileChooser screenFileChooser() {
  return [] { return selectFile(0, "*.*", 0); };
}

int readEditText(EditFile& file, const std::string& path, Dialogs& dialogs) {
  FileStat st;
  int statResult = fileSystem().statAt(AT_CWD, path, st, true);
  if (statResult == -ENOENT || statResult == -ENOTDIR) return 1;
  // Only plain files are read: a FIFO or a device could block or never end.
  if (statResult != 0 || !st.isRegular()) {
    cannotOpen(dialogs, path);
    return -1;
  }
  UniqueFd fd(fileSystem().openAt(AT_CWD, path, OPEN_READ | OPEN_NO_WAIT));
  if (!fd.valid() || fileSystem().fstat(fd.get(), st) != 0) {
    cannotOpen(dialogs, path);
    return -1;
  }
  // One byte more than the file: a line feed past its end, where the text
  // of a last line without one is seen to end.
  auto* image = static_cast<char*>(KX_ALLOC(static_cast<size_t>(st.size) + 1));
  if (!image) return -1;
  size_t got = 0;
  {
    std::unique_ptr<ProgressWindow> notice = dialogs.openNotice(" Lese Datei .......   ");
    got = readFully(fd.get(), image, static_cast<size_t>(st.size));
  }
  image[got] = '\n';
  file.adoptImage(image, got);
  // A file read only in part must not be opened: saving it would cut it.
  if (got != static_cast<size_t>(st.size)) {
    cannotOpen(dialogs, path);
    return -1;
  }
  file.stamp.known = true;
  file.stamp.modifiedNs = st.mtimeSec * 1000000000 + st.mtimeNsec;
  file.stamp.size = static_cast<int64_t>(st.size);
  file.stamp.device = st.device;
  file.stamp.inode = st.inode;
  file.binary = std::memchr(image, '\0', got) != nullptr;
  if (!buildLines(file, image, got)) {
    file.freeLines();
    return -1;
  }
  return 0;
}

int openEditFile(EditFileList& files, std::string& name, Dialogs& dialogs, const EditFileChooser& choose,
                 EditFile** opened) {
  *opened = nullptr;
  if (name.empty() || name[0] == '\x01') {
    std::optional<std::string> chosen = choose ? choose() : std::nullopt;
    if (!chosen || chosen->empty()) return EDIT_OPEN_FAILED;
    name = *chosen;
  }
  auto made = std::make_unique<EditFile>();
  if (!made->valid()) return EDIT_OPEN_FAILED;
  EditFile* file = files.append(std::move(made));
  file->name = fullPath(name);

  int read = readEditText(*file, file->name, dialogs);
  if (read < 0) {
    files.close(file);
    return EDIT_OPEN_FAILED;
  }
  bool existing = read == 0;
  if (existing && (file->binary || !writable(file->name))) {
    file->readOnly = true;
    dialogs.message(" Datei '" + nameInDialog(file->name) + "' ist schreibgeschützt ! ");
  }
  if (file->lineCount() == 0) {
    // There is always a line 1. An empty file saved unchanged stays empty;
    // a new one gets its line end.
    EditLine* line = file->insertLine(file->startLine(), {});
    if (!line) {
      files.close(file);
      return EDIT_OPEN_FAILED;
    }
    if (existing) line->end = LineEnd::None;
  }
  file->currentLine = file->startLine()->next();
  file->lineNumber = 1;
  file->row = 2;  // the start line fills the first row
  *opened = file;
  return existing ? EDIT_OPEN_READ : EDIT_OPEN_NEW;
}

}  // namespace kx
