/*
 * Runs external archive programs for three tasks: extract, pack and delete. loadArchiverDef copies
 * the section that matches the archive's extension into the slots of an ArchiverDef,
 * archiverArguments turns those slots into an argument vector, and runArchiver starts it and has
 * showRunFailure report a bad end. The definition must therefore be loaded before one of the
 * functions at the end is called. Extracting a single member also needs an ExtractionDirectory,
 * which owns the files on disk, so the path from extractMember lasts only as long as that object.
 */
#include "archive/w_sonder.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_run.h"
#include "platform/unicode.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

bool containsNoCase(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  // Adding part.size() to i instead of subtracting it from text.size() keeps the unsigned
  // arithmetic from wrapping when part is the longer one.
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && asciiLower(text[i + k]) == asciiLower(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

std::string withoutLeadingBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

// The file's lines as a reader with a 199-character limit sees them: a
// longer line arrives in pieces, each its own line.
std::vector<std::string> definitionLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < contents.size()) {
    size_t end = contents.find('\n', at);
    bool complete = end != std::string::npos;
    if (!complete) end = contents.size();
    std::string line = contents.substr(at, end - at);
    at = complete ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line must still yield one entry, or loadArchiverDef's line count would fall behind.
    // A line of 450 characters gives pieces of 199, 199 and 52 and counts as three.
    do {
      lines.push_back(line.substr(0, ARCHIVER_LINE_LIMIT));
      line.erase(0, ARCHIVER_LINE_LIMIT);
    } while (!line.empty());
  }
  return lines;
}

