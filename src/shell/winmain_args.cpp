// The command line, the system version, the setup path and the exit file.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/w_setup.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/process_info.h"
#include "shell/winmain.h"
#include "tui/string.h"

namespace kx {

namespace {

std::string upperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Leading decimal digits, 0 without any.
int leadingNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Names given on the command line are used in upper case only where the
// file system ignores case (FAT); elsewhere the upper-case name would be
// another file.
std::string asGiven(const std::string& original) {
  DriveRecord record;
  std::string where = original.find('/') == 0 ? original : currentDirectory();
  if (driveInfoForPath(where.empty() ? "/" : where, record) == 0 && record.fsClass == FS_FAT)
    return upperAscii(original);
  return original;
}

bool isDirectoryPath(const std::string& path) {
  FileStat st;
  return !path.empty() && fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isDirectory();
}

}  // namespace

InformationRequest informationRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") return InformationRequest::Usage;
    if (arg == "--version") return InformationRequest::Version;
  }
  return InformationRequest::None;
}

int answerBeforeTheScreen(int argc, char** argv, const char* program, const char* hint,
                          bool (*canAddressCursor)(const char* term)) {
  switch (informationRequest(argc, argv)) {
    case InformationRequest::Usage:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case InformationRequest::Version:
      std::fputs(versionLine().c_str(), stdout);
      return 0;
    case InformationRequest::None:
      break;
  }
  const char* term = environmentValue("TERM");
  if (canAddressCursor(term)) return -1;
  std::fprintf(stderr, "%s: das Terminal \"%s\" kann den Cursor nicht setzen%s\n", program, term, hint);
  return 1;
}

std::string versionLine() {
  return "kx2 (KAVOREX) " KX_VERSION "\n";
}

std::string usageText() {
  return "Aufruf: kx2 [Optionen] [Verzeichnis | Datei]\n"
         "\n"
         "  Verzeichnis   die erste Dateiliste zeigt dieses Verzeichnis\n"
         "  Datei         wird im Editor geöffnet\n"
         "  /1<Pfad>      Startpfad der ersten Dateiliste\n"
         "  /2<Pfad>      Startpfad der zweiten Dateiliste\n"
         "  /KX /NC /XT   Tastenbelegung KAVOREX, COMMANDER oder XTREE\n"
         "  /ASC          Rahmen und Zeichen nur aus ASCII\n"
         "  /Z<Zeilen>    Bildschirmzeilen\n"
         "  /S<Spalten>   Bildschirmspalten\n"
         "  /MEN          zuerst das Anwendermenü\n"
         "  /TST          die Codes der gelesenen Tasten anzeigen\n"
         "  /DEB          jeder Speicherblock mit einer Schutzseite\n"
         "  /KXT<n>       Startoption n\n"
         "  /WIN /FDEB    angenommen, ohne Wirkung\n"
         "  -h, --help    diese Übersicht\n"
         "  --version     die Version\n"
         "\n"
         "Umgebung:\n"
         "  KAVOREX          Verzeichnis der Einstellungen (sonst ~/.config/kavorex)\n"
         "  KAVOREX_SHARE    Verzeichnis der mitgelieferten Dateien\n"
         "  KAVOREX_DRIVES   Laufwerksbuchstaben, z.B. D=/data;E=/mnt/usb\n"
         "  KAVOREX_LPT<n>   Druckbefehl für LPT<n> (sonst lpr)\n"
         "  NO_COLOR         ohne Farben\n"
         "\n"
         "Mehr in kx2(1); die Shell-Funktion kx (Verzeichnis beim Beenden\n"
         "übernehmen) liegt in share/kavorex/kx.sh.\n";
}

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine cl;
  // A lone directory argument starts there, before the option rules could
  // take "/tmp" for an unknown option.
  if (argc == 2 && argv[1] && isDirectoryPath(argv[1])) {
    cl.firstPath = argv[1];
    return cl;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string original = argv[i] ? argv[i] : "";
    const std::string arg = upperAscii(original);
    if (arg == "/WIN") {
      cl.win = true;
    } else if (arg == "/ASC") {
      cl.asciiFrames = true;
    } else if (arg == "/DEB") {
      cl.debugAlloc = true;
    } else if (arg == "/TST") {
      cl.keyTest = true;
    } else if (arg == "/MEN") {
      cl.userMenu = true;
    } else if (startsWith(arg, "/KXT")) {
      cl.startOption = leadingNumber(arg.substr(4));
    } else if (startsWith(arg, "/KX")) {
      cl.emulation = 0;
    } else if (startsWith(arg, "/NC")) {
      cl.emulation = 1;
    } else if (startsWith(arg, "/XT")) {
      cl.emulation = 2;
    } else if (arg == "/FDEB") {
      cl.fdeb = true;
    } else if (startsWith(arg, "/Z")) {
      cl.rows = leadingNumber(arg.substr(2));
    } else if (startsWith(arg, "/S")) {
      cl.cols = leadingNumber(arg.substr(2));
    } else if (startsWith(arg, "/1")) {
      if (arg.size() > 2) cl.firstPath = original.substr(2);
    } else if (startsWith(arg, "/2")) {
      if (arg.size() > 2) cl.secondPath = original.substr(2);
    } else if (!arg.empty() && arg[0] == '/' && arg.size() >= 2 && !std::strchr(arg.c_str() + 1, '/')) {
      // Any other option is ignored. (A path such as /tmp/x is a file.)
    } else if (arg == "/" || arg.size() == 1) {
      // A lone slash and a one-character argument are ignored.
    } else {
      cl.editFile = asGiven(original);
    }
  }
  if (!cl.editFile.empty() && isDirectoryPath(cl.editFile)) {
    if (cl.firstPath.empty()) cl.firstPath = cl.editFile;
    cl.editFile.clear();
  }
  return cl;
}

