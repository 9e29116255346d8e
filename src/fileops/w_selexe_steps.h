// The step of each operation of the selection engine for one entry.
#pragma once

#include <string>

#include "fileops/w_selexe.h"

namespace kx {

struct StepOutcome {
  FileNode* next = nullptr;  // the entry to go on with
  bool retry = false;        // the same entry again (a new disk was put in)
  bool askAbort = false;     // Esc at the per-entry question
  int copyResult = -1;       // copy and move: the result of the primitive
};

class SelectionStep {
 public:
  SelectionStep(SelectionRun& run, int operation) : run_(run), operation_(operation) {}

  // Settings made by the preparation.
  std::string text;  // the operation text in front of the path
  std::string mask;  // copy: the mask inside copied directories
  std::string command;
  std::string archive;
  std::string resultFile;
  std::string targetWithSlash;
  bool keepStructure = false;
  bool confirmEach = false;
  bool outputWindow = false;
  // The state of the walk.
  bool stop = false;
  bool showHits = true;
  std::string counter;  // "%d/%d : "
  ProgressWindow* progress = nullptr;

  StepOutcome apply(FileNode* node);

 private:
  std::string entryPath(const FileNode* node) const;
  void show(const std::string& line);
  // " Bearbeitung fortsetzen ? ": true to go on with the entry.
  bool confirmed(StepOutcome& out);
  void copyOrMove(FileNode* node, const std::string& path, StepOutcome& out);
  void handleCopyResult(int rc, StepOutcome& out, FileNode* node);
  void remove(FileNode* node, const std::string& path, StepOutcome& out);
  void compare(FileNode* node, const std::string& path, StepOutcome& out);
  void search(FileNode* node, const std::string& path, StepOutcome& out);
  void takeOff(FileNode* node, StepOutcome& out);

  SelectionRun& run_;
  int operation_;
};

}  // namespace kx
