// Context help: the text of a topic from the plain-text help file beside
// the setup file, shown page by page in the information window.
#pragma once

#include <string>

namespace kx {

// The help file: the setup path with the extension "hlp"; the file shipped
// with the program while no setup path is known. setHelpFile names another
// one (an empty path goes back to the rule).
void setHelpFile(const std::string& path);
std::string helpFile();
// Where the help file is looked for: beside the setup file (its path with
// the extension "hlp") while that copy is there, else in the share
// directory. The shell sets it once the setup path is known.
void setHelpLocation(const std::string& setupPath, const std::string& shareDir);

// Shows a topic and returns when the user has read it; nothing while help
// is already on screen.
void showHelp(int topic);
bool helpShowing();

// Help topic 51, then one line about the program in a status box.
void showAbout();
// The about box's line (kept scrambled in the program).
std::string aboutLine();

}  // namespace kx