std::string systemVersionText(int major, int minor) {
  char text[64];
  std::snprintf(text, sizeof text, "UNIX V%d.%d", major, minor);
  return text;
}

std::string systemVersionText() {
  int major = 0, minor = 0;
  kernelVersion(major, minor);
  return systemVersionText(major, minor);
}

std::string fallbackConfigDirectory() {
  const char* xdg = environmentValue("XDG_CONFIG_HOME");
  std::string base = xdg && *xdg ? xdg : homeDirectory() + "/.config";
  return base + "/kavorex";
}

namespace {

// Creates the directory and its parents where missing.
void makeDirectories(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (!partial.empty() && !isDirectoryPath(partial))
      (void)fileSystem().mkdirAt(AT_CWD, partial, 0755);  // a failure shows when the directory is used
  }
}

// The program's base name with its extension replaced by "SET".
std::string setupFileName(const std::string& argv0) {
  std::string base = lastComponent(argv0);
  if (base.empty()) base = "kx2";
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base + ".SET";
}

}  // namespace

bool isSystemProgramDirectory(const std::string& path) {
  for (const char* root : {"/usr", "/bin", "/sbin", "/opt"}) {
    std::string prefix = root;
    if (path == prefix || path.rfind(prefix + "/", 0) == 0) return true;
  }
  return false;
}

SetupPathResult findSetupPath(const SetupPathInputs& in) {
  std::string dir;
  if (in.kavorex && *in.kavorex) {
    dir = in.kavorex;
  } else if (!in.executable.empty()) {
    std::string exeDir = in.executable.substr(0, in.executable.rfind('/'));
    if (exeDir.empty()) exeDir.assign(1, '/');
    // A program directory that is not ours to write does not hold the
    // setup, nor does a system one even where it can be written (root):
    // those installs keep it in the user's configuration directory.
    if (directoryWritable(exeDir) && !isSystemProgramDirectory(exeDir)) dir = exeDir;
  } else if (in.tmp && *in.tmp) {
    dir = in.tmp;
  } else if (in.temp && *in.temp) {
    dir = in.temp;
  }
  // The variables may hold lists.
  size_t semicolon = dir.find(';');
  if (semicolon != std::string::npos) dir.resize(semicolon);

  SetupPathResult result;
  if (dir.empty() || !isDirectoryPath(dir)) {
    makeDirectories(in.fallbackDir);
    result.directory = in.fallbackDir;
    result.setupPath = in.fallbackDir + "/kx2.SET";
    result.usedFallback = true;
    return result;
  }
  dir = withoutTrailingSlash(dir);
  result.directory = dir;
  result.setupPath = (dir == "/" ? dir : dir + "/") + setupFileName(in.argv0);
  return result;
}

std::string exitFilePath(const std::string& setupPath) {
  size_t slash = setupPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : setupPath.substr(0, slash == 0 ? 1 : slash);
  return (dir == "/" ? dir : dir + "/") + "__kxcd.cmd";
}

std::string exitFileText(const std::string& directory) {
  // Single quotes keep everything literal; a quote itself ends the quoted
  // part, is given escaped, and a new quoted part begins.
  std::string quoted = "'";
  for (char c : directory) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return "cd -- " + quoted + "\n";
}

int writeExitFile(const std::string& setupPath, const std::string& directory) {
  if (directory.empty()) return -ENOENT;
  return writeFileAtomically(exitFilePath(setupPath), exitFileText(directory));
}

}  // namespace kx
