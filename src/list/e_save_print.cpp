// Printing the edited text or its block through the printer port's
// command.
#include <memory>
#include <string>

#include "list/e_kett.h"
#include "list/e_save.h"
#include "platform/process.h"
#include "tui/dialogs.h"
#include "tui/w_print.h"

namespace kx {

namespace {

int printLines(const EditLine* first, bool markedOnly, Dialogs& dialogs, int port) {
  if (port <= 0 || port > 8) port = 1;
  int err = 0;
  std::unique_ptr<CommandPipe> printer = openCommandPipe(printerCommand(port), err);
  if (!printer) {
    dialogs.message("Datei Öffnungsfehler, Zugriff verweigert");
    return 1;
  }
  std::unique_ptr<ProgressWindow> notice = dialogs.openNotice(" Drucke... \n Abbruch mit ESC ");
  int result = 0;
  for (const EditLine* line = first; line && (!markedOnly || line->marked()); line = line->next()) {
    // The printer gets a line end after every line, the last one too.
    std::string_view end = line->end == LineEnd::None ? std::string_view("\n") : lineEndBytes(line->end);
    std::string out(line->text());
    out.append(end);
    if (printer->write(out.data(), out.size()) != static_cast<int64_t>(out.size())) {
      dialogs.message(" Schreibfehler ! ");
      result = 1;
      break;
    }
    if (dialogs.escapePending() && dialogs.ask(" Wollen Sie abbrechen ? ", true) == Answer::Yes) {
      result = 1;
      break;
    }
  }
  (void)printer->close();  // the command's own status says nothing about the text sent
  return result;
}

}  // namespace

int printEditFile(const EditFile& file, Dialogs& dialogs, int port) {
  return printLines(file.startLine()->next(), false, dialogs, port);
}

int printBlock(const EditBlock& block, Dialogs& dialogs, int port) {
  if (block.empty()) return 1;
  return printLines(block.first, true, dialogs, port);
}

}  // namespace kx