std::vector<std::string> splitBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  // For a last word that reaches the end of text, end is npos: substr takes the rest, and the next
  // search finds nothing and ends the loop.
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = text.find_first_of(" \t", at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// unzip takes member names as wildcard patterns and has no end of its
// options: brackets make every special character, and a leading "-", stand
// for itself.
std::string unzipPattern(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Example: "-a[1]*" becomes "[-]a[[]1][*]"; a "]" stays as it is.
    if (c == '[' || c == '*' || c == '?' || (i == 0 && c == '-')) {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// Splits the status into three numbers: -2 shows as Ret 2, 137 as Termination Code 9 and 11 as
// Return Code 11, with the other two 0 each time. Gives 0 only for a run that ended with status 0
// and was not cancelled.
int showRunFailure(const ProgramResult& r, Dialogs& dialogs) {
  if (r.status == 0 && !r.cancelled) return 0;
  int start = r.status < 0 ? -r.status : 0;
  int termination = r.status > 128 ? r.status - 128 : 0;
  int code = r.status > 0 && r.status <= 128 ? r.status : 0;
  char text[96];
  std::snprintf(text, sizeof text, "Ret %d Termination Code %d  Return Code %d \n", start, termination, code);
  std::string message = text;
  // The last lines the program wrote say why.
  std::string tail = r.output;
  if (tail.size() > 400) tail = tail.substr(tail.size() - 400);
  if (!tail.empty()) message += tail;
  dialogs.message(message);
  // A cancelled run with status 0 must still come out as non-zero, or extractMember would go on to
  // look for the file.
  return r.status != 0 ? r.status : 1;
}

int runArchiver(const std::vector<std::string>& argv, const std::string& workingDirectory, Dialogs& dialogs) {
  ProgramOptions options;
  options.workingDirectory = workingDirectory;
  options.cancel = [&dialogs] { return dialogs.escapePending(); };
  return showRunFailure(runProgram(argv, options), dialogs);
}

std::string temporaryBase() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    // A variable that is set but empty counts as not set, so the next name is tried.
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

// Empties the directory behind dirFd and leaves the directory itself to the caller. Entries are
// reached by single names relative to an open descriptor, and each level of nesting keeps one more
// descriptor open.
int removeBelow(int dirFd) {
  std::vector<DirEntry> entries;
  int rc = fileSystem().readDir(dirFd, entries);
  for (const DirEntry& e : entries) {
    FileStat st;
    if (fileSystem().statAt(dirFd, e.name, st, false) != 0) continue;
    if (st.isDirectory()) {
      int fd = fileSystem().openAt(dirFd, e.name, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
      if (fd >= 0) {
        UniqueFd guard(fd);
        FileStat opened;
        // Only the directory that was looked at is emptied.
        if (fileSystem().fstat(fd, opened) == 0 && opened.device == st.device && opened.inode == st.inode)
          removeBelow(fd);
      }
      if (fileSystem().unlinkAt(dirFd, e.name, true) != 0) rc = -1;
    } else if (fileSystem().unlinkAt(dirFd, e.name, false) != 0) {
      rc = -1;
    }
  }
  return rc;
}

}  // namespace

std::string archiverDefinitionFile(const std::string& setupPath) {
  if (setupPath.empty()) return std::string();
  size_t slash = setupPath.rfind('/');
  size_t dot = setupPath.rfind('.');
  // A dot starts an extension only behind the last slash: "/home/kx.cfg" gives "/home/kx.ASE", but
  // "/etc.d/setup" gives "/etc.d/setup.ASE".
  std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? setupPath.substr(0, dot)
                         : setupPath;
  return stem + ".ASE";
}

// Inside the matching section each line that is neither blank nor a comment fills the next slot.
// Position alone gives it its meaning (packer, unpacker, pack, delete and extract options), so
// leaving a line out shifts the rest. A result of 0 does not prove that a section was found:
// without a match, or without an extension in archiveName, the slots stay empty.
int loadArchiverDef(const std::string& definitionFile, const std::string& archiveName, ArchiverDef& def,
                    Dialogs& dialogs) {
  def = ArchiverDef{};
  std::string contents;
  if (definitionFile.empty() || readWholeFile(definitionFile, contents) != 0) {
    dialogs.message("File " + definitionFile + " fehlt");
    return -1;
  }
  size_t dot = archiveName.rfind('.');
  size_t slash = archiveName.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  const std::string extension = archiveName.substr(dot + 1);
  bool inSection = false;
  int filled = 0;
  int lineNumber = 0;
  for (const std::string& line : definitionLines(contents)) {
    ++lineNumber;
    std::string text = withoutLeadingBlanks(line);
    if (text.empty() || text[0] == '#') continue;
    if (inSection) {
      // The next section's header ends this one, so only the first matching section is used.
      if (line.find("F>") != std::string::npos) break;
      if (filled == ARCHIVER_SLOTS) {
        dialogs.message("Maximum " + std::to_string(ARCHIVER_SLOTS) + " Definitions");
        continue;
      }
      size_t capacity = filled < 2 ? ARCHIVER_PROGRAM_CAPACITY : ARCHIVER_OPTION_CAPACITY;
      def.slots[static_cast<size_t>(filled++)] = text.substr(0, capacity);
      continue;
    }
    if (line.size() >= 2 && line[1] == '>') {
      if (line[0] == 'F') {
        // The extension is looked for as a substring without regard to case: for "x.ARJ" the
        // header "F> arj lzh" opens the section.
        inSection = containsNoCase(withoutLeadingBlanks(line.substr(2)), extension);
      } else {
        dialogs.message("Fehler in Zeile " + std::to_string(lineNumber) + ", '" + line + "'");
      }
    }
  }
  return 0;
}

// Pack and Delete share the packer; only Extract runs the unpacker. With program "/usr/bin/zip",
// options "-r -9", archive "a.zip" and the name "-x" the vector is /usr/bin/zip -r -9 -nw a.zip --
// -x.
std::vector<std::string> archiverArguments(const ArchiverDef& def, ArchiverTask task,
                                           const std::string& archive,
                                           const std::vector<std::string>& names) {
  const std::string& program = task == ArchiverTask::Extract ? def.unpacker() : def.packer();
  const std::string& options = task == ArchiverTask::Extract ? def.extractOptions()
                               : task == ArchiverTask::Pack  ? def.packOptions()
                                                             : def.deleteOptions();
  std::vector<std::string> argv{program};
  for (std::string& word : splitBlanks(options)) argv.push_back(std::move(word));
  const std::string tool = lastComponent(program);
  if (tool == "unzip") {
    argv.push_back(archive);
    for (const std::string& n : names) argv.push_back(unzipPattern(n));
    return argv;
  }
  if (tool == "zip") {
    // "-nw" turns off zip's own wildcard matching, and "--" ends its options before the names
    // begin.
    argv.insert(argv.end(), {"-nw", archive, "--"});
  } else if (tool == "7z" || tool == "7zz" || tool == "7za" || tool == "7zr") {
    argv.insert(argv.end(), {"-spd", "--", archive});
  } else if (tool == "arj") {
    argv.insert(argv.end(), {archive, "--"});
  } else {
    // Programs that take no options behind the archive (lha) get the
    // names as they are; a file to pack that begins with "-" is named
    // through its directory so that it cannot look like an option.
    argv.push_back(archive);
    for (const std::string& n : names)
      argv.push_back(task == ArchiverTask::Pack && !n.empty() && n[0] == '-' ? "./" + n : n);
    return argv;
  }
  argv.insert(argv.end(), names.begin(), names.end());
  return argv;
}

std::unique_ptr<ExtractionDirectory> ExtractionDirectory::create(Dialogs& dialogs) {
  const std::string base = temporaryBase();
  std::random_device seed;
  std::mt19937_64 random(seed());
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "kx2-";
    for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::string path = withTrailingSlash(base) + name;
    int rc = fileSystem().mkdirAt(AT_CWD, path, 0700);
    // mkdirAt fails for a name that exists, so 0 means this call made the directory. The private
    // constructor rules out std::make_unique.
    if (rc == 0) return std::unique_ptr<ExtractionDirectory>(new ExtractionDirectory(path));
    // Only a name clash is worth another try with new letters; other errors end the loop and lead
    // to the message.
    if (rc != -EEXIST) break;
  }
  dialogs.message(" Temporärer Pfad muß gesetzt sein (TMP oder TEMP)! ");
  return nullptr;
}

ExtractionDirectory::~ExtractionDirectory() {
  removeTreeQuietly(path_);
}

// A path that cannot be looked at counts as gone and gives 0. If the directory cannot be opened,
// the last unlinkAt is still tried and succeeds when it is empty.
int removeTreeQuietly(const std::string& path) {
  FileStat st;
  if (fileSystem().statAt(AT_CWD, path, st, false) != 0) return 0;
  if (st.isDirectory()) {
    int fd = fileSystem().openAt(AT_CWD, path, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (fd >= 0) {
      UniqueFd guard(fd);
      removeBelow(fd);
    }
  }
  return fileSystem().unlinkAt(AT_CWD, path, st.isDirectory());
}

// Splits member at both kinds of slash and drops empty parts, so "/a//b.txt" means "a", then
// "b.txt", below directory. Each directory is opened relative to the one before it, and the
// returned text is joined from the same parts that were walked.
std::string extractedMemberPath(const std::string& directory, const std::string& member) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= member.size()) {
    size_t end = member.find_first_of("/\\", at);
    if (end == std::string::npos) end = member.size();
    std::string part = member.substr(at, end - at);
    if (!part.empty()) parts.push_back(part);
    at = end + 1;
  }
  if (parts.empty()) return std::string();
  int fd = fileSystem().openAt(AT_CWD, directory, OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
  if (fd < 0) return std::string();
  UniqueFd current(fd);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "." || parts[i] == "..") return std::string();
    if (i + 1 == parts.size()) {
      FileStat st;
      if (fileSystem().statAt(current.get(), parts[i], st, false) != 0 || !st.isRegular())
        return std::string();
      break;
    }
    int next = fileSystem().openAt(current.get(), parts[i], OPEN_READ | OPEN_DIRECTORY | OPEN_NO_FOLLOW);
    if (next < 0) return std::string();
    // next was opened relative to current, so the old descriptor can be given up only now.
    current = UniqueFd(next);
  }
  std::string path = directory;
  for (const std::string& p : parts) path += "/" + p;
  return path;
}

