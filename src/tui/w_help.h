// Context help: the text of a topic from the plain-text help file beside
// the setup file, shown page by page in the information window.
#pragma once

#include <string>

namespace kx {

// The help file named by setHelpFile; the file shipped with the program
// while none is named (an empty path goes back to it).
void setHelpFile(const std::string& path);
std::string helpFile();
// The help file that belongs to a setup file: its path with the extension
// "hlp"; the shipped file for an empty path.
std::string helpFileBeside(const std::string& setupPath);

// Shows a topic and returns when the user has read it; nothing while help
// is already on screen.
void showHelp(int topic);
bool helpShowing();

// Help topic 51, then one line about the program in a status box.
void showAbout();
// The about box's line (kept scrambled in the program).
std::string aboutLine();

}  // namespace kx
