// Context help: the text of a topic from the plain-text help file beside
// the setup file, shown page by page in the information window.
#pragma once

#include <string>

namespace kx {

// The help file: the setup path with the extension "hlp". Until the
// start-up names it, the file shipped with the program is used.
void setHelpFile(const std::string& path);
const std::string& helpFile();

// Shows a topic and returns when the user has read it; nothing while help
// is already on screen.
void showHelp(int topic);
bool helpShowing();

// Help topic 51, then one line about the program in a status box.
void showAbout();
// The about box's line (kept scrambled in the program).
std::string aboutLine();

}  // namespace kx
