#include "zipinfo/archive_kinds.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

bool endsWithNoCase(const std::string& name, const char* ending) {
  const std::string e = ending;
  if (name.size() < e.size()) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    if (asciiLower(name[name.size() - e.size() + i]) != e[i]) return false;
  }
  return true;
}

// The packed DOS date and time of a time stamp, years kept to 1980-2107.
void packTime(time_t when, uint32_t& date, uint32_t& time) {
  struct tm t {};
  localtime_r(&when, &t);
  int year = t.tm_year + 1900;
  if (year < 1980) year = 1980;
  if (year > 2107) year = 2107;
  date = static_cast<uint32_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

class Reader {
 public:
  Reader() : a_(archive_read_new()) {
    archive_read_support_filter_all(a_);
    archive_read_support_format_tar(a_);
    archive_read_support_format_gnutar(a_);
    archive_read_support_format_7zip(a_);
  }
  ~Reader() { archive_read_free(a_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  archive* get() const { return a_; }

 private:
  archive* a_;
};

}  // namespace

int archiveKindOfName(const std::string& name) {
  struct Ending {
    const char* text;
    int kind;
  };
  static const Ending endings[] = {
      {".zip", ARCHIVE_ZIP},       {".lha", ARCHIVE_LHA},       {".zoo", ARCHIVE_ZOO},
      {".arj", ARCHIVE_ARJ},       {".tar.gz", ARCHIVE_TAR_GZ}, {".tgz", ARCHIVE_TAR_GZ},
      {".tar.xz", ARCHIVE_TAR_XZ}, {".txz", ARCHIVE_TAR_XZ},    {".tar.zst", ARCHIVE_TAR_ZST},
      {".tzst", ARCHIVE_TAR_ZST},  {".tar", ARCHIVE_TAR},       {".7z", ARCHIVE_7Z},
  };
  for (const Ending& e : endings)
    if (endsWithNoCase(name, e.text)) return e.kind;
  return ARCHIVE_NONE;
}

int archiveTypeOf(const std::string& name, Dialogs& dialogs) {
  int kind = archiveKindOfName(name);
  if (kind == ARCHIVE_NONE) dialogs.message("Archive type unknown ");
  return kind;
}

bool listedByLibrary(int kind) {
  return kind >= ARCHIVE_TAR && kind <= ARCHIVE_7Z;
}

int listLibraryArchive(const std::string& path, Dialogs& dialogs, const ArchiveMemberSink& sink) {
  Reader reader;
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    dialogs.message("error:  can't open archive [ " + path + " ]\n");
    return ZIP_NOT_FOUND;
  }
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw || !*raw) continue;
    ArchiveMember m;
    m.name = raw;
    while (m.name.size() > 2 && m.name.compare(0, 2, "./") == 0) m.name.erase(0, 2);
    bool folder = archive_entry_filetype(entry) == AE_IFDIR;
    while (!m.name.empty() && m.name.back() == '/') {
      m.name.pop_back();
      folder = true;
    }
    if (m.name.empty() || m.name == ".") continue;
    if (m.name.size() > ZIP_MAX_NAME) m.name.resize(ZIP_MAX_NAME);
    m.attributes = folder ? 0x10 : 0;
    m.size =
        archive_entry_size_is_set(entry) && !folder ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    packTime(archive_entry_mtime(entry), m.date, m.time);
    sink(m);
  }
  if (rc != ARCHIVE_EOF) return ZIP_HEADER_BAD;
  return ZIP_LISTED;
}

}  // namespace kx
