// Extended attributes as "user." attributes of the file.
#include "fileops/easea.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs.h"
#include "platform/paths.h"
#include "tui/string.h"

namespace kx {

namespace {

// Copies a file's extended attributes to another file and adapts names between FAT and other file
// systems. A copy reads the source's accepted values into memory through EaSource, then sets them
// one by one on the target, with failed calls turned into EA codes and message texts. Name fitting
// first finds the class of both parent directories, through FsClassCache when the caller has one,
// and then shortens the name or fetches the stored long one. Values share one layout: a two-byte
// type, for length-prefixed types a two-byte length, both low byte first, then the data.
constexpr const char* kPrefix = "user.";
// The stored attribute bits live beside the EAs but are not one: a copy
// keeps the attributes its creation gave it.
constexpr const char* kStoredAttributes = "user.DOSATTRIB";
// The dot belongs to the EA's own name, so with kPrefix in front the attribute is
// "user..LONGNAME", with two dots.
constexpr const char* kLongName = ".LONGNAME";
constexpr uint16_t kLengthPrefixedText = 0xFFFD;

// eaTypeOf falls back to the last row, so new types go above it. The class in the third column
// decides whether eaValueAccepted lets a value through.
constexpr EaType kTypes[] = {
    {0xFFFD, "Length preceeded ascii", EA_LENGTH_PREFIXED},
    {0xFFFE, "Length preceeded hex binary", EA_LENGTH_PREFIXED},
    {0xFFFC, "Asciiz", EA_ZERO_TERMINATED},
    {0xFFFA, "Metafile", EA_LENGTH_PREFIXED},
    {0xFFEF, "Asciiz file name of associated data", EA_ZERO_TERMINATED},
    {0xFFEE, "Asciiz EA of associated data", EA_ZERO_TERMINATED},
    {0xFFDF, "Multi value multi type field", EA_MULTI_VALUED},
    {0xFFDD, "ASN.1 field", EA_ZERO_TERMINATED},
    {0xFFFB, "Length preceeded bitmap", EA_LENGTH_PREFIXED},
    {0xFFF9, "Length preceeded icon", EA_LENGTH_PREFIXED},
    {0xFFDE, "Multi value single type field", EA_MULTI_VALUED},
    {0, "Non conventional format", EA_ZERO_TERMINATED},
};

// Low byte first: the bytes FD FF give 0xFFFD. Reads v[at + 1] unchecked, so callers test the size
// beforehand.
uint16_t word(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}

// The file-system class of the mount that holds path (or, for a path
// that does not exist yet, its nearest existing ancestor).
int fsClassOf(const std::string& path) {
  // Climbs until a lookup succeeds, so a target still to be created gets the class of the
  // directory it will stand in. "/" and "." end the climb; without that test a failing lookup
  // there would loop on.
  std::string probe = path;
  for (;;) {
    std::string type;
    if (fileSystem().fsTypeName(probe, type) == 0) return fsClassOfType(type);
    if (probe == "/" || probe == ".") return FS_UNKNOWN;
    probe = parentPath(probe);
  }
}

}  // namespace

const EaType& eaTypeOf(uint16_t code) {
  for (const EaType& t : kTypes)
    if (t.code == code) return t;
  return kTypes[sizeof(kTypes) / sizeof(kTypes[0]) - 1];
}

// Zero-terminated types, and with them every code missing from the table, are refused. For a
// length-prefixed value the stored length must cover exactly the rest: FD FF 03 00 and three bytes
// of text give 3 + 4 = 7, the value's size.
bool eaValueAccepted(const std::vector<uint8_t>& value) {
  if (value.size() < 2) return false;
  const EaType& type = eaTypeOf(word(value, 0));
  if (type.eaClass == EA_MULTI_VALUED) return true;
  if (type.eaClass != EA_LENGTH_PREFIXED || value.size() < 4) return false;
  return static_cast<size_t>(word(value, 2)) + 4 == value.size();
}

namespace {

// Reads the attributes of a file through its descriptor where there is
// one and the file system can, else by its path.
class EaSource {
 public:
  EaSource(int fd, const std::string& path) : fd_(fd), path_(path) {}
  int list(std::vector<std::string>& names) {
    if (fd_ >= 0) {
      int rc = fileSystem().listXattrFd(fd_, names);
      // -ENOSYS means that the descriptor cannot be used for this. Dropping fd_ sends this call
      // and the later ones to the path; any other result, errors included, stands.
      if (rc != -ENOSYS) return rc;
      fd_ = -1;
    }
    return fileSystem().listXattr(path_, names);
  }
  int64_t get(const std::string& name, std::vector<uint8_t>& value) {
    if (fd_ >= 0) {
      int64_t rc = fileSystem().getXattrFd(fd_, name, value);
      if (rc != -ENOSYS) return rc;
      fd_ = -1;
    }
    return fileSystem().getXattr(path_, name, value);
  }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  // A reference, so the caller's string must outlive the source. Both readEaSet overloads keep it
  // alive for the whole read.
  const std::string& path_;
};

int readEas(Dialogs& dialogs, EaSource source, std::vector<EaRecord>& out) {
  out.clear();
  std::vector<std::string> names;
  int rc = source.list(names);
  if (rc == -ENOTSUP || rc == -ENODATA) return EA_NONE;
  if (rc < 0) {
    char text[300];
    std::snprintf(text, sizeof text, "Error DosEnumAttribute %s, %d", source.path().c_str(), eaErrorCode(rc));
    dialogs.message(text);
    return 1;
  }
  // Set before the value is read or judged: a file whose EAs are all refused yields 0 with an
  // empty list, while EA_NONE means that there was no EA name at all.
  bool any = false;
  for (const std::string& name : names) {
    // 5 is the length of "user."; attributes of other namespaces are passed over.
    if (name.compare(0, 5, kPrefix) != 0 || name == kStoredAttributes) continue;
    any = true;
    EaRecord record;
    record.name = name.substr(5);
    if (source.get(name, record.value) < 0) continue;
    if (eaValueAccepted(record.value)) out.push_back(std::move(record));
  }
  return any ? 0 : EA_NONE;
}

}  // namespace

int readEaSet(Dialogs& dialogs, const std::string& path, std::vector<EaRecord>& out) {
  return readEas(dialogs, EaSource(-1, path), out);
}

int readEaSet(Dialogs& dialogs, int fd, const std::string& path, std::vector<EaRecord>& out) {
  return readEas(dialogs, EaSource(fd, path), out);
}

// Stops at the first failure and leaves the EAs set before it on the file. An empty list succeeds
// without touching the file.
int writeEaSet(const std::string& path, const std::vector<EaRecord>& eas) {
  for (const EaRecord& ea : eas) {
    int rc = fileSystem().setXattr(path, kPrefix + ea.name, ea.value);
    if (rc < 0) return eaErrorCode(rc);
  }
  return 0;
}

// Takes 0 or a negative errno. An error without a counterpart keeps its positive errno number,
// which eaErrorText then prints as a plain code.
int eaErrorCode(int negErrno) {
  switch (-negErrno) {
    case 0:
      return 0;
    case ENOTSUP:
      return EA_NOT_SUPPORTED;
    case ENOSPC:
    case EDQUOT:
      return EA_TABLE_FULL;
    case ERANGE:
    case E2BIG:
      return EA_INSUFFICIENT_BUFFER;
    case EINVAL:
      return EA_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return EA_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
      return EA_SHARING_VIOLATION;
    default:
      return -negErrno;
  }
}

std::string eaErrorText(int code) {
  switch (code) {
    case 32:
      return "EA-Error, SHARING_VIOLATION";
    case 87:
      return "EA-Error, INVALID_PARAMETER";
    case 122:
      return "EA-Error, INSUFFICIENT_BUFFER";
    case 124:
      return "EA-Error, INVALID_LEVEL";
    case 206:
      return "EA-Error, FILENAME_EXCED_RANGE";
    case 254:
      return "EA-Error, INVALID_EA_NAME";
    case 255:
      return "EA-Error, EA_LIST_INCONSISTENT";
    case 276:
      return "EA-Error, EA_FILE_CORRUPT";
    case 277:
      return "EA-Error, EA_TABLE_FULL";
    case 281:
      return "EA-Error, EA_FILE_OPEN";
    case 282:
      return "EA-Error, EAS_NOT_SUPPORTED";
    default:
      return "EA-Error,  Code " + std::to_string(code) + " ";
  }
}

int copyEas(Dialogs& dialogs, ProgressWindow* show, const std::string& source, const std::string& target) {
  return copyEas(dialogs, show, -1, source, target);
}

int copyEas(Dialogs& dialogs, ProgressWindow* show, int sourceFd, const std::string& source,
            const std::string& target) {
  std::vector<EaRecord> eas;
  int readCode = readEaSet(dialogs, sourceFd, source, eas);
  // Leaves before the progress line is touched, so files without EAs cause no flicker in the
  // window.
  if (readCode == EA_NONE) return 0;
  if (show) show->setLine(4, " Copy Extended Attributes..");
  int writeCode = writeEaSet(target, eas);
  if (show) show->setLine(4, "");
  if (readCode != 0) dialogs.message("Error reading EAS ");
  if (writeCode != 0) dialogs.message(eaErrorText(writeCode));
  // At most one of the two is non-zero: a failed read leaves the list empty, and writing an empty
  // list gives 0. The sum is therefore the code of the step that failed.
  return writeCode + readCode;
}

int readLongName(const std::string& path, std::string& name, uint16_t& type) {
  name.clear();
  std::vector<uint8_t> value;
  int64_t rc = fileSystem().getXattr(path, std::string(kPrefix) + kLongName, value);
  if (rc == -ENODATA || rc == -ENOTSUP) return EA_NONE;
  if (rc < 0) return eaErrorCode(static_cast<int>(rc));
  // The order matters: acceptance proves that there are two bytes for word() to read. Asking for
  // the length-prefixed class as well shuts out multi-valued data and guarantees the four header
  // bytes skipped below. The type is handed out only once both tests have passed.
  if (!eaValueAccepted(value) || eaTypeOf(word(value, 0)).eaClass != EA_LENGTH_PREFIXED) return EA_NONE;
  type = word(value, 0);
  name.assign(value.begin() + 4, value.end());
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return 0;
}

int writeLongName(const std::string& target, const std::string& nameOrPath) {
  std::string text = lastComponent(nameOrPath);
  // The stored length counts a closing zero byte, which readLongName strips again. "report.html"
  // has 11 characters, so the length is 12 and the value 16 bytes, which satisfies
  // eaValueAccepted.
  size_t length = text.size() + 1;
  std::vector<uint8_t> value(4 + length, 0);
  value[0] = static_cast<uint8_t>(kLengthPrefixedText & 0xFF);
  value[1] = static_cast<uint8_t>(kLengthPrefixedText >> 8);
  value[2] = static_cast<uint8_t>(length & 0xFF);
  value[3] = static_cast<uint8_t>((length >> 8) & 0xFF);
  for (size_t i = 0; i < text.size(); ++i) value[4 + i] = static_cast<uint8_t>(text[i]);
  return eaErrorCode(fileSystem().setXattr(target, std::string(kPrefix) + kLongName, value));
}

bool fitsShortName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name.size() <= 8;
  // The difference includes the dot, so 4 allows an extension of three characters. "readme.html"
  // gives 11 - 6 = 5 and does not fit.
  if (name.size() - dot > 4 || dot > 8) return false;
  // The first dot must also be the last one: "a.b.c" does not fit.
  return name.find('.') == dot;
}

