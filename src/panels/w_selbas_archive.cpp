// Adding the members of an archive listing to an archive panel.
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "panels/w_selbas.h"
#include "platform/unicode.h"

namespace kx {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == asciiLower(prefix);
}

// The mask of an archive panel: the part of its mask after the last
// separator (the archive's own name comes before it).
std::string memberMask(const std::string& panelMask) {
  size_t last = panelMask.find_last_of("/\\");
  if (last == std::string::npos) return "*.*";
  std::string mask = panelMask.substr(last + 1);
  return mask.empty() ? "*.*" : mask;
}

}  // namespace

namespace {

// Where a member shows in the panel: the archive's inner directory is cut
// off its path, a member below it shows as the folder of its first path
// component. False for members outside the inner directory, members the
// mask leaves out and names that come out empty.
bool placeInPanel(const Panel& panel, const FileEntry& member, const std::string& memberName,
                  FileEntry& entry, std::string& name) {
  const std::string& dir = panel.archiveDir;
  bool dotDot = memberName == "..";
  if (!dir.empty() && !dotDot && !startsWithIgnoringCase(memberName, dir)) return false;
  std::string rest = dotDot ? memberName : memberName.substr(dir.size());
  while (!rest.empty() && isSeparator(rest[0])) rest.erase(0, 1);
  entry = member;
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
  if (name.empty()) return false;
  if (!panel.caseFlag) name = asciiLower(name);
  if (isDirectory(&entry)) return name != ".";
  return matchMaskList(memberMask(panel.mask), name);
}

bool caseBlind(const Panel& panel) {
  return panel.drive.fsClass == FS_FAT || panel.drive.fsClass == FS_HPFS || !panel.caseFlag;
}

}  // namespace

void addArchiveMembers(FileList& head, Panel& panel, const std::vector<ArchiveListingEntry>& members,
                       int sortOrder) {
  const bool blind = caseBlind(panel);
  // Each name once: those already listed, then the first member of a name.
  // The set looks at the names the nodes keep (lower-case copies where
  // names are compared without case).
  std::unordered_set<std::string_view> listed;
  listed.reserve(members.size() + 16);
  std::deque<std::string> folded;
  auto remember = [&](const char* name) {
    if (!blind) return listed.insert(name);
    folded.push_back(asciiLower(name));
    return listed.insert(folded.back());
  };
  for (FileNode* n = head.first; n; n = n->next)
    if (!isPlaceholder(n) && n->entry->name) remember(n->entry->name);
  std::vector<FileNode*> nodes;
  nodes.reserve(members.size());
  std::string key;
  for (const ArchiveListingEntry& m : members) {
    FileEntry entry{};
    std::string name;
    if (!placeInPanel(panel, m.entry, m.name, entry, name)) continue;
    key = blind ? asciiLower(name) : name;
    if (listed.count(key)) continue;
    FileNode* node = newNode();
    *node->entry = entry;
    node->entry->store = 0;  // the node's own record, whatever the member's came from
    node->entry->name = newName(name.data(), name.size());
    node->marks = 0;
    remember(node->entry->name);
    nodes.push_back(node);
    if (!isDirectory(&entry)) panel.totalSize += entry.size;
    ++panel.entryCount;
  }
  if (!nodes.empty()) addSorted(head, nodes, sortOrder);
}

void addArchiveMember(FileList& head, Panel& panel, const FileEntry& member, const std::string& memberName,
                      int sortOrder) {
  addArchiveMembers(head, panel, {ArchiveListingEntry{member, memberName}}, sortOrder);
}

}  // namespace kx
