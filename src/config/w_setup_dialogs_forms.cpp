// The setup's forms: the three user function-key bars, the stored
// directories of CTRL_F1 … CTRL_F10, and the clock.
#include <array>
#include <cstdio>
#include <string>

#include "config/w_setup.h"
#include "config/w_setup_dialogs_internal.h"
#include "platform/keycodes.h"
#include "tui/w_edit.h"

namespace kx::setup_dialogs {

namespace {

constexpr const char* kFormCaption = "< RETURN > < TAB > < SHIFT TAB > < ESC >";

FormField separator() {
  return FormField{"", nullptr, nullptr, nullptr, 0, FIELD_SEPARATOR, 0};
}
FormField caption() {
  return FormField{kFormCaption, nullptr, nullptr, nullptr, 0, FIELD_CAPTION, 0};
}
// The form is told one more than the characters the user may type, so 8 becomes 9 and 80 becomes
// 81. What is typed comes back through *text, so that string must outlive the runForm call.
FormField textField(const char* label, std::string* text, int characters, int help) {
  return FormField{label, text, nullptr, nullptr, characters + 1, FIELD_TEXT, help};
}

// --- function keys ------------------------------------------------------------

int g_bar = 1;  // the bar the form edits, 1-3; kept between calls

// Points into gSetup, so writing through the result changes the setup itself. Numbers other than 2
// and 3 give the first bar.
FunctionKeyDef* barDefs(int bar) {
  return bar == 2 ? gSetup.keyBar2 : bar == 3 ? gSetup.keyBar3 : gSetup.keyBar1;
}

// The form edits copies of all three bars; Enter stores them, Esc keeps
// the setup as it was. The fields show the copy of the bar in force.
struct KeyForm {
  // The first index is bar - 1. Within a bar, key k has its comment at 2k and its command at 2k +
  // 1: F07 is k = 2 and uses entries 4 and 5.
  std::array<std::array<std::string, 2 * FUNCTION_KEYS_PER_BAR>, 3> bars;
  // The text fields hold pointers to these strings, so a change of bar copies new contents into
  // them and leaves the strings where they are.
  std::array<std::string, 2 * FUNCTION_KEYS_PER_BAR> shown;
};
// The button routine gets no form argument and finds the open form here. It points to a local of
// functionKeyForm, so it is set just for the runForm call and null otherwise.
KeyForm* g_keyForm = nullptr;

void showBar(KeyForm& form, int bar) {
  form.shown = form.bars[size_t(bar - 1)];
}
void keepShown(KeyForm& form, int bar) {
  form.bars[size_t(bar - 1)] = form.shown;
}

// The edits on screen are kept under the old bar number before g_bar moves; the other way round
// they would overwrite the next bar's copy. The bars go 1, 2, 3 and back to 1, as 3 % 3 + 1 is 1.
// Nothing reaches gSetup here, but g_bar stays moved even when the form is then left with Esc.
int nextBarButton(const char*) {
  if (!g_keyForm) return BUTTON_CANCEL_FORM;
  keepShown(*g_keyForm, g_bar);
  g_bar = g_bar % 3 + 1;
  showBar(*g_keyForm, g_bar);
  return BUTTON_RESTART_FORM;
}

}  // namespace

int currentFunctionKeyBar() {
  return g_bar;
}

void resetFunctionKeyBar() {
  g_bar = 1;
}

void functionKeyForm() {
  KeyForm form;
  for (int bar = 1; bar <= 3; ++bar) {
    const FunctionKeyDef* defs = barDefs(bar);
    for (int k = 0; k < FUNCTION_KEYS_PER_BAR; ++k) {
      form.bars[size_t(bar - 1)][size_t(2 * k)] = setupText(defs[k].comment);
      form.bars[size_t(bar - 1)][size_t(2 * k + 1)] = setupText(defs[k].command);
    }
  }
  showBar(form, g_bar);

  static const char* const keyLabels[FUNCTION_KEYS_PER_BAR] = {
      "F05       : ", "F06       : ", "F07       : ", "F08       : ", "F09       : ", "F10       : "};
  // Each key takes three fields (comment, command, separator); the button and the caption make the
  // other two. The size must follow any change to the lines below.
  std::array<FormField, 3 * FUNCTION_KEYS_PER_BAR + 2> fields;
  size_t n = 0;
  for (int k = 0; k < FUNCTION_KEYS_PER_BAR; ++k) {
    fields[n++] = textField("Kommentar :", &form.shown[size_t(2 * k)], 8, 112);
    fields[n++] = textField(keyLabels[k], &form.shown[size_t(2 * k + 1)], 80, 112);
    fields[n++] = separator();
  }
  fields[n++] =
      FormField{"Nächste Funktionstastenleiste", nullptr, nullptr, nextBarButton, 0, FIELD_BUTTON, 112};
  fields[n++] = caption();
  // One entry longer than fields and zero-initialised, so the last pointer stays null and marks
  // the end of the list.
  std::array<FormField*, fields.size() + 1> list{};
  for (size_t i = 0; i < fields.size(); ++i) list[i] = &fields[i];

  Form description{15, 3, 50, 9, " Funktionstasten definieren ", list.data()};
  g_keyForm = &form;
  KeyCode key = runForm(&description);
  g_keyForm = nullptr;
  if (key != KEY_ENTER) return;
  // Edits to the bar on screen are so far only in shown. Without this step Enter would store that
  // bar's older copy.
  keepShown(form, g_bar);
  for (int bar = 1; bar <= 3; ++bar) {
    FunctionKeyDef* defs = barDefs(bar);
    for (int k = 0; k < FUNCTION_KEYS_PER_BAR; ++k) {
      setSetupText(defs[k].comment, form.bars[size_t(bar - 1)][size_t(2 * k)]);
      setSetupText(defs[k].command, form.bars[size_t(bar - 1)][size_t(2 * k + 1)]);
    }
  }
}

// --- stored directories -------------------------------------------------------

void directoryForm() {
  // The fields edit these copies, so leaving the form without Enter keeps the stored directories.
  std::array<std::string, HOTLIST_SIZE> texts;
  std::array<char[16], HOTLIST_SIZE> labels;
  std::array<FormField, 2 * HOTLIST_SIZE + 1> fields;
  size_t n = 0;
  for (int i = 0; i < HOTLIST_SIZE; ++i) {
    texts[size_t(i)] = setupText(gSetup.hotlist[i]);
    // Entry 0 is labelled CTRL-F01. The text takes 12 characters and its terminator, which fits
    // the 16 bytes.
    std::snprintf(labels[size_t(i)], sizeof labels[size_t(i)], "CTRL-F%02d  : ", i + 1);
    fields[n++] = textField(labels[size_t(i)], &texts[size_t(i)], 80, 115);
    fields[n++] = separator();
  }
  fields[n++] = caption();
  std::array<FormField*, fields.size() + 1> list{};
  for (size_t i = 0; i < fields.size(); ++i) list[i] = &fields[i];
  Form description{15, 2, 50, 9, " Directories definieren ", list.data()};
  if (runForm(&description) != KEY_ENTER) return;
  for (int i = 0; i < HOTLIST_SIZE; ++i) setSetupText(gSetup.hotlist[i], texts[size_t(i)]);
}

// --- clock --------------------------------------------------------------------

void clockForm() {
  // The yes/no fields work on ints, so both settings are first reduced to 0 or 1.
  int hours24 = (gSetup.timeFlags & TIME_24_HOURS) ? 1 : 0;
  int seconds = gSetup.clockSeconds != 0 ? 1 : 0;
  std::array<FormField, 3> fields = {
      FormField{"24 Stunden Anzeige", nullptr, &hours24, nullptr, 0, FIELD_YES_NO, 114},
      FormField{"Mit  Sekundenanzeige", nullptr, &seconds, nullptr, 0, FIELD_YES_NO, 114},
      caption(),
  };
  std::array<FormField*, fields.size() + 1> list{};
  for (size_t i = 0; i < fields.size(); ++i) list[i] = &fields[i];
  Form description{15, 10, 40, 25, nullptr, list.data()};
  if (runForm(&description) != KEY_ENTER) return;
  // The other bits of the time flags stay as they are.
  unsigned flags = gSetup.timeFlags & ~TIME_24_HOURS;
  // The bit was cleared just above, so it needs setting only for a yes.
  gSetup.timeFlags = hours24 ? (flags | TIME_24_HOURS) : flags;
  gSetup.clockSeconds = unsigned(seconds);
}

}  // namespace kx::setup_dialogs

namespace kx {

int functionKeyFormBar() {
  return setup_dialogs::currentFunctionKeyBar();
}

void resetSetupDialogsForTesting() {
  setup_dialogs::resetFunctionKeyBar();
  setup_dialogs::resetMenus();
}

}  // namespace kx
