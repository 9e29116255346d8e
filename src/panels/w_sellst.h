// The records of a file panel and the operations that fill its list:
// reading a directory, refreshing one entry, clearing, collecting a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panels/w_sellst_store.h"
#include "tui/string.h"
#include "tui/w_screen.h"

namespace kx {

struct Window;
struct TreeNode;
struct SetupData;

// What the list code takes from the setup: the order of a list, the user
// level (hidden entries are left out below the beginner level), whether a
// reading of the current directory shows its notice, and the date form of
// the collection's progress line. The callers pass it; the list code reads
// no setup of its own.
struct ListSettings {
  int sortOrder = 0;
  int userLevel = 0;
  bool readingNotice = false;
  bool dayFirstDates = true;
  int emulation = 0;  // the key emulation in force (0: the own)
};
// The settings of a setup record under the key emulation in force.
ListSettings listSettingsOf(const SetupData& setup, int emulation);

// Attribute bits of FileEntry::attributes.
inline constexpr uint32_t ATTR_READONLY = 0x01;
inline constexpr uint32_t ATTR_HIDDEN = 0x02;
inline constexpr uint32_t ATTR_SYSTEM = 0x04;
inline constexpr uint32_t ATTR_DIRECTORY = 0x10;
inline constexpr uint32_t ATTR_ARCHIVE = 0x20;
// Not a stored attribute: the owner may execute the file (shown as a
// program). Kept out of the low byte that attribute dialogs work on.
inline constexpr uint32_t ATTR_EXECUTABLE = 0x1000;
// Not stored either: the entry is a symbolic link (its size and type are
// the target's), or one whose target is missing (its own size). A link's
// size does not count in the panel's total.
inline constexpr uint32_t ATTR_LINK = 0x4000;
inline constexpr uint32_t ATTR_DANGLING = 0x8000;

// One directory entry.
// The where-it-lives word fills the gap before the size, so that a record
// takes 32 bytes; records are initialised by field name.
struct FileEntry {
  uint16_t attributes;  // ATTR_* bits
  uint16_t time;        // packed: bits 0-4 seconds/2, 5-10 minutes, 11-15 hours
  uint16_t date;        // packed: bits 0-4 day, 5-8 month, 9-15 years since 1980
  uint16_t store;       // STORE_* bits: where the record and its name live
  int64_t size;         // a directory: 0, or the size of its contents once computed
  char* name;           // owned; exactly its length + 1 (placeholders: 256)
};
static_assert(sizeof(FileEntry) == 24, "a million entries: every word counts");

// A directory of a global list: the full path the entries were found in.
struct DirRecord {
  DirRecord* next;
  char* name;  // full directory path, owned
  int nameLength;
  int depth;
};

// Bits of FileNode::marks.
inline constexpr uint32_t MARK_SELECTED = 0x0001;
inline constexpr uint32_t MARK_OLDER = 0x0100;
inline constexpr uint32_t MARK_NEWER = 0x0200;
inline constexpr uint32_t MARK_NO_COUNTERPART = 0x0400;
inline constexpr uint32_t MARK_SMALLER = 0x0800;
inline constexpr uint32_t MARK_LARGER = 0x1000;
inline constexpr uint32_t MARK_COMPARE_MASK = 0x1F00;
inline constexpr uint32_t MARK_SIZE_KNOWN = 0x2000;
// The whole word: a placeholder for an empty or failed reading, never drawn.
inline constexpr uint32_t MARKS_PLACEHOLDER = 128;

struct FileNode {
  FileNode* next;
  FileNode* prev;
  FileEntry* entry;  // owned
  uint32_t marks;
  uint32_t store;  // STORE_* bits: where the node lives
};
static_assert(sizeof(FileNode) == 32, "a million nodes in each panel");

// The head cell of a panel's chain of nodes, with the blocks the nodes of
// a reading live in and an index of the chain: the n-th node, the last
// one and the length are found at once. Linking and unlinking through the
// functions below renews the index when it is next asked for.
struct FileList {
  FileList() = default;
  // The nodes belong to one list: a copied panel starts with an empty list
  // of its own (assigning a list frees this one's nodes and leaves it
  // empty); moving hands the nodes over.
  FileList(const FileList&) {}
  FileList& operator=(const FileList& other);
  FileList(FileList&& other) noexcept;
  FileList& operator=(FileList&& other) noexcept;
  // The list frees what its chain holds when it goes.
  ~FileList();

