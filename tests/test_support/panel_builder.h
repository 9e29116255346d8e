// A panel whose list is built by hand from entries on the disk, and a
// scope that makes a directory the current one.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "panels/w_sellst.h"
#include "platform/fs.h"

namespace kx {

// Makes dir the current directory and gives the old one back at scope end.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& dir) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) old_ = buf;
    ok_ = ::chdir(dir.c_str()) == 0;
  }
  ~CurrentDirectory() {
    if (!old_.empty()) (void)::chdir(old_.c_str());
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

class BuiltPanel {
 public:
  // The panel's list frees its nodes when it goes.
  explicit BuiltPanel(const std::string& path) { panel.path = path; }
  BuiltPanel(const BuiltPanel&) = delete;
  BuiltPanel& operator=(const BuiltPanel&) = delete;

  // Adds the entry name of the panel's directory as the disk shows it.
  FileNode* add(const std::string& name, bool selected) {
    FileNode* node = newNode();
    setEntryName(node->entry, name);
    FileStat st;
    std::string full = panel.path + "/" + name;
    if (name != ".." && fileSystem().statAt(AT_CWD, full, st, true) == 0) {
      node->entry->attributes = attributesOf(name.c_str(), st.mode, 0);
      node->entry->size = st.isDirectory() ? 0 : static_cast<int64_t>(st.size);
      packLocalTime(st.mtimeSec, node->entry->date, node->entry->time);
    } else if (name == "..") {
      node->entry->attributes = ATTR_DIRECTORY;
    }
    linkAfter(panel.list, lastNode(panel.list), node);
    ++panel.entryCount;
    if (!isDirectory(node->entry)) panel.totalSize += node->entry->size;
    if (selected) {
      node->marks |= MARK_SELECTED;
      ++panel.selectedCount;
      panel.selectedSize += node->entry->size;
    }
    return node;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const FileNode* n = panel.list.first; n; n = n->next) out.push_back(n->entry->name);
    return out;
  }
  FileNode* find(const std::string& name) const {
    for (FileNode* n = panel.list.first; n; n = n->next)
      if (name == n->entry->name) return n;
    return nullptr;
  }

  Panel panel;
};

}  // namespace kx
