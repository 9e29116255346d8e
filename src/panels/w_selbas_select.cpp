// Selection on the node marks, the select forms and the comparison of the
// two panels' directories.
#include <cstring>
#include <string>
#include <unordered_map>

#include "panels/w_selbas.h"
#include "platform/unicode.h"

namespace kx {

namespace {

// Marks entries of a panel's list by toggling one node, by mask, by inversion or by comparison
// with the other panel, and keeps the panel's selected count and size. The toggle adjusts these
// totals itself, while the mask, inversion and comparison walks change only the node marks, so a
// recount has to follow them, as it does after the select form and the comparison. Placeholder
// nodes are passed over throughout, and a missing name counts as empty.
const char* nameOf(const FileNode* n) {
  return n->entry && n->entry->name ? n->entry->name : "";
}

}  // namespace

FileNode* findMatching(FileNode* from, const std::string& pattern) {
  for (FileNode* n = from; n; n = n->next) {
    if (isPlaceholder(n)) continue;
    if (matchMaskList(pattern, nameOf(n))) return n;
  }
  return nullptr;
}

void toggleSelection(FileNode* node, Panel& panel) {
  if (!node || isPlaceholder(node) || isDotDot(node)) return;
  node->marks ^= MARK_SELECTED;
  bool selected = node->marks & MARK_SELECTED;
  // Only the difference is applied, so the totals must match the marks beforehand: unselecting a
  // file of 500 bytes takes 1 from the count and 500 from the size.
  panel.selectedCount += selected ? 1 : -1;
  panel.selectedSize += selected ? node->entry->size : -node->entry->size;
}

void selectByMask(FileNode* first, const std::string& mask, Panel&) {
  for (FileNode* n = first; n; n = n->next) {
    if (isPlaceholder(n) || isDirectory(n->entry)) continue;
    if (matchMaskList(mask, nameOf(n))) n->marks |= MARK_SELECTED;
  }
}

void invertSelection(FileNode* first, Panel&) {
  for (FileNode* n = first; n; n = n->next) {
    if (isPlaceholder(n) || isDirectory(n->entry)) continue;
    n->marks ^= MARK_SELECTED;
  }
}

void clearSelection(FileNode* first, Panel& panel) {
  for (FileNode* n = first; n; n = n->next) {
    if (isPlaceholder(n)) continue;  // the placeholder keeps its own mark
    // Clears the whole marks word, so flags left by a comparison go together with the selection.
    n->marks = 0;
  }
  panel.selectedCount = 0;
  panel.selectedSize = 0;
}

void recountSelection(FileNode* first, Panel& panel) {
  panel.selectedCount = 0;
  panel.selectedSize = 0;
  for (FileNode* n = first; n; n = n->next) {
    if (isPlaceholder(n) || !(n->marks & MARK_SELECTED)) continue;
    ++panel.selectedCount;
    panel.selectedSize += n->entry->size;
  }
}

FileNode* nearestUnselected(FileNode* node) {
  if (!node) return nullptr;
  for (FileNode* n = node; n; n = n->next)
    if (!(n->marks & MARK_SELECTED) && !isPlaceholder(n)) return n;
  for (FileNode* n = node->prev; n; n = n->prev)
    if (!(n->marks & MARK_SELECTED) && !isPlaceholder(n)) return n;
  return nullptr;
}

std::string normalizeTypedMask(const std::string& typed, int caseFlag) {
  size_t start = typed.find_first_not_of(' ');
  if (start == std::string::npos) return "*.*";
  size_t end = typed.find_last_not_of(' ');
  std::string mask = typed.substr(start, end - start + 1);
  return caseFlag ? mask : asciiLower(mask);
}

void applySelectForm(Panel& panel, const std::string& typedMask, bool invert, bool add) {
  FileNode* first = panel.list.first;
  if (add) {
    // Inverting before and after the mask step takes the matches out of the selection: with a and
    // b selected among files a, b, c and a mask matching b, the marks go to c, then b and c, then
    // a. Without add, the cleared list ends with every file but the matches selected.
    if (invert) invertSelection(first, panel);
  } else {
    clearSelection(first, panel);
  }
  selectByMask(first, normalizeTypedMask(typedMask, panel.caseFlag), panel);
  if (invert) invertSelection(first, panel);
  driveInfoForPath(panel.path.empty() ? "/" : panel.path, panel.drive);
  recountSelection(first, panel);
}

namespace {

// Names are the same entry without regard to case where the file system
// ignores case; elsewhere only when they are equal.
bool caseBlind(const Panel& a, const Panel& b) {
  auto blind = [](int fsClass) { return fsClass == FS_FAT || fsClass == FS_HPFS; };
  return blind(a.drive.fsClass) || blind(b.drive.fsClass);
}

void markAgainst(Panel& panel, const Panel& other, bool blind) {
  std::unordered_map<std::string, const FileNode*> byName;
  for (const FileNode* n = other.list.first; n; n = n->next) {
    if (isPlaceholder(n)) continue;
    std::string key = blind ? asciiLower(nameOf(n)) : std::string(nameOf(n));
    // emplace keeps the first node of a key, so when names differ only in case and blind is set,
    // later ones are not compared.
    byName.emplace(key, n);
  }
  for (FileNode* n = panel.list.first; n; n = n->next) {
    if (isPlaceholder(n) || isDotDot(n)) continue;
    auto it = byName.find(blind ? asciiLower(nameOf(n)) : std::string(nameOf(n)));
    if (it == byName.end()) {
      n->marks |= MARK_SELECTED | MARK_NO_COUNTERPART;
      continue;
    }
    const FileEntry& mine = *n->entry;
    const FileEntry& theirs = *it->second->entry;
    if (mine.size == theirs.size && mine.time == theirs.time && mine.date == theirs.date) {
      n->marks &= ~MARK_SELECTED;
      continue;
    }
    n->marks |= MARK_SELECTED;
    // The first differing field decides, date before time before size: a smaller file with a later
    // date is marked newer, not smaller.
    if (mine.date != theirs.date) {
      n->marks |= mine.date > theirs.date ? MARK_NEWER : MARK_OLDER;
    } else if (mine.time != theirs.time) {
      n->marks |= mine.time > theirs.time ? MARK_NEWER : MARK_OLDER;
    } else {
      n->marks |= mine.size > theirs.size ? MARK_LARGER : MARK_SMALLER;
    }
  }
}

}  // namespace

void compareDirectories(Panel& first) {
  Panel* other = first.otherNext ? first.otherNext : first.otherPrev;
  if (!other) return;
  bool blind = caseBlind(first, *other);
  markAgainst(first, *other, blind);
  markAgainst(*other, first, blind);
  recountSelection(first.list.first, first);
  recountSelection(other->list.first, *other);
}

}  // namespace kx
