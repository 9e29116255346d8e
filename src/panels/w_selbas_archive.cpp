// Adding the members of an archive listing to an archive panel.
#include <cstring>
#include <string>

#include "panels/w_selbas.h"
#include "tui/dialogs.h"

namespace kx {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && lowerAscii(text.substr(0, prefix.size())) == lowerAscii(prefix);
}

// The mask of an archive panel: the part of its mask after the last
// separator (the archive's own name comes before it).
std::string memberMask(const std::string& panelMask) {
  size_t last = panelMask.find_last_of("/\\");
  if (last == std::string::npos) return "*.*";
  std::string mask = panelMask.substr(last + 1);
  return mask.empty() ? "*.*" : mask;
}

bool sameName(const char* a, const std::string& b, bool blind) {
  if (!blind) return b == a;
  return lowerAscii(a) == lowerAscii(b);
}

}  // namespace

void addArchiveMember(FileList& head, Panel& panel, const FileEntry& member, const std::string& memberName) {
  const std::string& dir = panel.archiveDir;
  bool dotDot = memberName == "..";
  if (!dir.empty() && !dotDot && !startsWithIgnoringCase(memberName, dir)) return;
  std::string rest = dotDot ? memberName : memberName.substr(dir.size());
  while (!rest.empty() && isSeparator(rest[0])) rest.erase(0, 1);

  FileEntry entry = member;
  std::string name;
  size_t separator = std::string::npos;
  for (size_t i = 0; i < rest.size(); ++i)
    if (isSeparator(rest[i])) {
      separator = i;
      break;
    }
  if (separator != std::string::npos) {
    entry.attributes = ATTR_DIRECTORY;
    entry.size = 0;
    name = rest.substr(0, separator);
  } else {
    name = rest;
  }
  if (name.empty()) return;
  if (!panel.caseFlag) name = lowerAscii(name);
  if (isDirectory(&entry)) {
    if (name == ".") return;
  } else if (!matchMaskList(memberMask(panel.mask), name)) {
    return;
  }
  bool blind = panel.drive.fsClass == FS_FAT || panel.drive.fsClass == FS_HPFS || !panel.caseFlag;
  for (FileNode* n = head.first; n; n = n->next)
    if (!isPlaceholder(n) && n->entry->name && sameName(n->entry->name, name, blind)) return;
  if (name.size() > memberName.size()) {
    activeDialogs().message("Crash " + memberName + " " + name);
    return;
  }
  FileEntry key = entry;
  key.name = name.data();
  FileNode* node = insertSorted(head, key);
  *node->entry = entry;
  node->entry->name = newName(name.data(), name.size());
  node->marks = 0;
  if (!isDirectory(&entry)) panel.totalSize += entry.size;
  ++panel.entryCount;
}

}  // namespace kx
