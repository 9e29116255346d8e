// The setup dialogs on the in-memory console: the program boxes, the
// blanker and printer boxes, every sub-menu's stored value and what it asks
// of the panel loop, the colour dialog, the three forms, the text
// configuration files and saving the setup.
#include "config/w_setup_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/w_setup.h"
#include "platform/fs.h"
#include "platform/testing/fault_injecting_fs.h"
#include "test_support/recording_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/tui_input_fixture.h"
#include "tui/w_menu.h"

namespace kx {
namespace {

// One recorded requestPanels() call. The equality operator lets whole vectors of them be compared
// in EXPECT_EQ.
struct Request {
  int state;
  int key;
  bool operator==(const Request& o) const { return state == o.state && key == o.key; }
};

// Stands in for the panel loop: each callback appends its arguments to a vector, so a test can
// check what was asked, how often and in which order. Nothing is cleared by itself; a test that
// runs several commands clears the vectors between them or expects the whole sequence.
class RecordingHost final : public SetupHost {
 public:
  void requestPanels(int refreshState, int pendingKey) override {
    requests.push_back({refreshState, pendingKey});
  }
  void editTextFile(const std::string& path) override { edited.push_back(path); }
  void emulationChosen(int emulation) override { emulations.push_back(emulation); }
  void videoModeChosen(int mode) override { videoModes.push_back(mode); }
  std::vector<int> videoModes;
  std::vector<Request> requests;
  std::vector<std::string> edited;
  std::vector<int> emulations;
};

// Prepares the global setup record, colour table and setup path for each test and puts them back
// afterwards. A test queues its keys on the console first and then calls run(), which works
// through them; a key sequence therefore has to end with the key that closes the last box or menu.
class SetupDialogsTest : public TuiInputTest {
 protected:
  void SetUp() override {
    TuiInputTest::SetUp();
    gSetup = SetupData{};
    gSetup.panelLayout = LAYOUT_TWO_LISTS;
    gSetup.blankerDelay = 5;
    gSetup.printerPort = 1;
    savedTable_ = gColourTable;
    // Saving copies the colours out of gColourTable. Pointing it at colorSlots, which the colour
    // dialog changes, lets an edited colour reach the file.
    gColourTable = colorSlots;
    gSetupPath = dir.path("kx2.SET");
    // What a load leaves in the record, so that a round trip compares equal.
    setSetupText(gSetup.version, SETUP_VERSION);
    setSetupText(gSetup.setupPath, gSetupPath);
    gSetup.reserved017 = 1;
    // Some dialog state outlives a single dialog, such as the key bar last shown in the function
    // key form. Resetting it here and in TearDown() keeps the tests independent of their order.
    resetSetupDialogsForTesting();
  }
  void TearDown() override {
    gSetup = SetupData{};
    gSetupPath.clear();
    // The table pointer is global, so the value found in SetUp() has to be put back for whatever
    // test runs next.
    gColourTable = savedTable_;
    resetSetupDialogsForTesting();
    TuiInputTest::TearDown();
  }
  // Runs one setup command against the recording host; every command used here is expected to
  // return 0, also when its dialog is left with Esc.
  void run(int command) { EXPECT_EQ(setupAction(host, command), 0); }

