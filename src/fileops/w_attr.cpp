// The attribute and time dialog's work on the file.
#include "fileops/w_attr.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "panels/w_sellst.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace kx {

namespace {

// Reads and changes a file's attribute letters, modification time and long name on behalf of two
// key-driven dialogs. Each dialog loop queries the file afresh, shows the result, takes one key
// and acts on it, so a change appears on the next round and the next toggle starts from current
// values. The loops reach the user only through the screen interfaces and the file through
// fileSystem(). Errors travel as negative errno values and are shown as positive numbers.
constexpr const char* kStoredName = "user.DOSATTRIB";
constexpr const char* kLongName = "user..LONGNAME";
constexpr uint16_t kEaAscii = 0xFFFD;
// The bits that may come from the stored text. Read-only is left out because it follows from the
// file's mode.
constexpr uint8_t kStoredBits = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

// A missing, unreadable or empty attribute counts as no bits set. The text is read as hexadecimal
// with or without "0x", and text that is no number gives 0.
uint8_t readStored(const std::string& path) {
  std::vector<uint8_t> value;
  if (fileSystem().getXattr(path, kStoredName, value) <= 0) return 0;
  std::string text(value.begin(), value.end());
  return static_cast<uint8_t>(std::strtoul(text.c_str(), nullptr, 16)) & kStoredBits;
}

// Written as text without a closing zero byte: 0x22 becomes the four characters "0x22". Clearing
// the last bit stores "0x0" and keeps the attribute.
int writeStored(const std::string& path, uint8_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", bits);
  std::string s(text);
  return fileSystem().setXattr(path, kStoredName, std::vector<uint8_t>(s.begin(), s.end()));
}

uint64_t eaBytes(const std::string& path) {
  std::vector<std::string> names;
  if (fileSystem().listXattr(path, names) != 0) return 0;
  uint64_t total = 0;
  for (const std::string& n : names) {
    if (n.compare(0, 5, "user.") != 0) continue;
    std::vector<uint8_t> value;
    int64_t got = fileSystem().getXattr(path, n, value);
    // Counts the name without "user." plus the value: a stored "0x22" under user.DOSATTRIB adds 9
    // + 4 = 13 bytes.
    if (got >= 0) total += n.size() - 5 + static_cast<uint64_t>(got);
  }
  return total;
}

// The century rule matters within the accepted years: 2000 is a leap year, 2100 is not.
bool leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

// Only a failed look-up is an error, and info is then left untouched. Attributes that cannot be
// read just show as no stored bits and size 0.
int queryAttrInfo(const std::string& path, AttrInfo& info) {
  FileStat st;
  if (int rc = fileSystem().statAt(AT_CWD, path, st, true); rc != 0) return rc;
  info.stored = readStored(path);
  std::string name = lastComponent(path);
  info.attributes = attributesOf(name.c_str(), st.mode, info.stored);
  info.mode = st.mode;
  packLocalTime(st.mtimeSec, info.date, info.time);
  info.eaSize = eaBytes(path);
  return 0;
}

// Works from info rather than from the file, so info must come from a recent query; an old one
// would write back outdated permissions or stored bits.
int toggleAttribute(const std::string& path, const AttrInfo& info, uint32_t bit) {
  if (bit == ATTR_READONLY) {
    constexpr uint32_t kOwnerWrite = 0200;
    constexpr uint32_t kAllWrite = 0222;
    // Drops the file type but keeps the set-id and sticky bits, which the chmod would otherwise
    // clear.
    uint32_t perms = info.mode & 07777;
    // Two toggles need not restore the mode: 0664 becomes 0444, then 0644, as only the owner gets
    // the write bit back.
    uint32_t next = (info.attributes & ATTR_READONLY) ? (perms | kOwnerWrite) : (perms & ~kAllWrite);
    return fileSystem().chmodAt(AT_CWD, path, next);
  }
  return writeStored(path, static_cast<uint8_t>(info.stored ^ bit));
}

std::string timeText(uint32_t time) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", entryHour(time), entryMinute(time));
  return buf;
}

std::string dateText(uint32_t date) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%4d", entryDay(date), entryMonth(date), entryYear(date));
  return buf;
}

bool parseTypedTime(const std::string& text, int& hours, int& minutes) {
  hours = minutes = 0;
  // Fields that are not reached keep the 0 set above, so "7" is taken as 7:00 and an empty text as
  // midnight.
  std::sscanf(text.c_str(), "%2d:%2d", &hours, &minutes);
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

bool parseTypedDate(const std::string& text, int& day, int& month, int& year) {
  day = month = year = 0;
  std::sscanf(text.c_str(), "%2d.%2d.%4d", &day, &month, &year);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table is indexed with month - 1. A date typed in part fails here, because
  // its missing fields are 0. The years are those that the packed date can hold: 1980 + 127 =
  // 2107.
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
  return day <= last;
}

// Expects checked values: mktime would quietly turn 31 February into a day in March.
int setModificationTime(const std::string& path, int year, int month, int day, int hours, int minutes) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hours;
  local.tm_min = minutes;
  // Lets mktime work out whether summer time applies on that date; a fixed 0 would shift summer
  // times by an hour.
  local.tm_isdst = -1;
  time_t t = std::mktime(&local);
  // For the years that parseTypedDate accepts, -1 cannot be a real time, so it means failure.
  if (t == static_cast<time_t>(-1)) return -EINVAL;
  return fileSystem().setModificationTimeAt(AT_CWD, path, t);
}

