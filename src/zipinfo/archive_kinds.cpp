/*
 * Tells archive kinds by file name and lists tar and 7z archives through libarchive, which is
 * loaded at run time. A listing first fetches the shared table of library functions, then opens
 * the file with a Reader that owns the library's handle, and walks the headers one by one. Each
 * entry with a usable name is tidied into an ArchiveMember and passed to the sink at once, so
 * members seen before an error have already been delivered.
 */
#include "zipinfo/archive_kinds.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

#include "platform/shared_library.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

// Only the name is lowered, so the ending must be given in lower case. The length test keeps the
// index below from wrapping on short names.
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
  // Only the year is clamped, as it has seven bits counted from 1980; month and day stay. A local
  // date in 1970 keeps its day but shows 1980.
  if (year < 1980) year = 1980;
  if (year > 2107) year = 2107;
  // For example, 15 March 2024 packs as 44 << 9 | 3 << 5 | 15 = 22639. Seconds are stored halved,
  // so 31 becomes 15.
  date = static_cast<uint32_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

// The archive library and the compression libraries it pulls in are
// loaded when the first archive of its kinds is listed, not at start.
struct ArchiveLibrary {
// This one list declares the pointers and binds them, so a new library function needs just one
// more entry. It then becomes required: if its symbol is absent, usable stays false.
#define KX_ARCHIVE_FUNCTIONS(X)         \
  X(archive_read_new)                   \
  X(archive_read_support_filter_all)    \
  X(archive_read_support_format_tar)    \
  X(archive_read_support_format_gnutar) \
  X(archive_read_support_format_7zip)   \
  X(archive_read_free)                  \
  X(archive_read_open_filename)         \
  X(archive_read_next_header)           \
  X(archive_entry_pathname)             \
  X(archive_entry_filetype)             \
  X(archive_entry_size_is_set)          \
  X(archive_entry_size)                 \
  X(archive_entry_mtime)
#define KX_ARCHIVE_POINTER(f) decltype(&::f) f = nullptr;
  KX_ARCHIVE_FUNCTIONS(KX_ARCHIVE_POINTER)
#undef KX_ARCHIVE_POINTER

  ArchiveLibrary() : library_(names()) {
    bool all = library_.loaded();
// bind() stands left of && so that it runs for every function even after one has failed.
#define KX_ARCHIVE_BIND(f) all = bind(f, #f) && all;
    KX_ARCHIVE_FUNCTIONS(KX_ARCHIVE_BIND)
#undef KX_ARCHIVE_BIND
    usable = all;
  }
  bool usable = false;

 private:
  static const char* const* names() {
    static const char* const list[] = {KX_LIBARCHIVE_SONAME, "libarchive.so", nullptr};
    return list;
  }
  template <typename F>
  bool bind(F& f, const char* name) {
    f = reinterpret_cast<F>(library_.symbol(name));
    return f != nullptr;
  }
  SharedLibrary library_;
};

// Loaded once, on first use, for the rest of the run.
const ArchiveLibrary& archiveLibrary() {
  // A failed load is kept too, so it is not tried again during the run.
  static const ArchiveLibrary library;
  return library;
}

// Owns the handle and frees it on every way out of the listing; a copy would free it twice. The
// handle may be null, which the caller must check. All compression filters are enabled, so the
// library detects the compression from the data, not from the file name.
class Reader {
 public:
  explicit Reader(const ArchiveLibrary& lib) : lib_(lib), a_(lib.archive_read_new()) {
    if (!a_) return;
    lib_.archive_read_support_filter_all(a_);
    lib_.archive_read_support_format_tar(a_);
    lib_.archive_read_support_format_gnutar(a_);
    lib_.archive_read_support_format_7zip(a_);
  }
  ~Reader() {
    if (a_) lib_.archive_read_free(a_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  archive* get() const { return a_; }

 private:
  const ArchiveLibrary& lib_;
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
  // The first match wins. "a.tar.gz" does not match ".tar", which must stand at the very end, and
  // a plain "a.gz" has no kind.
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
  // Relies on the library's kinds being numbered without a gap, 5 to 9.
  return kind >= ARCHIVE_TAR && kind <= ARCHIVE_7Z;
}

int listLibraryArchive(const std::string& path, Dialogs& dialogs, const ArchiveMemberSink& sink) {
  const ArchiveLibrary& lib = archiveLibrary();
  if (!lib.usable) {
    dialogs.message("error:  can't open archive [ " + path + " ]\n");
    return ZIP_NOT_FOUND;
  }
  Reader reader(lib);
  if (!reader.get() || lib.archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    dialogs.message("error:  can't open archive [ " + path + " ]\n");
    return ZIP_NOT_FOUND;
  }
  archive_entry* entry = nullptr;
  int rc;
  // A warning still comes with a usable entry, so the walk goes on; any other result ends it.
  while ((rc = lib.archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
    const char* raw = lib.archive_entry_pathname(entry);
    if (!raw || !*raw) continue;
    ArchiveMember m;
    m.name = raw;
    while (m.name.size() > 2 && m.name.compare(0, 2, "./") == 0) m.name.erase(0, 2);
    bool folder = lib.archive_entry_filetype(entry) == AE_IFDIR;
    // A trailing slash marks a folder whatever the entry's type says. "./docs/" ends as the folder
    // "docs", while "./" becomes "." and is skipped below.
    while (!m.name.empty() && m.name.back() == '/') {
      m.name.pop_back();
      folder = true;
    }
    if (m.name.empty() || m.name == ".") continue;
    if (m.name.size() > ZIP_MAX_NAME) m.name.resize(ZIP_MAX_NAME);
    m.attributes = folder ? 0x10 : 0;
    m.size = lib.archive_entry_size_is_set(entry) && !folder
                 ? static_cast<uint64_t>(lib.archive_entry_size(entry))
                 : 0;
    packTime(lib.archive_entry_mtime(entry), m.date, m.time);
    sink(m);
  }
  // Only the end-of-archive code counts as success. A file that opens but holds no format the
  // reader knows fails at its first header and ends here.
  if (rc != ARCHIVE_EOF) return ZIP_HEADER_BAD;
  return ZIP_LISTED;
}

}  // namespace kx
