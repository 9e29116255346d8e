#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "test_support/temp_dir.h"
#include "test_support/tui_input_fixture.h"
#include "tui/w_help.h"

namespace kx {
namespace {

using KeyStreamTest = TuiInputTest;

TEST_F(KeyStreamTest, CtrlOrAltAloneGivesTheShiftChangeCodeOnPressAndRelease) {
  con->pushModifiers(true, false);
  con->pushModifiers(false, false);
  con->pushModifiers(false, true);
  con->pushModifiers(true, true);  // both: neither flag
  con->pushKey('x');
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_TRUE(ctrlHeld());
  EXPECT_FALSE(altHeld());
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_FALSE(ctrlHeld());
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_TRUE(altHeld());
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_FALSE(altHeld());
  EXPECT_FALSE(ctrlHeld());
  EXPECT_EQ(readKey(), 'x');
}

TEST_F(KeyStreamTest, ShiftStateReportedByTheConsoleAloneAlsoGivesTheCode) {
  // The Linux console reports Ctrl only through the polled shift state.
  con->ctrlDown = true;
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_TRUE(ctrlHeld());
  con->ctrlDown = false;
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
  EXPECT_FALSE(ctrlHeld());
}

TEST_F(KeyStreamTest, TerminalResizeWakesTheCallerWithTheShiftChangeCode) {
  InputEvent resize;
  resize.type = InputEvent::Type::Resize;
  con->pushEvent(resize);
  EXPECT_EQ(readKey(), KEY_SHIFT_CHANGE);
}

TEST_F(KeyStreamTest, OrdinaryCodesPassUnchanged) {
  const KeyCode codes[] = {CTRL_S, ALT_S, SHIFT_TAB, GREY_PLUS, '+', F5, KEY_UNICODE_BASE + 0x65E5, 0xFC};
  for (KeyCode c : codes) con->pushKey(c);
  for (KeyCode c : codes) EXPECT_EQ(readKey(), c);
}

TEST(AltLetterTest, MapsTheAltLettersByKeyboardRow) {
  struct Case {
    KeyCode code;
    int keepOther;
    int want;
  } cases[] = {{ALT_Q, 0, 'Q'}, {ALT_P, 0, 'P'}, {ALT_A, 0, 'A'}, {ALT_L, 0, 'L'}, {ALT_Z, 0, 'Z'},
               {ALT_M, 0, 'M'}, {ALT_D, 1, 'D'}, {F1, 0, 0},      {F1, 1, F1},     {'a', 1, 'a'},
               {282, 0, 0},     {285, 1, 285},   {299, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(altLetter(c.code, c.keepOther), c.want) << c.code;
}

int g_hotkeyRuns = 0;
KeyCode g_keyInsideHotkey = 0;
void userMenuHotkey() {
  ++g_hotkeyRuns;
  // A second ALT_F7 while the user menu runs is not re-entered.
  g_keyInsideHotkey = readKey();
}

TEST_F(KeyStreamTest, AltF7RunsTheUserMenuOnceWithoutEmulationAndIsDeliveredWithOne) {
  g_hotkeyRuns = 0;
  setUserMenuHotkey(userMenuHotkey);
  con->pushKeys({ALT_F7, ALT_F7, 'a', 'b'});
  EXPECT_EQ(readKey(), 'b');
  EXPECT_EQ(g_hotkeyRuns, 1);
  EXPECT_EQ(g_keyInsideHotkey, 'a');

  keyEmulation = 1;
  con->pushKey(ALT_F7);
  EXPECT_EQ(readKey(), ALT_F7);
  EXPECT_EQ(g_hotkeyRuns, 1);
}

TEST_F(KeyStreamTest, DiagnosticKeysActAndAreDeliveredToo) {
  // ALT_F9 shows the free memory in a message box that waits for a key.
  con->pushKeys({ALT_F9, 'q'});
  EXPECT_EQ(readKey(), ALT_F9);
  EXPECT_TRUE(everShown("Freier Speicher"));

  // ALT_F10 writes a screen picture into the current directory.
  TempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.root());
  resetScreenshotCounterForTesting();
  con->pushKey(ALT_F10);
  EXPECT_EQ(readKey(), ALT_F10);
  EXPECT_TRUE(dir.exists("__kx_00.pic"));
  std::filesystem::current_path(old);
}

TEST_F(KeyStreamTest, F1ShowsTheCurrentWindowsTopicAndBeepsInsideHelp) {
  Window* w = nullptr;
  ASSERT_EQ(openWindow(&w, 10, 5, 30, 6, 0x17, 0x17, WIN_SINGLE | WIN_CLEAR, nullptr), 0);
  w->helpTopic = 62;
  // F1 opens help 62; F1 inside it only beeps; x closes it; y is delivered.
  con->pushKeys({F1, F1, 'x', 'y'});
  EXPECT_EQ(readKey(), 'y');
  EXPECT_TRUE(everShown("HELP 62"));
  EXPECT_TRUE(everShown("Kopieren"));
  ASSERT_EQ(con->beeps.size(), 1u);
  EXPECT_EQ(con->beeps[0].frequencyHz, 3000);
  EXPECT_EQ(con->beeps[0].durationMs, 55);
  EXPECT_FALSE(shownNow("HELP 62"));
  closeWindow(w);
}

TEST_F(KeyStreamTest, KeyDisplayShowsEveryCodeInHexadecimal) {
  setKeyDisplay(true);
  con->pushKey(CTRL_S);
  EXPECT_EQ(readKey(), CTRL_S);
  EXPECT_EQ(shownText(22, 1, 13), " Gesamt 413 #");
  flushKeys();
  EXPECT_EQ(shownText(22, 1, 8), "Flushkey");
}

// The screen drawn after a key covers the display; it is there again while
// the program waits for the next key.
TEST_F(KeyStreamTest, KeyDisplayIsShownAgainWhileTheNextKeyIsAwaited) {
  setKeyDisplay(true);
  con->pushKeys({'a', 'b'});
  EXPECT_EQ(readKey(), 'a');
  putText(std::string(20, '-'), 1, 22, 19, PUT_ABSOLUTE);
  EXPECT_EQ(readKey(), 'b');
  ASSERT_EQ(con->shownAtInput.size(), 2u);
  EXPECT_EQ(con->capturedRow(1, 22, 1, 12), " Gesamt 61 #");
}

TEST_F(KeyStreamTest, PollAndWaitDoNotBlock) {
  EXPECT_EQ(pollKey(), 0);
  uint64_t start = nowMs();
  EXPECT_EQ(waitKey(10), 0);
  EXPECT_GE(nowMs() - start, 320u);
  con->pushKeys({'a', 'b', 'c'});
  EXPECT_EQ(waitKey(10), 'a');
  flushKeys();
  EXPECT_EQ(con->pendingInput(), 0u);
  EXPECT_EQ(pollKey(), 0);
}

// --- macros ---

TEST_F(KeyStreamTest, RecordingStopsAt512CodesWithTheMessageAndPlaysBackExactly512) {
  con->pushKey(ALT_1);
  for (int i = 0; i < 513; ++i) con->pushKey('a' + i % 26);
  for (int i = 0; i < 513; ++i) ASSERT_EQ(readKey(), 'a' + i % 26) << i;
  EXPECT_FALSE(macroRecording());
  EXPECT_EQ(macroLength(), MACRO_CAPACITY);
  EXPECT_TRUE(clock.shownDuringPause("Macro Anfang"));
  EXPECT_TRUE(clock.shownDuringPause(" Macro zu lang, Aufzeichnung beendet ! "));

  con->pushKey(ALT_3);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(readKey(), 'a' + i % 26) << i;
  EXPECT_FALSE(macroPlaying());
  con->pushKey('!');
  EXPECT_EQ(readKey(), '!');
}

TEST_F(KeyStreamTest, TooLongMacroMessageIsShownForItsTime) {
  con->pushKey(ALT_1);
  for (int i = 0; i < 512; ++i) con->pushKey('x');
  for (int i = 0; i < 512; ++i) ASSERT_EQ(readKey(), 'x');
  // The message stays for 1280 ms, then the screen is as before.
  con->pushKey('y');
  uint64_t before = nowMs();
  EXPECT_EQ(readKey(), 'y');
  EXPECT_GE(nowMs() - before, 1280u);
  EXPECT_FALSE(shownNow("Macro zu lang"));
  EXPECT_EQ(macroLength(), 512);
}

TEST_F(KeyStreamTest, MacroKeysThemselvesAreNeverRecorded) {
  con->pushKeys({ALT_1, 'a', ALT_3, 'b', ALT_1});
  con->pushKey('z');
  EXPECT_EQ(readKey(), 'a');
  // ALT_3 while recording: "Macro nicht definiert" waits for a key (b),
  // which is user input like any other and recorded.
  EXPECT_EQ(readKey(), 'z');
  EXPECT_TRUE(everShown("Macro nicht definiert"));
  EXPECT_TRUE(clock.shownDuringPause("Macro Ende"));
  ASSERT_EQ(macroLength(), 2);
  EXPECT_EQ(macroCode(0), 'a');
  EXPECT_EQ(macroCode(1), 'b');
}

TEST_F(KeyStreamTest, AltTwoWithoutMacroShowsNotDefined) {
  con->pushKeys({ALT_2, ' ', 'k'});
  EXPECT_EQ(readKey(), 'k');
  EXPECT_TRUE(everShown("Macro nicht definiert"));
}

TEST_F(KeyStreamTest, AltTwoAsksForTheCountAndPlaysThatManyTimes) {
  con->pushKeys({ALT_1, 'a', 'b', ALT_1});
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(readKey(), 'b');
  con->pushKey('z');
  EXPECT_EQ(readKey(), 'z');  // ALT_1 ends recording first
  setInsertMode(false);
  // The preset "1" is replaced by the first typed digit; a letter is refused.
  con->pushKeys({ALT_2, 'x', '3', KEY_ENTER});
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(readKey(), 'a') << round;
    EXPECT_EQ(readKey(), 'b') << round;
  }
  EXPECT_FALSE(macroPlaying());
  EXPECT_TRUE(everShown("Anzahl: 1"));
  EXPECT_TRUE(everShown("< ABBRUCH >"));
  // Afterwards the any range is in force and the insert mode as before.
  EXPECT_EQ(charRange(), CHARS_ANY);
  EXPECT_FALSE(insertMode());
}

TEST_F(KeyStreamTest, EscDuringPlaybackStopsItAndDeliversZero) {
  con->pushKeys({ALT_1, 'a', 'b', 'c', ALT_1, 'z'});
  for (KeyCode k : {'a', 'b', 'c', 'z'}) EXPECT_EQ(readKey(), k);
  // Keys typed during playback are read and thrown away; Esc stops it.
  con->pushKeys({ALT_2, '5', KEY_ENTER, 'q', 'r', KEY_ESC, 'y'});
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(readKey(), 'b');
  EXPECT_EQ(readKey(), 0);
  EXPECT_FALSE(macroPlaying());
  EXPECT_EQ(readKey(), 'y');
}

// --- blanker ---

TEST(BlankerDelayTest, SetupMinutesBecomeTicks) {
  struct Case {
    int minutes;
    int ticks;
  } cases[] = {{1, 60}, {10, 600}, {0, 300}, {29999, 29999 * 60}, {30000, 300}, {-3, 300}};
  for (const Case& c : cases) {
    setBlankerDelay(c.minutes);
    EXPECT_EQ(blankerDelay.load(), c.ticks) << c.minutes;
  }
  setBlankerDelay(5);
}

TEST_F(KeyStreamTest, BlankerStartsAfterTheDelayAndTheStoppingKeyIsDiscarded) {
  paintPattern();
  const std::vector<Cell> before = shownCells();
  setBlankerDelay(1);
  ticks = 60;
  blankerClockTick(false);
  EXPECT_FALSE(blankerOn()) << "starts only once more than the delay has passed";
  ticks = 61;
  blankerClockTick(true);
  EXPECT_FALSE(blankerOn()) << "never while a child program runs";
  blankerClockTick(false);
  ASSERT_TRUE(blankerOn());
  for (int row = 0; row < screenRows; ++row) EXPECT_EQ(shownText(row), std::string(80, ' ')) << row;

  // The steps draw only dots (and later the banner) on the dark screen.
  for (int step = 0; step < 50; ++step) blankerClockTick(false);
  int dots = 0;
  for (const Cell& c : con->shown()) {
    if (c.ch == U'·')
      ++dots;
    else
      EXPECT_EQ(c.ch, U' ');
  }
  EXPECT_GT(dots, 0);

  ticks = 70;
  con->pushKeys({'x', 'y'});
  EXPECT_EQ(readKey(), 'y');
  EXPECT_FALSE(blankerOn());
  EXPECT_EQ(shownCells(), before);
  EXPECT_EQ(lastActivity.load(), 70);
  blankerClockTick(false);
  EXPECT_FALSE(blankerOn());
}

TEST_F(KeyStreamTest, AGlobalKeyOnTheDarkScreenOnlyWakesIt) {
  paintPattern();
  const std::vector<Cell> before = shownCells();
  startBlanker();
  con->pushKeys({F1, ALT_1, 'k'});
  EXPECT_EQ(readKey(), 'k') << "F1 woke the screen, ALT_1 went to the recorder";
  EXPECT_FALSE(everShown("HELP"));
  EXPECT_TRUE(macroRecording());
  EXPECT_EQ(shownCells(), before);
}

TEST_F(KeyStreamTest, BlankerWritesItsBannerOneCharacterPerStep) {
  startBlanker();
  std::string banner = blankerBanner();
  int steps = 60 + static_cast<int>(charCount(banner));
  for (int step = 0; step < steps; ++step) blankerStep();
  // The dots move over at most one cell per step, so nearly the whole
  // banner stands; find its longest visible head.
  bool found = false;
  for (int row = 0; row < screenRows && !found; ++row) {
    found = shownText(row).find(banner.substr(0, 6)) != std::string::npos;
  }
  EXPECT_TRUE(found);
  // After the banner the next step clears the screen again.
  blankerStep();
  int nonBlank = 0;
  for (const Cell& c : con->shown()) nonBlank += c.ch != U' ';
  EXPECT_LE(nonBlank, 1);
  stopBlanker();
}

TEST_F(KeyStreamTest, ClockThreadAnimatingWhileKeysStopTheBlankerNeverLeavesDotsBehind) {
  paintPattern();
  const std::vector<Cell> before = shownCells();
  setBlankerDelay(1);
  ticks = 1000;
  lastActivity = 0;
  std::atomic<bool> done{false};
  // The clock thread starts the blanker again whenever a key stopped it
  // (lastActivity is held back below) and animates it in between.
  std::thread clockThread([&] {
    while (!done) {
      lastActivity = 0;
      blankerClockTick(false);
    }
  });
  // Each key either stops the blanker (and is dropped) or is delivered.
  for (int i = 0; i < 300; ++i) {
    con->pushKey('a');
    pollKey();
  }
  done = true;
  clockThread.join();
  stopBlanker();
  EXPECT_EQ(shownCells(), before);
}

TEST_F(KeyStreamTest, TextOutputAfterTheBlankerStopsKeepsTheRestoredScreen) {
  paintPattern();
  startBlanker();
  stopBlanker();
  EXPECT_EQ(shownText(0, 0, 3), "abc");
  stopBlanker();  // a second stop changes nothing
  EXPECT_EQ(shownText(0, 0, 3), "abc");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

using TypeAheadTest = TuiInputTest;

TEST_F(TypeAheadTest, KeysTypedDuringALongOperationAreKeptInOrder) {
  con->pushKeys({DOWN, 'a'});
  EXPECT_FALSE(escapePressed());
  con->pushKey('b');
  EXPECT_FALSE(escapePressed());  // 'b' goes behind what was kept before
  EXPECT_FALSE(escapePressed());
  EXPECT_EQ(readKey(), DOWN);
  EXPECT_EQ(pollKey(), 'a');
  EXPECT_EQ(pollKey(), 'b');
  EXPECT_EQ(pollKey(), 0);
}

TEST_F(TypeAheadTest, EscIsSeenBehindKeptKeysAndIsNotDeliveredAgain) {
  con->pushKey('x');
  EXPECT_FALSE(escapePressed());
  con->pushKey(KEY_ESC);
  EXPECT_TRUE(escapePressed());
  EXPECT_EQ(pollKey(), 'x');
  EXPECT_EQ(pollKey(), 0);
}

TEST_F(TypeAheadTest, FlushingDiscardsKeptKeys) {
  con->pushKeys({'p', 'q'});
  EXPECT_FALSE(escapePressed());
  flushKeys();
  EXPECT_EQ(pollKey(), 0);
}

}  // namespace
}  // namespace kx
