// The help viewer. A topic starts at a line whose first non-blank character
// is ">" followed by its number; its text runs to the next such line.
#include "tui/w_help.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/fs.h"
#include "tui/w_allg.h"
#include "tui/w_inter.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

std::string g_helpFile;                 // empty: found by the location below
std::string g_setupPath;                // the help beside the setup file
std::string g_shareDir = KX_SHARE_DIR;  // the shipped help
bool g_showing = false;
Window* g_helpWindow = nullptr;

constexpr size_t kMaxLine = 199;

// The topic number of a ">" line, or -1 for any other line.
int topicOfLine(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '>') return -1;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return -1;
  return std::atoi(line.c_str() + i);
}

bool isTopicLine(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line[i] == '>';
}

// One line without its line end; false at the end of the file.
bool readLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') {
    if (line.size() < kMaxLine * 4) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c != EOF || !line.empty();
}

class FileCloser {
 public:
  explicit FileCloser(std::FILE* f) : f_(f) {}
  ~FileCloser() {
    if (f_) std::fclose(f_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  std::FILE* f_;
};

// Pauses with the hint; false when the user pressed Esc.
bool pauseForKey() {
  return showHint(0, "%s", ANY_KEY_TEXT) != KEY_ESC;
}

// Shows the topic's lines page by page; false when stopped with Esc.
bool showTopicText(int topic) {
  std::FILE* f = std::fopen(helpFile().c_str(), "rb");
  if (!f) return true;
  FileCloser closer(f);
  std::string line;
  bool found = false;
  while (!found && readLine(f, line)) found = topicOfLine(line) == topic;
  if (!found) return true;
  int inner = g_helpWindow->height - 2;
  int width = g_helpWindow->width - 2;
  int row = 1;
  while (readLine(f, line) && !isTopicLine(line)) {
    if (row >= inner) {
      if (!pauseForKey()) return false;
      clearCurrentWindow();
      row = 1;
    }
    putText(line, 1, row, width - 1, PUT_PAD);
    ++row;
  }
  return true;
}

// The about line, its bytes with their two halves exchanged, so that the
// text does not stand readable in the program file.
constexpr char kAboutPlain[] = " KAVOREX 2 - Dateimanager für Textkonsolen ";
template <size_t N>
constexpr std::array<unsigned char, N> scramble(const char (&text)[N]) {
  std::array<unsigned char, N> out{};
  for (size_t i = 0; i < N; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<unsigned char>((b << 4) | (b >> 4));
  }
  return out;
}
constexpr auto kAboutScrambled = scramble(kAboutPlain);

}  // namespace

void setHelpLocation(const std::string& setupPath, const std::string& shareDir) {
  g_setupPath = setupPath;
  g_shareDir = shareDir;
}

void setHelpFile(const std::string& path) {
  g_helpFile = path;
}

std::string helpFile() {
  if (!g_helpFile.empty()) return g_helpFile;
  std::string shipped = g_shareDir + "/kx2.hlp";
  if (g_setupPath.empty()) return shipped;
  size_t slash = g_setupPath.find_last_of('/');
  size_t dot = g_setupPath.find_last_of('.');
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string beside = (hasExtension ? g_setupPath.substr(0, dot) : g_setupPath) + ".hlp";
  // Without a copy beside the setup (a directory that cannot be written,
  // a copy removed) the shipped file serves, so help is never empty.
  FileStat st;
  if (fileSystem().statAt(AT_CWD, beside, st, true) == 0) return beside;
  return shipped;
}
bool helpShowing() {
  return g_showing;
}

void showHelp(int topic) {
  if (g_showing) return;
  g_showing = true;
  char title[32];
  std::snprintf(title, sizeof title, "HELP %d", topic);
  Window* caller = currentWindow;
  int callerTopic = caller ? caller->helpTopic : 0;
  MouseRegion* callerTable = activeMouseRegions();
  setMouseRegions(nullptr);
  if (openInfoWindow(&g_helpWindow, title) == 0) {
    if (showTopicText(topic)) pauseForKey();
    closeInfoWindow(g_helpWindow);
  }
  g_helpWindow = nullptr;
  if (caller) caller->helpTopic = callerTopic;
  setMouseRegions(callerTable);
  g_showing = false;
}

std::string aboutLine() {
  std::string out;
  for (size_t i = 0; i + 1 < kAboutScrambled.size(); ++i) {
    unsigned char b = kAboutScrambled[i];
    out += static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
  }
  return out;
}

void showAbout() {
  showHelp(51);
  Window* box = nullptr;
  if (openStatus(&box, "%s", aboutLine().c_str()) != 0) return;
  KeyCode key;
  do {
    key = readKey();
  } while (key == KEY_SHIFT_CHANGE);
  closeStatus(box);
}

}  // namespace kx