  FileNode* first = nullptr;
  std::shared_ptr<EntryArena> entries;  // shared with a list copied from this one
  std::shared_ptr<NodeArena> nodes;
  mutable std::vector<FileNode*> index;
  mutable bool indexed = false;
  // A chain whose nodes lie one after another in a block, in list order
  // (a fresh reading or copy): the index is the block itself.
  mutable FileNode* run = nullptr;
  size_t runLength = 0;
  // Every node of the chain lives in the blocks: clearing needs no walk.
  // Linking a node in by the functions below clears it.
  bool allInArena = false;
};

// Display flags (bits 0-2 the format, bit 7 a global list).
inline constexpr uint32_t DISPLAY_SHORT = 1;
inline constexpr uint32_t DISPLAY_LONG = 2;
inline constexpr uint32_t DISPLAY_LONG_NO_DATE = 4;
inline constexpr uint32_t DISPLAY_FORMAT_MASK = 7;
inline constexpr uint32_t DISPLAY_GLOBAL_LIST = 128;

// Layout kinds of a panel.
inline constexpr int PANEL_ONE_LIST = 0;
inline constexpr int PANEL_LIST_AND_TREE = 1;
inline constexpr int PANEL_TREE_FILES = 2;
inline constexpr int PANEL_ONE_OF_TWO = 3;

struct Panel;
void copyPanelState(const Panel& from, Panel& to);

// What a higher layer keeps for one panel (the tree of a tree panel); it
// goes with the panel.
struct PanelAttachment {
  virtual ~PanelAttachment() = default;
};

struct Panel {
  Panel() = default;
  // Frees the list, the directory records, the attachment and the second
  // panel this one owns.
  ~Panel();
  // A copy (a panel for a nested loop standing where this one stood) takes
  // the state, not what the panel owns: see copyPanelState.
  Panel(const Panel& other) { copyPanelState(other, *this); }
  Panel& operator=(const Panel&) = delete;