namespace {

// Asks for a time, then a date, each until it is a real one or the edit
// is left without Enter. True with all five fields on Enter twice.
bool askTimeAndDate(AttrScreen& screen, const AttrInfo& info, int fields[5]) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%2.2d:%02d", entryHour(info.time), entryMinute(info.time));
  std::string time = buf;
  for (;;) {
    if (screen.editField(2, time) != KEY_ENTER) return false;
    // A refused text stays in the field, so the user corrects it instead of starting over. Leaving
    // the date edit later also drops the time accepted here, as nothing has been written yet.
    if (parseTypedTime(time, fields[3], fields[4])) break;
    screen.beep();
  }
  std::snprintf(buf, sizeof buf, "%2.2d.%02d.%4d", entryDay(info.date), entryMonth(info.date),
                entryYear(info.date));
  std::string date = buf;
  for (;;) {
    if (screen.editField(3, date) != KEY_ENTER) return false;
    if (parseTypedDate(date, fields[0], fields[1], fields[2])) return true;
    screen.beep();
  }
}

std::string setError(int rc) {
  return "DosSetPathInfo Fehler " + std::to_string(-rc);
}

// One key of the attribute letters or T; the rest is the caller's.
void applyKey(const std::string& path, AttrScreen& screen, const AttrInfo& info, KeyCode key) {
  // 0 stands for a key that is no attribute letter.
  uint32_t bit = key == 'A'   ? ATTR_ARCHIVE
                 : key == 'R' ? ATTR_READONLY
                 : key == 'H' ? ATTR_HIDDEN
                 : key == 'S' ? ATTR_SYSTEM
                              : 0;
  if (bit) {
    if (int rc = toggleAttribute(path, info, bit); rc != 0) screen.message(setError(rc));
    return;
  }
  // T does nothing on a directory.
  if (key != 'T' || (info.attributes & ATTR_DIRECTORY)) return;
  int f[5] = {};  // day, month, year, hours, minutes
  if (!askTimeAndDate(screen, info, f)) return;
  if (int rc = setModificationTime(path, f[2], f[1], f[0], f[3], f[4]); rc != 0) screen.message(setError(rc));
}

KeyCode upperKey(KeyCode key) {
  return key >= 'a' && key <= 'z' ? key - 32 : key;
}

}  // namespace

int runAttributeDialog(const std::string& path, AttrScreen& screen) {
  FileStat st;
  // Opening is tried on regular files alone, since opening a pipe or a device can wait or have
  // effects of its own. A failure is reported, but the dialog still runs.
  if (fileSystem().statAt(AT_CWD, path, st, true) == 0 && st.isRegular()) {
    UniqueFd probe(fileSystem().openAt(AT_CWD, path, OPEN_READ | OPEN_NON_BLOCKING));
    if (!probe.valid()) screen.message("Datei " + path + " kann nicht geöffnet werden\n");
  }
  for (;;) {
    AttrInfo info;
    int rc = queryAttrInfo(path, info);
    if (rc != 0) screen.message("DosQueryPathInfo Fehler " + std::to_string(-rc));
    screen.show(info);
    KeyCode key = upperKey(screen.readKey());
    if (key == KEY_ENTER || key == KEY_ESC) return 0;
    // After a failed query info holds zeros; R would then compute a mode of 0 and take every
    // permission away.
    if (rc == 0) applyKey(path, screen, info, key);
  }
}

int readLongNameOf(const std::string& path, std::string& name) {
  name.clear();
  std::vector<uint8_t> value;
  int64_t got = fileSystem().getXattr(path, kLongName, value);
  if (got < 0) return static_cast<int>(got);
  // A value too short for the type and length header counts as an empty name, not as an error.
  if (value.size() < 4) return 0;
  size_t length = value[2] | (value[3] << 8);
  // The stored length is capped by the bytes present: a length of 10 in a value of 6 bytes gives 2
  // characters.
  name.assign(value.begin() + 4, value.begin() + 4 + std::min(length, value.size() - 4));
  return 0;
}

int writeLongNameOf(const std::string& path, const std::string& name) {
  // The value of an ASCII EA: its type code, the length, the text.
  std::vector<uint8_t> value(4 + name.size());
  // The length counts the text alone, without a closing zero: "ab" is stored as FD FF 02 00 and
  // the two letters. That length matches the size, so eaValueAccepted lets a copy take it along.
  value[0] = static_cast<uint8_t>(kEaAscii & 0xFF);
  value[1] = static_cast<uint8_t>(kEaAscii >> 8);
  value[2] = static_cast<uint8_t>(name.size() & 0xFF);
  value[3] = static_cast<uint8_t>(name.size() >> 8);
  std::copy(name.begin(), name.end(), value.begin() + 4);
  return fileSystem().setXattr(path, kLongName, value);
}

int runEaView(const std::string& path, EaScreen& screen) {
  for (;;) {
    AttrInfo info;
    int rc = queryAttrInfo(path, info);
    if (rc != 0) screen.message("DosQueryPathInfo Fehler " + std::to_string(-rc));
    screen.show(info);
    KeyCode key = upperKey(screen.readKey());
    if (key == KEY_ENTER || key == KEY_ESC) return 0;
    if (key != 'N' && key != 'S') continue;
    std::string name;
    (void)readLongNameOf(path, name);
    screen.showLongName(name);
    // S first shows the current name, then offers it for editing; leaving the input without Enter
    // writes nothing. A missing long name starts as an empty text.
    if (key == 'S' && screen.inputLongName(name)) {
      if (int w = writeLongNameOf(path, name); w != 0) screen.message(setError(w));
    }
  }
}

}  // namespace kx