int extractMember(const ArchiverDef& def, const std::string& archive, const std::string& member,
                  const ExtractionDirectory& dir, std::string& extractedPath, Dialogs& dialogs) {
  extractedPath.clear();
  std::vector<std::string> argv = archiverArguments(def, ArchiverTask::Extract, archive, {member});
  int rc = runArchiver(argv, dir.path(), dialogs);
  if (rc != 0) return rc;
  // A zero status does not show that the file was written under this name, so its place is checked
  // as well.
  extractedPath = extractedMemberPath(dir.path(), member);
  if (extractedPath.empty()) {
    dialogs.message(" Fehler beim Extrahieren der Datei " + member + " ");
    return -1;
  }
  return 0;
}

// An empty name list stands for the whole archive. The program is given targetDirectory to work
// in, so a relative archive name would be looked up from there.
int unpackArchive(const ArchiverDef& def, const std::string& archive, const std::string& targetDirectory,
                  Dialogs& dialogs) {
  return runArchiver(archiverArguments(def, ArchiverTask::Extract, archive, {}), targetDirectory, dialogs);
}

int packFiles(const ArchiverDef& def, const std::string& archive, const std::vector<std::string>& files,
              const std::string& workingDirectory, Dialogs& dialogs) {
  if (files.empty()) return 0;
  return runArchiver(archiverArguments(def, ArchiverTask::Pack, archive, files), workingDirectory, dialogs);
}

int deleteMembers(const ArchiverDef& def, const std::string& archive, const std::vector<std::string>& members,
                  Dialogs& dialogs) {
  // An empty list is a success without a run; what a delete command without names does would be up
  // to the archiver.
  if (members.empty()) return 0;
  return runArchiver(archiverArguments(def, ArchiverTask::Delete, archive, members), std::string(), dialogs);
}

}  // namespace kx