  TempDir dir;
  RecordingHost host;
  RecordingDialogs dialogs;
  // Declared after dialogs because it is constructed from it: members are built in this order and
  // destroyed in reverse, so the recorder outlives its use.
  DialogsInUse dialogsInUse{dialogs};
  uint8_t* savedTable_ = nullptr;
};

// --- program names ------------------------------------------------------------

TEST_F(SetupDialogsTest, ProgramBoxesStoreTheNameAndReportOneThatCannotRun) {
  // field points straight into gSetup and size is that of the array, because the texts are read
  // back through a plain pointer that no longer knows its length.
  struct Case {
    int command;
    const char* prompt;
    char* field;
    size_t size;
  } cases[] = {
      {SETUP_EDITOR, "Editor :", gSetup.editor, sizeof gSetup.editor},
      {SETUP_VIEWER, "View   :", gSetup.viewer, sizeof gSetup.viewer},
      {SETUP_WORD_PROCESSOR, "Textverarbeitung :", gSetup.wordProcessor, sizeof gSetup.wordProcessor},
      {SETUP_HEX_EDITOR, "Hex-Editor :", gSetup.hexEditor, sizeof gSetup.hexEditor},
      {SETUP_DIFFERENCES, "Datei Unterschiede :", gSetup.diffProgram, sizeof gSetup.diffProgram},
  };
  // Only the program name is quoted: the box is given "kx-no-such-program %s", and the argument
  // part does not appear in the message.
  const std::string missingMessage =
      "message: Kommando 'kx-no-such-program' nicht ausführbar,\nBitte überprüfen Sie den Aufruf !";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    // A program that runs: stored, nothing said.
    dialogs.log.clear();
    // Typing into a freshly opened box replaces the preset text. The second run below relies on
    // it: the box then holds "/bin/sh -e", yet only the new name is stored.
    con->pushText("/bin/sh -e");
    con->pushKey(KEY_ENTER);
    run(c.command);
    EXPECT_EQ(setupText(c.field, c.size), "/bin/sh -e");
    EXPECT_TRUE(everShown(c.prompt));
    EXPECT_TRUE(dialogs.log.empty());
    // One that does not: said so, and the name is kept all the same.
    con->pushText("kx-no-such-program %s");
    con->pushKey(KEY_ENTER);
    run(c.command);
    EXPECT_EQ(setupText(c.field, c.size), "kx-no-such-program %s");
    EXPECT_EQ(dialogs.log, std::vector<std::string>{missingMessage});
    // Esc keeps what was there.
    con->pushText("other");
    con->pushKey(KEY_ESC);
    run(c.command);
    EXPECT_EQ(setupText(c.field, c.size), "kx-no-such-program %s");
    // An empty name is the built-in program: nothing to check.
    dialogs.log.clear();
    // ALT_D empties the box first; Enter alone would confirm the preset name and bring up the
    // message again.
    con->pushKeys({ALT_D, KEY_ENTER});
    run(c.command);
    EXPECT_EQ(setupText(c.field, c.size), "");
    EXPECT_TRUE(dialogs.log.empty());
  }
  // A program name does not change what the panels show, so none of the twenty runs may ask them
  // for anything.
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(SetupDialogsTest, InputBoxesStandTenCellsRightAndBelowTheCurrentWindow) {
  Window* anchor = nullptr;
  // The window at column 5, row 3 serves as the current one: 5 + 10 = 15 and 3 + 10 = 13 give the
  // place of the box.
  ASSERT_EQ(openWindow(&anchor, 5, 3, 30, 10, 0x17, 0x17, WIN_SINGLE, nullptr), 0);
  con->pushKey(KEY_ESC);
  run(SETUP_PRINTER);
  // The box's top-left frame corner: column 15, row 13 (1-based).
  ASSERT_FALSE(con->shownAtInput.empty());
  // Captured screens count from 0, so column 15, row 13 is read at row 12, column 14. The last
  // screen taken while waiting for input is the one with the box on it. The prompt starts one cell
  // further right and down, inside the frame, and is 18 characters long.
  EXPECT_EQ(con->capturedRow(con->shownAtInput.size() - 1, 12, 14, 1), "┌");
  EXPECT_EQ(con->capturedRow(con->shownAtInput.size() - 1, 13, 15, 18), "Drucker Port LPT :");
  closeWindowSlot(&anchor);
}

// --- numbers ------------------------------------------------------------------

TEST_F(SetupDialogsTest, BlankerDelayTakesOneToNineThousandNineHundredNinetyNineMinutes) {
  // Both limits are tried from either side: 0 and 10000 are refused, 1 and 9999 accepted. Text
  // without a number and an empty box are refused as well. A refused row expects the 7 set before
  // the dialog.
  struct Case {
    const char* typed;
    int stored;
    bool refused;
  } cases[] = {
      {"0", 7, true},  {"10000", 7, true},    {"abc", 7, true},  {"", 7, true},
      {"1", 1, false}, {"9999", 9999, false}, {"12", 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gSetup.blankerDelay = 7;
    // The running blanker gets a value other than the record's 7. A refused entry must still leave
    // it at 7 * 60 = 420 seconds, which shows that the dialog handed the stored delay over again.
    setBlankerDelay(3);
    dialogs.log.clear();
    con->pushKey(ALT_D);
    con->pushText(c.typed);
    con->pushKey(KEY_ENTER);
    run(SETUP_BLANKER);
    EXPECT_EQ(int(gSetup.blankerDelay), c.stored);
    EXPECT_EQ(dialogs.log,
              c.refused ? std::vector<std::string>{"message: Ungültige Zeit"} : std::vector<std::string>{});
    // The blanker is given the delay in every case.
    EXPECT_EQ(blankerDelay.load(), c.stored * 60);
  }
  // The box comes preset with the delay.
  con->pushKey(KEY_ESC);
  // 12 is what the last row of the table left in the record.
  run(SETUP_BLANKER);
  EXPECT_TRUE(everShown("Zeit (min) : 12"));
}

TEST_F(SetupDialogsTest, PrinterPortTakesOneToNineAndIgnoresTheRestSilently) {
  // Rows that expect 3 are the refused ones, since 3 is put into the record before each run. "12"
  // is above the limit, "0" below it and "x" no number.
  struct Case {
    const char* typed;
    int stored;
  } cases[] = {{"12", 3}, {"0", 3}, {"x", 3}, {"7", 7}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gSetup.printerPort = 3;
    con->pushText(c.typed);
    con->pushKey(KEY_ENTER);
    run(SETUP_PRINTER);
    EXPECT_EQ(int(gSetup.printerPort), c.stored);
  }
  // Unlike the blanker box, a refused port brings no message.
  EXPECT_TRUE(dialogs.log.empty());
}

// --- sub-menus ----------------------------------------------------------------

TEST_F(SetupDialogsTest, EachSubMenuStoresItsValueAndAsksThePanelsForWhatItNeeds) {
  // Marks the rows in which the host must not be asked at all; it is compared with the row only
  // and never expected from the host.
  const Request none{-2, -2};
  struct Case {
    const char* what;
    int command;
    std::vector<KeyCode> keys;
    // A pointer to member, so that one loop can check whichever word of the record the row is
    // about.
    Le16 SetupData::*field;
    unsigned value;
    Request request;
  } cases[] = {
      {"sort by size", SETUP_SORT, {'g'}, &SetupData::sortOrder, SORT_SIZE, {SETUP_REFRESH_SORT, 0}},
      {"unsorted", SETUP_SORT, {'u'}, &SetupData::sortOrder, SORT_UNSORTED, {SETUP_REFRESH_SORT, 0}},
      {"professional",
       SETUP_USER_LEVEL,
       {'p'},
       &SetupData::userLevel,
       LEVEL_PROFESSIONAL,
       {SETUP_REFRESH_READ, 0}},
      {"one list", SETUP_LAYOUT, {'e'}, &SetupData::panelLayout, LAYOUT_ONE_LIST, {3, 4116}},
      {"list and tree", SETUP_LAYOUT, {'d'}, &SetupData::panelLayout, LAYOUT_LIST_AND_TREE, {3, 4116}},
      {"two lists", SETUP_LAYOUT, {'z'}, &SetupData::panelLayout, LAYOUT_TWO_LISTS, {3, 4116}},
      {"long display", SETUP_FILE_DISPLAY, {'l'}, &SetupData::fileDisplay, DISPLAY_SETUP_LONG, none},
      {"long without attributes",
       SETUP_FILE_DISPLAY,
       {'a'},
       &SetupData::fileDisplay,
       DISPLAY_SETUP_LONG_NO_ATTRIBUTES,
       none},
      {"without command window", SETUP_COMMAND_WINDOW, {'o'}, &SetupData::commandWindow, 1, {3, 4116}},
      {"80 x 50", SETUP_VIDEO_MODE, {DOWN, KEY_ENTER}, &SetupData::videoMode, 1, {3, 4116}},
      {"80 x 60", SETUP_VIDEO_MODE, {UP, KEY_ENTER}, &SetupData::videoMode, 2, {3, 4116}},
      {"80 x 25", SETUP_VIDEO_MODE, {KEY_ENTER}, &SetupData::videoMode, 0, {3, 4116}},
      {"commander", SETUP_EMULATION, {'c'}, &SetupData::emulation, EMULATION_COMMANDER, {3, 4116}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // After the reset the video mode menu opens at its first item, whatever is stored: DOWN gives
    // 1, UP wraps round to 2, and Enter alone gives 0 although the row before stored 2.
    resetSetupDialogsForTesting();
    host.requests.clear();
    for (KeyCode k : c.keys) con->pushKey(k);
    run(c.command);
    EXPECT_EQ(unsigned(gSetup.*c.field), c.value);
    // Checked as an empty list rather than a missing entry, so a display change that asks for
    // anything at all fails.
    if (c.request == none) {
      EXPECT_TRUE(host.requests.empty());
    } else {
      EXPECT_EQ(host.requests, std::vector<Request>{c.request});
    }
  }
  // videoModes is not cleared in the loop. It holds the three video rows in table order, which
  // shows that the host hears of a mode as well as being asked to refresh, and that other menus do
  // not report one.
  EXPECT_EQ(host.videoModes, (std::vector<int>{1, 2, 0}));
  // Esc in a sub-menu changes nothing and asks for nothing.
  host.requests.clear();
  // The rows above have moved on, so a known layout is set before Esc is tried.
  gSetup.panelLayout = LAYOUT_TWO_LISTS;
  con->pushKey(KEY_ESC);
  run(SETUP_LAYOUT);
  EXPECT_EQ(gSetup.panelLayout, LAYOUT_TWO_LISTS);
  EXPECT_TRUE(host.requests.empty());
}

// The opening position is not read directly. It follows from the stored value after Enter alone,
// or after one step and Enter.
TEST_F(SetupDialogsTest, SortAndLayoutMenusOpenAtTheCurrentValue) {
  // Enter takes the item the menu opened at.
  gSetup.sortOrder = SORT_DATE;
  // Had the menu opened at its first item, Enter would have replaced the date order by another
  // one.
  con->pushKey(KEY_ENTER);
  run(SETUP_SORT);
  EXPECT_EQ(gSetup.sortOrder, SORT_DATE);
  gSetup.sortOrder = 9;  // above the last order: opens at "^Unsortiert"
  con->pushKey(KEY_ENTER);
  run(SETUP_SORT);
  EXPECT_EQ(gSetup.sortOrder, SORT_UNSORTED);
  gSetup.panelLayout = LAYOUT_TWO_LISTS;  // layout 3 is the third item
  // One step up from the third item is the second, list and tree. The position is not the stored
  // value here: two lists is stored as 3, and 2 is no layout.
  con->pushKeys({UP, KEY_ENTER});
  run(SETUP_LAYOUT);
  EXPECT_EQ(gSetup.panelLayout, LAYOUT_LIST_AND_TREE);
}

// Both words start with values other than 0, so keeping and clearing can be told apart.
TEST_F(SetupDialogsTest, TheOwnEmulationClearsThePanelStateWords) {
  gSetup.emulation = EMULATION_COMMANDER;
  gSetup.panelState1 = 7;
  gSetup.panelState2 = 9;
  // The commander layout is chosen although it is already set. The host is still told of it and
  // asked for a refresh, which the two lists at the end count.
  con->pushKey('c');
  run(SETUP_EMULATION);
  EXPECT_EQ(gSetup.panelState1, 7);  // the commander layout keeps them
  con->pushKey('k');
  run(SETUP_EMULATION);
  EXPECT_EQ(gSetup.emulation, EMULATION_OWN);
  EXPECT_EQ(gSetup.panelState1, 0);
  EXPECT_EQ(gSetup.panelState2, 0);
  EXPECT_EQ(host.emulations, (std::vector<int>{EMULATION_COMMANDER, EMULATION_OWN}));
  EXPECT_EQ(host.requests, (std::vector<Request>{{3, 4116}, {3, 4116}}));
}

// --- colours ------------------------------------------------------------------

TEST_F(SetupDialogsTest, TheColourDialogStepsWrapsAndStoresOnEnter) {
  colorSlots[COLOR_MAIN] = 0x17;  // white on blue
  // "^Hauptfenster" (slot 2): foreground up twice, background left once.
  con->pushKeys({'h', UP, UP, LEFT, KEY_ENTER, KEY_ESC});
  run(SETUP_COLOURS);
  EXPECT_EQ(colorSlots[COLOR_MAIN], 0x09);  // light blue on black
  EXPECT_EQ(gSetup.colours[COLOR_MAIN], 0x09);
  // Two menu levels were left, but only the Enter in the dialog asks the panels to redraw.
  EXPECT_EQ(host.requests, (std::vector<Request>{{SETUP_KEEP_STATE, 4116}}));
  // The box names the colours and shows its text in them.
  bool named = false;
  // Looks through the screens of the whole run, because the state wanted is an intermediate one:
  // after the first UP the colours are 0x18, and later keys change them again.
  for (size_t n = 0; n < con->shownAtInput.size(); ++n) {
    int col = 0, row = 0;
    for (row = 0; row < 25 && !named; ++row) {
      std::string line = con->capturedRow(n, row);
      size_t at = line.find("VG : Dunkelgrau");
      if (at == std::string::npos) continue;
      // find() counts bytes, while the screen counts cells. Frame characters and umlauts take
      // several bytes each, so the text before the match is measured in characters to get its
      // column.
      col = int(charCount(line.substr(0, at)));
      EXPECT_NE(con->capturedRow(n, row + 1).find("HG : Blau"), std::string::npos);
      EXPECT_NE(con->capturedRow(n, row + 3).find("HG Cursor <>, VG ↑↓"), std::string::npos);
      // The sample text carries the colours being edited, not those of the dialog.
      EXPECT_EQ(con->capturedCell(n, col, row).attr, 0x18);
      named = true;
    }
  }
  EXPECT_TRUE(named) << "the box after the first UP: dark grey on blue";
  // Wrap-around the other way: from black on black down and right.
  colorSlots[COLOR_BACKGROUND] = 0xF0;
  con->pushKeys({END, UP, UP, KEY_ENTER, DOWN, RIGHT, KEY_ENTER, KEY_ESC});
  run(SETUP_COLOURS);
  // END is "M^onochromefarben"; UP twice reaches "^Hintergrund".
  EXPECT_EQ(colorSlots[COLOR_BACKGROUND], 0x0F);
}

// Two neighbouring slots are used: the first must keep its value after Esc, the second must be
// reached from the still open menu by a single DOWN.
TEST_F(SetupDialogsTest, EscInTheColourDialogLeavesTheSlotAndTheMenuStaysOpen) {
  colorSlots[COLOR_MAIN] = 0x17;
  colorSlots[COLOR_MAIN_FRAME] = 0x1E;
  // Esc in the dialog of slot 2, then the next item's dialog: the menu is
  // still there for it.
  con->pushKeys({'h', UP, RIGHT, KEY_ESC, DOWN, KEY_ENTER, RIGHT, KEY_ENTER, KEY_ESC});
  run(SETUP_COLOURS);
  // UP and RIGHT had made it 0x28 in the dialog; Esc drops that.
  EXPECT_EQ(colorSlots[COLOR_MAIN], 0x17);
  // The second dialog starts from its own slot: RIGHT raises the background of 0x1E from 1 to 2
  // and leaves the foreground 14.
  EXPECT_EQ(colorSlots[COLOR_MAIN_FRAME], 0x2E);
}

TEST_F(SetupDialogsTest, DefaultAndMonochromeColoursAfterAYes) {
  // expected is the colour set that must be in place afterwards, or null when the answer is not
  // Yes and nothing may change.
  struct Case {
    KeyCode item;
    Answer answer;
    const uint8_t* expected;
  } cases[] = {
      {'d', Answer::Yes, DEFAULT_COLORS},
      {'o', Answer::Yes, MONO_COLORS},
      {'d', Answer::No, nullptr},
      {'o', Answer::Cancel, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(char(c.item));
    // A filler that shows which slots were written: whatever still holds 0x42 was left alone.
    std::memset(colorSlots, 0x42, COLOR_SLOT_COUNT);
    host.requests.clear();
    dialogs.answers = {c.answer};
    dialogs.log.clear();
    // The last Esc closes the colour menu, which stays open after the question whatever the
    // answer.
    con->pushKeys({c.item, KEY_ESC});
    run(SETUP_COLOURS);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"ask: Funktion ausführen ? "});
    // The question opens with No as its preset answer, so a hasty Enter does not overwrite the
    // colours.
    EXPECT_EQ(dialogs.askDefaults.back(), false);
    if (c.expected) {
      // The 22 named slots; the reserved byte is carried along.
      EXPECT_EQ(0, std::memcmp(colorSlots, c.expected, COLOR_SLOT_COUNT - 1));
      EXPECT_EQ(colorSlots[COLOR_SLOT_COUNT - 1], 0x42);
      EXPECT_EQ(host.requests, (std::vector<Request>{{SETUP_KEEP_STATE, 4116}}));
    } else {
      // One slot stands for the rest: had a colour set been copied, this one would have been
      // written too.
      EXPECT_EQ(colorSlots[7], 0x42);
      EXPECT_TRUE(host.requests.empty());
    }
  }
}

// --- forms --------------------------------------------------------------------

// The button sits just before the closing caption: SHIFT_TAB from the first
// field reaches it.
TEST_F(SetupDialogsTest, TheKeyBarButtonStepsThroughTheBarsAndTheChoiceStays) {
  // Each bar gets a different comment, so the captured form shows which bar is on display.
  setSetupText(gSetup.keyBar1[0].comment, "bar-one");
  setSetupText(gSetup.keyBar2[0].comment, "bar-two");
  setSetupText(gSetup.keyBar3[0].comment, "bar-3");
  EXPECT_EQ(functionKeyFormBar(), 1);
  // Each Enter on the button goes one bar on, 1 to 2 to 3, and puts the cursor back into the first
  // field; that is why SHIFT_TAB is needed again before the second Enter. Esc drops edits but not
  // the choice of bar.
  con->pushKeys({SHIFT_TAB, KEY_ENTER, SHIFT_TAB, KEY_ENTER, KEY_ESC});
  run(SETUP_FUNCTION_KEYS);
  EXPECT_EQ(functionKeyFormBar(), 3);
  // Reopened: bar 3 again.
  size_t before = con->shownAtInput.size();
  con->pushKey(KEY_ESC);
  run(SETUP_FUNCTION_KEYS);
  ASSERT_GT(con->shownAtInput.size(), before);
  std::string form;
  // All 25 rows are joined into one text so that a caption can be looked for without knowing its
  // row.
  for (int row = 0; row < 25; ++row) form += con->capturedRow(before, row) + "\n";
  EXPECT_NE(form.find("bar-3"), std::string::npos) << form;
  EXPECT_EQ(form.find("bar-one"), std::string::npos) << form;
  EXPECT_NE(form.find("Kommentar :"), std::string::npos) << form;
  EXPECT_NE(form.find(" Funktionstasten definieren "), std::string::npos) << form;
  EXPECT_NE(form.find("F10       : "), std::string::npos) << form;
  EXPECT_NE(form.find("<Nächste Funktionstastenleiste>"), std::string::npos) << form;
  EXPECT_NE(form.find("< RETURN > < TAB > < SHIFT TAB > < ESC >"), std::string::npos) << form;
  // Once more round: back to bar 1.
  con->pushKeys({SHIFT_TAB, KEY_ENTER, KEY_ESC});
  run(SETUP_FUNCTION_KEYS);
  EXPECT_EQ(functionKeyFormBar(), 1);
}

TEST_F(SetupDialogsTest, TheKeyFormStoresEveryBarOnEnterAndNothingOnEsc) {
  // Bar 1: F5's comment and command; then bar 2: F5's comment.
  con->pushText("Liste");
  con->pushKey(KEY_TAB);
  con->pushText("ls -l %");
  // The cursor is in the command field. The first SHIFT_TAB goes back to the comment, the second
  // wraps to the button, and Enter there changes the bar without storing anything yet.
  con->pushKeys({SHIFT_TAB, SHIFT_TAB, KEY_ENTER});
  con->pushText("Zwei");
  // In a field Enter closes the form and stores all bars, including bar 1, which is no longer
  // shown.
  con->pushKey(KEY_ENTER);
  run(SETUP_FUNCTION_KEYS);
  EXPECT_EQ(setupText(gSetup.keyBar1[0].comment), "Liste");
  EXPECT_EQ(setupText(gSetup.keyBar1[0].command), "ls -l %");
  EXPECT_EQ(setupText(gSetup.keyBar2[0].comment), "Zwei");
  // Esc: the changes of the form are dropped, also those of a bar left
  // through the button.
  con->pushText("weg");
  // The form reopens at bar 2, where the last visit ended. "weg" therefore goes over "Zwei", and
  // after the button "auch weg" goes into bar 3; these are the two bars checked below.
  con->pushKeys({SHIFT_TAB, KEY_ENTER});
  con->pushText("auch weg");
  con->pushKey(KEY_ESC);
  run(SETUP_FUNCTION_KEYS);
  EXPECT_EQ(setupText(gSetup.keyBar2[0].comment), "Zwei");
  EXPECT_EQ(setupText(gSetup.keyBar3[0].comment), "");
}

TEST_F(SetupDialogsTest, TheDirectoryFormEditsTheTenStoredDirectories) {
  // The last of the ten entries gets a text beforehand, which shows that the form is filled from
  // the record and that the entry reached by wrapping is this one.
  setSetupText(gSetup.hotlist[9], "/old");
  // CTRL-F01, then SHIFT_TAB wraps to CTRL-F10.
  con->pushText("/home/user");
  con->pushKey(SHIFT_TAB);
  // Empties "/old" from the field before the new path is typed.
  con->pushKey(ALT_D);
  con->pushText("/srv/data");
  con->pushKey(KEY_ENTER);
  run(SETUP_DIRECTORIES);
  EXPECT_EQ(setupText(gSetup.hotlist[0]), "/home/user");
  EXPECT_EQ(setupText(gSetup.hotlist[9]), "/srv/data");
  EXPECT_TRUE(everShown(" Directories definieren "));
  EXPECT_TRUE(everShown("CTRL-F01  : "));
  EXPECT_TRUE(everShown("CTRL-F10  : "));
  EXPECT_TRUE(everShown("/old"));
  con->pushText("/gone");
  con->pushKey(KEY_ESC);
  // Typed over the first entry and left with Esc, so the path stored before must still be there.
  run(SETUP_DIRECTORIES);
  EXPECT_EQ(setupText(gSetup.hotlist[0]), "/home/user");
}

// The 24 hour switch is one bit of timeFlags and the seconds switch a word of its own. The clock
// bits share timeFlags with the first switch, so storing the form must change that one bit and
// carry the others along.
TEST_F(SetupDialogsTest, TheClockFormTogglesItsTwoSwitchesAndKeepsTheOtherFlags) {
  gSetup.timeFlags = TIME_24_HOURS | TIME_CLOCK_ON | TIME_CLOCK_CENTRED;
  gSetup.clockSeconds = 0;
  // Space toggles the switch under the cursor and Tab moves to the second one: 24 hours goes off,
  // seconds go on.
  con->pushKeys({KEY_SPACE, KEY_TAB, KEY_SPACE, KEY_ENTER});
  run(SETUP_CLOCK);
  EXPECT_EQ(gSetup.timeFlags, TIME_CLOCK_ON | TIME_CLOCK_CENTRED);
  EXPECT_EQ(gSetup.clockSeconds, 1);
  EXPECT_TRUE(everShown("24 Stunden Anzeige"));
  EXPECT_TRUE(everShown("Mit  Sekundenanzeige"));
  // Only the first switch is toggled back, which shows that the form had read its state from the
  // record.
  con->pushKeys({KEY_SPACE, KEY_ENTER});
  run(SETUP_CLOCK);
  EXPECT_EQ(gSetup.timeFlags, TIME_24_HOURS | TIME_CLOCK_ON | TIME_CLOCK_CENTRED);
  con->pushKeys({KEY_SPACE, KEY_ESC});
  run(SETUP_CLOCK);
  EXPECT_EQ(gSetup.timeFlags, TIME_24_HOURS | TIME_CLOCK_ON | TIME_CLOCK_CENTRED);
}

// --- files --------------------------------------------------------------------

TEST_F(SetupDialogsTest, TheTextConfigurationFilesOpenForEditing) {
  // The three paths come from the setup path with its extension replaced, so they lie beside
  // kx2.SET and share its name.
  run(SETUP_PREFERENCES);
  run(SETUP_USER_MENU);
  run(SETUP_ARCHIVERS);
  EXPECT_EQ(host.edited,
            (std::vector<std::string>{dir.path("kx2.pre"), dir.path("kx2.dat"), dir.path("kx2.ASE")}));
}

TEST_F(SetupDialogsTest, SavingWritesTheFileAndAFailedSaveSaysWhyAndKeepsTheOldOne) {
  setSetupText(gSetup.editor, "first");
  run(SETUP_SAVE);
  const std::string saved = dir.readFile("kx2.SET");
  ASSERT_EQ(saved.size(), SETUP_FILE_SIZE);
  // The editor text begins at offset 0x1D. The length 6 is given explicitly because the string
  // would otherwise end before its terminating zero byte, which is part of the comparison.
  EXPECT_EQ(saved.substr(0x1D, 6), std::string("first\0", 6));
  EXPECT_TRUE(dialogs.log.empty());
  // The two failures lead to different messages: an error while writing gives a fixed text, a file
  // that cannot be opened is named with its path.
  struct Case {
    FsOp op;
    int err;
    std::string message;
  } cases[] = {
      {FsOp::Write, ENOSPC, "message:  Schreibfehler ! "},
      {FsOp::Open, EACCES, "message: Datei " + dir.path("kx2.SET") + " kann nicht geöffnet werden\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dialogs.log.clear();
    // Differs from what is on disk, so a save that got through in spite of the error would show up
    // in the file.
    setSetupText(gSetup.editor, "second");
    FaultInjectingFileSystem faulty(posixFileSystem());
    faulty.failCall(c.op, 1, c.err, true);
    setFileSystem(&faulty);
    run(SETUP_SAVE);
    // faulty lives only for this round of the loop, so it has to be taken out of use before it
    // goes away and before the file is read back.
    setFileSystem(nullptr);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{c.message});
    EXPECT_EQ(dir.readFile("kx2.SET"), saved);
  }
}

// Every field a dialog changes reaches the file at its offset and comes
// back from it.
TEST_F(SetupDialogsTest, EveryChangedFieldRoundTripsThroughTheFileAtItsOffset) {
  // Replaces the text of a one-line box and confirms it. ALT_D comes first so that nothing of a
  // preset value remains.
  auto type = [&](const std::string& text) {
    con->pushKey(ALT_D);
    con->pushText(text);
    con->pushKey(KEY_ENTER);
  };
  type("/bin/ed");
  run(SETUP_EDITOR);
  type("/bin/more");
  run(SETUP_VIEWER);
  type("/bin/cat");
  run(SETUP_WORD_PROCESSOR);
  type("/bin/od");
  run(SETUP_HEX_EDITOR);
  type("/bin/cmp");
  run(SETUP_DIFFERENCES);
  // The letters pick menu items; what they store is listed in the table below, here
  // SORT_EXTENSION, and LEVEL_ADVANCED for the 'f' further down.
  con->pushKey('e');
  run(SETUP_SORT);
  type("321");
  run(SETUP_BLANKER);
  con->pushKey('f');
  run(SETUP_USER_LEVEL);
  con->pushText("Zeig");
  con->pushKey(KEY_TAB);
  con->pushText("less %");
  // Goes from the command field over the comment to the button. All three bars are edited in one
  // visit, and the single Enter at its end has to store them together.
  con->pushKeys({SHIFT_TAB, SHIFT_TAB, KEY_ENTER});
  con->pushText("Zwei");
  con->pushKeys({SHIFT_TAB, KEY_ENTER});
  con->pushText("Drei");
  con->pushKey(KEY_ENTER);
  run(SETUP_FUNCTION_KEYS);
  con->pushKey('d');
  run(SETUP_LAYOUT);
  // Tab skips the 24 hour switch, so only the seconds word goes from 0 to 1.
  con->pushKeys({KEY_TAB, KEY_SPACE, KEY_ENTER});
  run(SETUP_CLOCK);
  type("/tmp/hot");
  run(SETUP_DIRECTORIES);
  con->pushKey('o');
  run(SETUP_COMMAND_WINDOW);
  con->pushKey('a');
  run(SETUP_FILE_DISPLAY);
  con->pushKeys({DOWN, KEY_ENTER});
  run(SETUP_VIDEO_MODE);
  type("4");
  run(SETUP_PRINTER);
  con->pushKey('c');
  run(SETUP_EMULATION);
  con->pushKeys({'h', UP, KEY_ENTER, KEY_ESC});
  // The keys are only queued so far, so the starting colour can still be set. UP then takes 0x17
  // to 0x18, the byte expected at offset 0x002.
  colorSlots[COLOR_MAIN] = 0x17;
  run(SETUP_COLOURS);
  run(SETUP_SAVE);
  // A message here would mean that a value was refused or the save failed, and the comparisons
  // below would only show the consequences.
  ASSERT_TRUE(dialogs.log.empty()) << dialogs.log.front();

  const std::string file = dir.readFile("kx2.SET");
  ASSERT_EQ(file.size(), SETUP_FILE_SIZE);
  // Words lie in the file with the low byte first: 321 is 0x0141 and becomes the bytes 0x41, 0x01.
  auto word = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  // The terminating zero is compared too, so a text that runs on beyond the expected one fails.
  auto text = [](const std::string& s) { return s + '\0'; };
  // The offsets are written out as numbers instead of being taken from SetupData. A member that is
  // moved or resized then fails here, while comparing through the struct alone would still
  // succeed.
  struct Field {
    const char* what;
    size_t offset;
    std::string bytes;
  } fields[] = {
      {"colour of the main window", 0x002, std::string(1, char(0x18))},
      {"editor", 0x01D, text("/bin/ed")},
      {"viewer", 0x06E, text("/bin/more")},
      {"word processor", 0x110, text("/bin/cat")},
      {"hex editor", 0x161, text("/bin/od")},
      {"differences", 0x203, text("/bin/cmp")},
      {"sort order", 0x254, word(SORT_EXTENSION)},
      {"blanker delay", 0x256, word(321)},
      {"user level", 0x258, word(LEVEL_ADVANCED)},
      {"F5 comment, bar 1", 0x25A, text("Zeig")},
      {"F5 command, bar 1", 0x25A + 9, text("less %")},
      {"panel layout", 0x480, word(LAYOUT_LIST_AND_TREE)},
      {"clock seconds", 0x486, word(1)},
      {"CTRL-F01", 0x48A, text("/tmp/hot")},
      {"command window", 0x7B4, word(1)},
      {"file display", 0x7B6, word(DISPLAY_SETUP_LONG_NO_ATTRIBUTES)},
      {"video mode", 0x7B8, word(1)},
      {"F5 comment, bar 2", 0x7BA, text("Zwei")},
      {"F5 comment, bar 3", 0x9D6, text("Drei")},
      {"printer port", 0xBF2, word(4)},
      {"emulation", 0xBF4, word(EMULATION_COMMANDER)},
  };
  for (const Field& f : fields) EXPECT_EQ(file.substr(f.offset, f.bytes.size()), f.bytes) << f.what;

  // Loaded again into a fresh record: the same bytes.
  const SetupData written = gSetup;
  // Emptied first, so that whatever matches afterwards can only have come from the file.
  gSetup = SetupData{};
  loadSetup(gSetupPath);
  EXPECT_EQ(0, std::memcmp(&gSetup, &written, sizeof gSetup));
  // Loading writes the record back when it differs from the file; here there must be nothing to
  // change.
  EXPECT_EQ(dir.readFile("kx2.SET"), file);
}

}  // namespace
}  // namespace kx
