// The select forms: "Select :" and "Invers Select :" with "Hinzufügen ?".
#include <string>

#include "panels/w_selbas.h"
#include "tui/w_edit.h"

namespace kx {

namespace {
// Runs the select form on fields that point at the caller's mask and answer, and applies the
// selection to the panel only when Enter ends the form.
constexpr int SELECT_HELP_TOPIC = 69;
constexpr int SELECT_MASK_CAPACITY = 256;
}  // namespace

int runSelectForm(Panel& panel, bool invert, std::string& selectMask, int& add) {
  FormField maskField{invert ? "Invers Select :" : "Select :",
                      &selectMask,
                      nullptr,
                      nullptr,
                      SELECT_MASK_CAPACITY,
                      FIELD_TEXT,
                      SELECT_HELP_TOPIC};
  FormField addField{"Hinzufügen ?", nullptr, &add, nullptr, 0, FIELD_YES_NO, SELECT_HELP_TOPIC};
  FormField* fields[] = {&maskField, &addField, nullptr};
  Form form{panel.x + 1, 10, 30, 0, nullptr, fields};
  KeyCode key = runForm(&form);
  // Any other key goes back to the caller before the panel's marks, totals or drive data are
  // touched.
  if (key != KEY_ENTER) return key;
  applySelectForm(panel, selectMask, invert, add != 0);
  return KEY_ENTER;
}

}  // namespace kx
