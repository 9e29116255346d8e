// Keeping a panel's list in order, and the selection on the node marks.
#pragma once

#include <string>
#include <vector>

#include "panels/w_sellst.h"

namespace kx {

// The order of the reading: true when entry a goes before entry b.
// Directories come first in name order, files by the sort order; entries
// that are equal under it keep the order in which they were added.
bool readingPrecedes(const FileEntry& a, const FileEntry& b, int sortOrder);
// The order of sorting again (the sort order applies to directories too,
// and the marks word counts in order 4).
bool resortPrecedes(const FileNode& a, const FileNode& b, int sortOrder);

// A new node with a zeroed entry, linked where an entry with these fields
// belongs by the sort order (the caller fills the entry). A list that
// holds only a placeholder gives that node for the new entry. One linear
// walk per call: for adding many entries use addSorted.
FileNode* insertSorted(FileList& head, const FileEntry& entry, int sortOrder);

// Links the nodes into the list exactly where adding them one by one with
// insertSorted would have put them, in O(n log n). The nodes must be
// filled and unlinked.
void addSorted(FileList& head, std::vector<FileNode*>& nodes, int sortOrder);
// Puts the entries of a reading in the order addSorted gives their nodes
// (so that the nodes can be made afterwards, in list order).
void sortForReading(std::vector<FileEntry*>& entries, int sortOrder);

// Sorts a shown list again: the nodes stay where they are and their
// contents (entry, marks, directory record) are exchanged into order.
void resort(FileList& head, int sortOrder);

// The first node from `from` on whose name passes the mask list, or null.
FileNode* findMatching(FileNode* from, const std::string& pattern);

void toggleSelection(FileNode* node, Panel& panel);
void selectByMask(FileNode* first, const std::string& mask, Panel& panel);
void invertSelection(FileNode* first, Panel& panel);
void clearSelection(FileNode* first, Panel& panel);
void recountSelection(FileNode* first, Panel& panel);

// The node itself or the nearest following unselected node; else the
// nearest preceding one; null when every entry is selected.
FileNode* nearestUnselected(FileNode* node);

// Marks the differences between the panel and its other panel.
void compareDirectories(Panel& first);

// A mask as typed into a panel: blanks cut off, lower case unless the case
// flag is set, "*.*" when empty.
std::string normalizeTypedMask(const std::string& typed, int caseFlag);

// What the select forms do after Enter: invert = "Invers Select :",
// add = the answer to "Hinzufügen ?".
void applySelectForm(Panel& panel, const std::string& typedMask, bool invert, bool add);
// Shows the form (s/S: "Select :", n/N: invert) with the loop's select mask
// and "Hinzufügen ?" answer, both kept for the next time; after Enter
// applies it. Returns the key that ended the form (13 for Enter). The
// caller recounts and redraws (refresh state 4).
int runSelectForm(Panel& panel, bool invert, std::string& selectMask, int& add);

}  // namespace kx