// Walks the name once, with position counting places in the 8.3 form rather than characters
// written. "My long document.text" becomes "My_long_.tex", "a.b.c" becomes "a_b.c". Two long names
// can end up with the same short form; that is not checked here.
std::string makeShortName(const std::string& name) {
  std::string out;
  size_t lastDot = name.rfind('.');
  int position = 0;  // output positions used; the extension starts at 9
  bool dotWritten = false;
  size_t i = 0;
  while (position < 12 && i < name.size()) {
    char c = name[i];
    // Eight places are used and no dot has come yet, so one is put in. With the last dot still
    // ahead, the rest of the base name is skipped; without any dot the name runs on as the
    // extension, and "longfilename" becomes "longfile.nam".
    if (position == 8 && !dotWritten) {
      out += '.';
      position = 9;
      dotWritten = true;
      if (lastDot != std::string::npos && lastDot > i) {
        i = lastDot + 1;
        continue;
      }
      if (c == '.') {  // the last "." itself stands at position 9 once
        ++i;
        continue;
      }
    }
    if (c == '/') {
      i += 2;
      continue;
    }
    if (c == '.' && i != lastDot) {
      out += '_';
    } else if (c == '.') {
      out += '.';
      // Jumps to the extension even after a short base, so that three characters at most follow:
      // "a.jpeg" becomes "a.jpe".
      position = 9;
      dotWritten = true;
      ++i;
      continue;
    } else {
      out += c == ' ' ? '_' : c;
    }
    ++position;
    ++i;
  }
  return out;
}

