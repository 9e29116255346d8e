// The attribute and time dialog of a file and its EA view. The attribute
// letters map onto the system this way: R is the write permission (set:
// every write bit cleared; cleared: the owner may write again), H, S and A
// are stored bits in the extended attribute user.DOSATTRIB ("0x%x"), and H
// also shows for names that begin with ".". Only what the user changes is
// written back: a bit when it is toggled, the time only when a new one was
// typed and confirmed, so that looking at a file leaves it as it was.
#pragma once

#include <cstdint>
#include <string>

#include "panels/w_sellst_display.h"  // attributeLetters
#include "platform/keycodes.h"

namespace kx {

// A file's information as the dialogs show it.
struct AttrInfo {
  uint32_t attributes = 0;  // ATTR_* bits of w_sellst
  uint32_t date = 0;        // packed: day + month * 32 + (year - 1980) * 512
  uint32_t time = 0;        // packed: seconds / 2 + minutes * 32 + hours * 2048
  uint8_t stored = 0;       // the stored H, S and A bits
  uint32_t mode = 0;
  uint64_t eaSize = 0;  // the bytes of the file's extended attributes
};

// 0, or -errno of the look-up.
int queryAttrInfo(const std::string& path, AttrInfo& info);
// Toggles ATTR_READONLY, ATTR_HIDDEN, ATTR_SYSTEM or ATTR_ARCHIVE. 0 or -errno.
int toggleAttribute(const std::string& path, const AttrInfo& info, uint32_t bit);

// "%02d:%02d" and "%02d.%02d.%4d" of the packed values.
std::string timeText(uint32_t time);
std::string dateText(uint32_t date);

// Reads a typed time ("%2d:%2d") or date ("%2d.%2d.%4d"); fields that
// cannot be read count as 0. False when the result is not a real time or
// date (hours 0-23, minutes 0-59, a day of that month, years 1980-2107).
bool parseTypedTime(const std::string& text, int& hours, int& minutes);
bool parseTypedDate(const std::string& text, int& day, int& month, int& year);
// Sets the modification time to that local date and time, seconds 0.
int setModificationTime(const std::string& path, int year, int month, int day, int hours, int minutes);

// What the attribute dialog needs from the screen; tests script it.
class AttrScreen {
 public:
  virtual ~AttrScreen() = default;
  // Shows time, date and attribute letters in rows 2 to 4.
  virtual void show(const AttrInfo& info) = 0;
  virtual KeyCode readKey() = 0;
  // Edits text in place in row 2 (time) or 3 (date); the key that ended it.
  virtual KeyCode editField(int row, std::string& text) = 0;
  virtual void beep() = 0;
  virtual void message(const std::string& text) = 0;
};

// The dialog's loop on the file at path until Enter or Esc. Always 0.
int runAttributeDialog(const std::string& path, AttrScreen& screen);
// The dialog on the screen: the message window with its mouse areas.
int attributeDialog(const std::string& path, uint32_t attributes);

// The long name of a file (".LONGNAME"); 0, or an error code.
int readLongNameOf(const std::string& path, std::string& name);
int writeLongNameOf(const std::string& path, const std::string& name);

// The EA view: the same data, the size of the extended attributes and the
// long name (N shows it, S changes it).
class EaScreen : public AttrScreen {
 public:
  virtual void showLongName(const std::string& name) = 0;
  // The input "Name :" prefilled with name; true on Enter.
  virtual bool inputLongName(std::string& name) = 0;
};
int runEaView(const std::string& path, EaScreen& screen);
int eaView(const std::string& path);

}  // namespace kx