  Panel* otherNext = nullptr;  // the other panel of the two-list layout
  Panel* otherPrev = nullptr;  // the other panel when this one was created second
  WindowHandle window;         // closed with the panel should the loop not have closed it
  FileList list;               // the head cell
  FileNode* cursor = nullptr;
  int x = 0, y = 0;
  int height = 0, width = 0;
  int columnWidth = 0;
  int savedColumnWidth = 0;
  int cursorIndex = 0;
  int cursorRow = 0;
  int columnStart = 0;
  int rowsPerColumn = 0;
  int layoutKind = 0;  // PANEL_*
  int64_t selectedCount = 0;
  int64_t selectedSize = 0;
  int64_t entryCount = 0;
  int64_t totalSize = 0;
  DriveRecord drive;
  std::string driveLabel;
  uint32_t displayFlags = DISPLAY_SHORT;
  std::string volumeLabel;
  int pendingState = 0;
  int pendingKey = 0;
  int caseFlag = 0;  // 1: names exactly as the system gives them
  TreeNode* tree = nullptr;
  std::string path;
  std::string mask = "*.*";
  std::string title;
  int archiveKind = 0;
  std::string archiveDir;
  DirRecord* dirRecords = nullptr;             // global lists: the records the nodes point to, owned
  std::unique_ptr<PanelAttachment> treeStore;  // the tree behind `tree`
  std::unique_ptr<Panel> second;               // the second list of the two-list layout
};

// Gives `to` everything of `from` that a panel does not own (geometry,
// counters, drive, flags, path, mask, title, archive, the links to the
// other panel); its list, cursor, window, tree, records and second panel
// stay. A panel that stands where another stood starts from this.
void copyPanelState(const Panel& from, Panel& to);

// Allocation of the records. Entries and nodes come zero-filled.
FileEntry* newEntry();
// A node of a global list, which carries the directory its entry was
// found in (a record the panel owns); other nodes have no room for one.
FileNode* newNodeInDir(DirRecord* dir);
DirRecord* nodeDir(const FileNode* node);
// Gives a node of a global list another directory; other nodes are left
// as they are (they have none).
void setNodeDir(FileNode* node, DirRecord* dir);
char* newName(const char* text, size_t length);
void setEntryName(FileEntry* entry, const std::string& name);
void freeEntry(FileEntry* entry);
FileNode* newNode();  // with a zeroed entry
void freeNode(FileNode* node);
DirRecord* newDirRecord(const std::string& path, int depth);
void freeDirRecords(DirRecord* first);

// Links node after / before another, or unlinks it (adjusting the head).
void linkAfter(FileList& head, FileNode* at, FileNode* node);
void linkBefore(FileList& head, FileNode* at, FileNode* node);
void unlinkNode(FileList& head, FileNode* node);
FileNode* lastNode(const FileList& head);
// The number of nodes in the chain, and the node at a position (null past
// the end); both at once while the chain is unchanged.
size_t listLength(const FileList& head);
FileNode* nodeAt(const FileList& head, size_t position);
// The index is made again when next asked for (after linking by hand).
void forgetIndex(FileList& head);
// Makes the list a copy of another one's reading: the same entries and
// names, nodes of its own in the same order with cleared marks; the
// counters of the panel as from. No system call.
void copyReading(FileList& head, Panel& panel, const FileList& fromList, const Panel& from);
// Makes the list show another one's reading with that list's very nodes
// (the counters of the panel as from): two panels on one directory hold it
// once. Before either changes marks, order or links, one of them takes
// nodes of its own (takeOwnNodes). A placeholder or a list built by hand
// is copied as by copyReading.
void shareReading(FileList& head, Panel& panel, const FileList& fromList, const Panel& from);
// Whether a reading made for one panel is what the other would read: the
// same directory, mask and searched attributes, no archive.
bool readingServesBoth(const Panel& read, const Panel& other, int userLevel);
// Whether the list's nodes are also another list's.
bool sharesNodes(const FileList& head);
// Gives the panel nodes of its own in place of shared ones, in the same
// order with the same marks; its cursor goes over to them. The list it
// shared with keeps the nodes, so what points into that one stays good.
void takeOwnNodes(Panel& panel);

bool isDirectory(const FileEntry* entry);
bool isPlaceholder(const FileNode* node);
bool isDotDot(const FileNode* node);

// Packs a modification time (seconds since the epoch) into the entry's
// date and time fields in local time, clamping the year to 1980-2107.
void packLocalTime(int64_t seconds, uint32_t& date, uint32_t& time);
inline void packLocalTime(int64_t seconds, uint16_t& date, uint16_t& time) {
  uint32_t d = 0, t = 0;
  packLocalTime(seconds, d, t);
  date = static_cast<uint16_t>(d);
  time = static_cast<uint16_t>(t);
}
inline int entryDay(uint32_t date) {
  return date & 31;
}
inline int entryMonth(uint32_t date) {
  return (date >> 5) & 15;
}
inline int entryYear(uint32_t date) {
  return 1980 + ((date >> 9) & 127);
}
inline int entryHour(uint32_t time) {
  return (time >> 11) & 31;
}
inline int entryMinute(uint32_t time) {
  return (time >> 5) & 63;
}
inline int entrySecond(uint32_t time) {
  return (time & 31) * 2;
}

// The attribute mask of a reading: directories are left out in the file
// window of the tree layout, hidden entries below the beginner level.
uint32_t searchAttributeMask(int layoutKind, int userLevel);

// The attribute bits of an entry from its stat mode and the stored bits
// (hidden also for a leading "."; read-only when the owner may not write).
uint32_t attributesOf(const char* name, uint32_t mode, uint32_t stored);
// Whether a search with the attribute mask finds an entry: normal files
// always, hidden, system and directory entries only with their bits.
bool searchFinds(uint32_t attributes, uint32_t mask);

// Reads the current directory of the process into the panel's list.
void readDirectory(FileList& head, const std::string& mask, Panel& panel, const ListSettings& settings);
// An entry source for readDirectoryVia: first call with 0, later with 1;
// nonzero result: no more entries.
using EntrySource = int (*)(int again, FileEntry& out, std::string& name, void* context);
void readDirectoryVia(FileList& head, const std::string& mask, Panel& panel, EntrySource source,
                      void* context, const ListSettings& settings);
// Reads one entry again from the disk. 0 or the system's (negative) error.
int refreshEntry(FileNode* node, Panel& panel, const ListSettings& settings);
// Frees all nodes and resets the counters.
void clearList(FileList& head, Panel& panel);
// Frees all nodes of the chain (heap nodes one by one, blocks at once).
void freeList(FileList& head);
// Gives an empty list one node with a 256-character name buffer.
FileNode* newPlaceholder(FileList& head);
// Adds one archive member path to an archive panel's list.
void addArchiveMember(FileList& head, Panel& panel, const FileEntry& member, const std::string& memberName,
                      int sortOrder);
// Adds the members of a whole listing at once (one sort for all of them).
struct ArchiveListingEntry {
  FileEntry entry;   // its name is not used
  std::string name;  // the member's stored path
};
void addArchiveMembers(FileList& head, Panel& panel, const std::vector<ArchiveListingEntry>& members,
                       int sortOrder);

// Filter for collectTree: 1 keeps a candidate, 27 keeps it and stops, any
// other value drops it.
using CollectFilter = int (*)(const std::string& fullPath, void* context);
// Adds the matching files of a directory and (in a global list) of all its
// subdirectories. pattern is the directory path, "/" and a mask list.
void collectTree(FileList& head, const std::string& pattern, Panel& panel, DirRecord* dir,
                 CollectFilter filter, void* context, const ListSettings& settings);
// Builds a global list of the files under path matching pattern. Returns
// the number of files found; the nested command loop is run by the caller.
int findFiles(const std::string& path, const std::string& pattern, CollectFilter filter, void* context,
              Panel& result, const ListSettings& settings);

// The full path of a global-list entry (directory record path and name).
std::string entryFullPath(const FileNode* node);

}  // namespace kx