int FsClassCache::classOfDirectory(const std::string& dir) {
  // A walk meets its directories one after the other: the newest first.
  for (auto it = known_.rbegin(); it != known_.rend(); ++it)
    if (it->first == dir) return it->second;
  int fsClass = fsClassOf(dir);
  // Entries stand in the order they were added, so the front one is the oldest. The limit keeps
  // the linear search short.
  if (known_.size() >= 64) known_.erase(known_.begin());
  known_.emplace_back(dir, fsClass);
  return fsClass;
}

// Directories with the same device number share one answer, so the descriptor is turned into a
// path only for a device not in the list.
int FsClassCache::classOfOpenDirectory(int dirFd, uint64_t device) {
  for (const auto& [dev, fsClass] : devices_)
    if (dev == device) return fsClass;
  int fsClass = fsClassOf(descriptorPath(dirFd, ""));
  if (devices_.size() >= 16) devices_.erase(devices_.begin());
  devices_.emplace_back(device, fsClass);
  return fsClass;
}

int fitNameForClasses(int sourceClass, int targetClass, const std::string& source, std::string& name) {
  // A separate string, because readLongName clears its output before it looks; reading straight
  // into name would lose it when no long name is stored.
  std::string replacement;
  // An unknown class counts as not FAT. Between two FAT or two other file systems the name stays
  // as it is.
  if (sourceClass != FS_FAT && targetClass == FS_FAT) {
    if (fitsShortName(name)) return 0;
    replacement = makeShortName(name);
  } else if (sourceClass == FS_FAT && targetClass != FS_FAT) {
    uint16_t type = 0;
    if (readLongName(source, replacement, type) != 0 || replacement.empty()) return 0;
  } else {
    return 0;
  }
  name = replacement;
  return 1;
}

int fitNameToTarget(const std::string& source, std::string& target, FsClassCache* cache) {
  // The parents are classified, not the files, since the target itself need not exist yet.
  int sourceClass = cache ? cache->classOfDirectory(parentPath(source)) : fsClassOf(parentPath(source));
  int targetClass = cache ? cache->classOfDirectory(parentPath(target)) : fsClassOf(parentPath(target));
  std::string name = lastComponent(target);
  if (fitNameForClasses(sourceClass, targetClass, source, name) == 0) return 0;
  size_t slash = target.rfind('/');
  // Keeps the directory part with its slash: "/mnt/my long name.text" turns into
  // "/mnt/my_long_.tex". A target without a slash is replaced whole.
  target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + name;
  return 1;
}

}  // namespace kx
