// The selection engine: preparation, the walk over the list, and the end
// of the run. The steps of the single operations are in w_selexe_steps.cpp.
#include "fileops/w_selexe.h"

#include "fileops/w_selexe_steps.h"
#include "panels/w_selbas.h"
#include "platform/paths.h"
#include "platform/unicode.h"

namespace kx {

namespace {

// Placeholder rows are passed over even when they carry the mark, so only a real marked directory
// counts. The walk stops at the first one found.
bool hasSelectedDirectory(const FileList& list) {
  for (const FileNode* n = list.first; n; n = n->next)
    if ((n->marks & MARK_SELECTED) && !isPlaceholder(n) && isDirectory(n->entry)) return true;
  return false;
}

// The questions an operation asks once; false cancels the run.
bool prepare(SelectionRun& run, int operation, SelectionStep& step) {
  Dialogs& d = run.copyRun.dialogs();
  const SelectionServices& s = run.services;
  // Without an askTarget service, the path already in run.targetPath is taken, and an empty one
  // cancels the run. applyToSelection must therefore fill it from the other panel before calling
  // prepare.
  auto askTarget = [&] { return s.askTarget ? s.askTarget(run.targetPath) : !run.targetPath.empty(); };
  // Only the text before the first space is looked up, so "prog -x" tests "prog"; without a space,
  // find gives npos and the whole string is tested. An empty program or an unset programExists
  // service counts as not executable.
  auto programReady = [&](const std::string& program) {
    std::string first = program.substr(0, program.find(' '));
    if (!program.empty() && s.programExists && s.programExists(first)) return true;
    d.message("Kommando '" + program + "' nicht ausführbar,\nBitte überprüfen Sie den Aufruf !");
    return false;
  };
  bool global = (run.panel.displayFlags & DISPLAY_GLOBAL_LIST) != 0;
  switch (operation) {
    case SEL_COPY:
    case SEL_MOVE: {
      run.copyRun.setEaCopy(true);
      step.text = operation == SEL_COPY ? "Kopiere " : "Verschiebe ";
      if (!askTarget()) return false;
      // Asked only for a global list. Cancel ends the run, while No goes on with keepStructure
      // false.
      if (global) {
        Answer a = d.ask("Directories übernehmen ?", false);
        if (a == Answer::Cancel) return false;
        step.keepStructure = a == Answer::Yes;
      }
      // The mask matters only when a marked directory is copied; a move never asks for it.
      if (operation == SEL_COPY && hasSelectedDirectory(run.panel.list)) {
        step.mask = "*.*";
        if (!d.inputLine("Maske :", step.mask, 80)) return false;
      }
      return true;
    }
    case SEL_VIEW_PROGRAM:
    case SEL_EDIT_PROGRAM:
    case SEL_WORD_PROCESSOR: {
      const std::string& program = operation == SEL_VIEW_PROGRAM   ? s.viewerProgram
                                   : operation == SEL_EDIT_PROGRAM ? s.editorProgram
                                                                   : s.wordProcessorProgram;
      if (!programReady(program)) return false;
      step.text = program + " ";
      return true;
    }
    case SEL_COMMAND: {
      std::string command;
      bool entered = s.askCommand ? s.askCommand(command) : d.inputLine("Befehl :", command, 75);
      if (!entered) return false;
      step.command = command;
      step.text = command;
      step.outputWindow = true;
      return true;
    }
    case SEL_COMPARE:
      if (!askTarget()) return false;
      step.text = withTrailingSlash(run.targetPath);
      return true;
    case SEL_DIFFERENCES: {
      if (!programReady(s.differencesProgram)) return false;
      if (!askTarget()) return false;
      step.text = s.differencesProgram + " ";
      step.targetWithSlash = withTrailingSlash(run.targetPath);
      step.resultFile = "CON";
      if (!d.inputLine("Ergebnis nach Datei :", step.resultFile, 30)) return false;
      // The output window is needed only when the result goes to the screen. The comparison
      // ignores ASCII case: "con" opens it, "diff.txt" does not.
      step.outputWindow = asciiUpper(step.resultFile) == "CON";
      return true;
    }
    case SEL_ATTRIBUTES:
      step.text = "Attribut ";
      return true;
    case SEL_EDIT:
      step.text = "Editieren ";
      return true;
    case SEL_PRINT:
      step.text = "Print ";
      return true;
    case SEL_PACK:
      step.archive = "KX.ZIP";
      return d.inputLine("Archivname :", step.archive, 80);
    case SEL_DELETE:
    case SEL_TEXT_SEARCH:
      return true;
    default:
      return false;
  }
}

bool defaultPerEntry(int operation) {
  return !(operation == SEL_COPY || operation == SEL_MOVE || operation == SEL_COMPARE ||
           operation == SEL_DIFFERENCES);
}

}  // namespace

// Returns 1 when nothing is selected or a question is cancelled, before any entry is touched.
// Otherwise it returns the last non-negative copyResult, or 0 if no step gave one.
int applyToSelection(SelectionRun& run, int operation) {
  Dialogs& d = run.copyRun.dialogs();
  Panel& panel = run.panel;
  if (panel.selectedCount <= 0) {
    d.message(" Keine Dateien selektiert ! ");
    return 1;
  }
  if (panel.layoutKind == PANEL_ONE_OF_TWO && run.otherPanel) run.targetPath = run.otherPanel->path;
  SelectionStep step(run, operation);
  if (!prepare(run, operation, step)) return 1;
  Answer each = d.ask(" Mit Einzelbestätigung ? ", defaultPerEntry(operation));
  if (each == Answer::Cancel) return 1;
  step.confirmEach = each == Answer::Yes;

  int result = 0;
  const bool output = step.outputWindow && run.services.outputWindow;
  if (output) run.services.outputWindow(true);
  {
    std::unique_ptr<ProgressWindow> progress = d.openProgress("", run.progressWidth, 1);
    step.progress = progress.get();
    int done = 0;
    // Taken once, so the loop bound and the "2/5" shown stay fixed even if a step changes
    // selectedCount.
    const int64_t total = panel.selectedCount;
    FileNode* node = panel.list.first;
    while (node && !step.stop && done < total) {
      if (!(node->marks & MARK_SELECTED) || isPlaceholder(node)) {
        node = node->next;
        continue;
      }
      ++done;
      step.counter = std::to_string(done) + "/" + std::to_string(total) + " : ";
      StepOutcome out = step.apply(node);
      // The same node runs again, so its count is taken back: at entry 3, done drops to 2 and the
      // next pass shows 3 again.
      if (out.retry) {
        --done;
        continue;
      }
      if (out.copyResult >= 0) result = out.copyResult;
      // The step names the successor, because a delete or move may have taken node off the list;
      // node must not be read after apply.
      node = out.next;
      if (step.stop) break;
      if ((out.askAbort || d.escapePending()) && d.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes)
        break;
      if (out.askAbort) break;
    }
    if (operation == SEL_COPY || operation == SEL_MOVE) run.copyRun.closeWindow();
  }
  // The prompt comes before the output window is switched off, so the user can still read the
  // output.
  if (step.outputWindow) d.message("Beliebige Taste betätigen !");
  if (output) run.services.outputWindow(false);
  if (run.marksChanged) recountSelection(panel.list.first, panel);
  return result;
}

}  // namespace kx
