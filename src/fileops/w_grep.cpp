// The text search in one file and its search forms.
#include "fileops/w_grep.h"

#include <string.h>

#include <cstring>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <vector>

#include "platform/fs.h"
#include "tui/w_edit.h"

namespace kx {

namespace {

HitEditor& hitEditor() {
  static HitEditor editor;
  return editor;
}

inline unsigned char upperByte(unsigned char c, unsigned char previous) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // The second byte of a UTF-8 Latin-1 small letter (U+00E0..U+00FE
  // without the division sign U+00F7).
  if (previous == 0xC3 && c >= 0xA0 && c <= 0xBE && c != 0xB7) return static_cast<unsigned char>(c - 32);
  return c;
}

// Byte-wise search for binary data.
size_t findBinary(const char* buffer, size_t length, std::string_view text, bool ignoreCase) {
  const auto* data = reinterpret_cast<const unsigned char*>(buffer);
  unsigned char first = static_cast<unsigned char>(text[0]);
  unsigned char other = first;
  if (ignoreCase && first >= 'A' && first <= 'Z') other = static_cast<unsigned char>(first + 32);
  size_t pos = 0;
  while (pos + text.size() <= length) {
    const void* a = memchr(data + pos, first, length - pos);
    const void* b = other != first ? memchr(data + pos, other, length - pos) : nullptr;
    const unsigned char* hit = static_cast<const unsigned char*>(a);
    if (!hit || (b && b < a)) hit = static_cast<const unsigned char*>(b);
    if (!hit) return TEXT_NOT_FOUND;
    size_t at = static_cast<size_t>(hit - data);
    if (at + text.size() > length) return TEXT_NOT_FOUND;
    bool same = true;
    for (size_t i = 1; i < text.size() && same; ++i) {
      unsigned char c = data[at + i];
      if (ignoreCase) c = upperByte(c, data[at + i - 1]);
      same = c == static_cast<unsigned char>(text[i]);
    }
    if (same) return at;
    pos = at + 1;
  }
  return TEXT_NOT_FOUND;
}

std::string cannotOpen(const std::string& name) {
  return "Datei " + name + " kann nicht geöffnet werden\n";
}

// Reads up to length bytes; the count read (less only at the end).
// The read stops early once the size the file had when it was looked up
// is reached, which saves the read that would only report its end.
size_t readBlock(int fd, char* buf, size_t length, uint64_t remaining) {
  size_t done = 0;
  while (done < length && done < remaining) {
    int64_t n = fileSystem().read(fd, buf + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// The text shown for a hit: from the start of its line to the end of the
// block, at most GREP_SHOWN_MAX bytes.
std::string_view shownText(const char* block, size_t length, size_t hit) {
  size_t start = hit;
  while (start > 0) {
    unsigned char c = static_cast<unsigned char>(block[start - 1]);
    if (c == '\r' || c == '\n' || c < 32) break;
    --start;
  }
  return std::string_view(block + start, std::min(length - start, GREP_SHOWN_MAX));
}

// ASCII letters only, sixteen bytes at a time where the processor can:
// enough for a search text without bytes above 127, whose matches never
// depend on how the other bytes are cased.
void upperAscii(const char* in, char* out, size_t length) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8('a' - 1);
  const __m128i above = _mm_set1_epi8('z' + 1);
  const __m128i flip = _mm_set1_epi8(0x20);
  for (; i + 16 <= length; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // Signed compares: bytes above 127 are negative and stay as they are.
    __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
    v = _mm_xor_si128(v, _mm_and_si128(lower, flip));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    out[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 127) return false;
  return true;
}

}  // namespace

void upperCaseForSearch(const char* in, char* out, size_t length) {
  unsigned char previous = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    out[i] = static_cast<char>(upperByte(c, previous));
    previous = c;
  }
}

std::string upperCaseForSearch(std::string_view text) {
  std::string out(text.size(), '\0');
  upperCaseForSearch(text.data(), out.data(), text.size());
  return out;
}

size_t findText(const char* buffer, size_t length, std::string_view text, bool binary, bool ignoreCase) {
  if (text.empty() || text.size() > length) return TEXT_NOT_FOUND;
  if (binary) return findBinary(buffer, length, text, ignoreCase);
  if (!ignoreCase) {
    const void* hit = memmem(buffer, length, text.data(), text.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - buffer) : TEXT_NOT_FOUND;
  }
  std::unique_ptr<char[]> upper(new char[length]);
  upperCaseForSearch(buffer, upper.get(), length);
  return findText(upper.get(), length, text, false, false);
}

void setHitEditor(HitEditor editor) {
  hitEditor() = std::move(editor);
}

int searchTextInFile(const std::string& path, const std::string& text, bool showHits, bool ignoreCase,
                     Dialogs& dialogs, HitDisplay& display) {
  return searchTextInFileAt(AT_CWD, path, path, text, showHits, ignoreCase, dialogs, display);
}

int searchTextInFileAt(int dirFd, const std::string& name, const std::string& path, const std::string& text,
                       bool showHits, bool ignoreCase, Dialogs& dialogs, HitDisplay& display) {
  FileStat st;
  int fd = -1;
  if (fileSystem().statAt(dirFd, name, st, true) == 0 && st.isRegular())
    fd = fileSystem().openAt(dirFd, name, OPEN_READ);
  UniqueFd file(fd);
  if (!file.valid()) {
    if (showHits)
      dialogs.message(cannotOpen(path));
    else
      dialogs.flash(cannotOpen(path), 1000);
    return GREP_NOT_FOUND;
  }
  if (text.empty() || text.size() > GREP_BUFFER / 4) return GREP_NOT_FOUND;
  std::string needle = ignoreCase ? upperCaseForSearch(text) : text;
  bool asciiText = isAscii(needle);
  // The block, after the last bytes of the one before so that a hit that
  // crosses the block end is found; the upper-case copy beside it.
  size_t carry = needle.size() - 1;
  size_t blockSize = GREP_BUFFER - (needle.size() + 1);
  // Two buffers of the same size for every file: made once, not cleared.
  static thread_local std::unique_ptr<char[]> blockStore(new char[GREP_BUFFER]);
  static thread_local std::unique_ptr<char[]> upperStore(new char[GREP_BUFFER]);
  char* const block = blockStore.get();
  char* const upper = upperStore.get();
  int result = GREP_NOT_FOUND;
  bool binary = false;
  size_t kept = 0;        // bytes carried over at the start of buffer
  uint64_t consumed = 0;  // bytes read from the file
  for (bool firstBlock = true;; firstBlock = false) {
    size_t got = readBlock(file.get(), block + kept, blockSize, st.size - std::min(st.size, consumed));
    consumed += got;
    size_t length = kept + got;
    if (firstBlock) binary = memchr(block, 0, length) != nullptr;
    const char* searched = block;
    if (ignoreCase) {
      if (asciiText)
        upperAscii(block, upper, length);
      else
        upperCaseForSearch(block, upper, length);
      searched = upper;
    }
    for (size_t from = 0; from < length;) {
      size_t at = findText(searched + from, length - from, needle, binary, false);
      if (at == TEXT_NOT_FOUND) break;
      at += from;
      if (!showHits) return GREP_FOUND;
      result = GREP_FOUND;
      std::string_view shown = shownText(block, length, at);
      KeyCode key = display.showHit(path, shown, binary);
      if (key >= 'a' && key <= 'z') key -= 32;
      if (key == KEY_ESC) return GREP_ABORTED;
      if (key == 'F') return GREP_FOUND;
      if (key == 'S') return GREP_FOUND_QUIET;
      if (key == 'U') result = GREP_NOT_FOUND;
      if (key == 'H') display.showHex(shown);
      if (key == 'E') {
        file.reset();
        if (hitEditor()) hitEditor()(path, text, ignoreCase);
        return GREP_FOUND_EDIT;
      }
      from = at + 1;
    }
    if (got < blockSize) break;
    kept = std::min(carry, length);
    std::memmove(block, block + length - kept, kept);
  }
  return result;
}

bool textSearchDialog(TextSearchSettings& settings) {
  int ignore = settings.ignoreCase ? 1 : 0;
  FormField textField{"Suche :", &settings.text, nullptr, nullptr, GREP_TEXT_MAX + 1, FIELD_TEXT, 64};
  FormField caseField{"G/K ignorieren ? ", nullptr, &ignore, nullptr, 0, FIELD_YES_NO, 64};
  FormField* fields[] = {&textField, &caseField, nullptr};
  Form form{10, 8, 50, 0, " Datei/Textsuche parametrieren", fields};
  if (runForm(&form) != KEY_ENTER) return false;
  settings.ignoreCase = ignore != 0;
  return true;
}

bool recursiveSearchForm(TextSearchSettings& settings, std::string& filePattern) {
  int ignore = settings.ignoreCase ? 1 : 0;
  int show = settings.showHits ? 1 : 0;
  FormField textField{"Suchtext   : ", &settings.text, nullptr, nullptr, GREP_TEXT_MAX + 1, FIELD_TEXT, 64};
  FormField filesField{"Dateien    : ", &filePattern, nullptr, nullptr, 256, FIELD_TEXT, 64};
  FormField caseField{"G/K ignorieren ? ", nullptr, &ignore, nullptr, 0, FIELD_YES_NO, 64};
  FormField showField{"Fundstelle zeigen ?", nullptr, &show, nullptr, 0, FIELD_YES_NO, 64};
  FormField* fields[] = {&textField, &filesField, &caseField, &showField, nullptr};
  Form form{10, 8, 60, 0, " Datei/Textsuche parametrieren", fields};
  if (runForm(&form) != KEY_ENTER) return false;
  settings.ignoreCase = ignore != 0;
  settings.showHits = show != 0;
  return true;
}

int searchCursorFile(const std::string& path, const TextSearchSettings& settings, Dialogs& dialogs,
                     HitDisplay& display) {
  int result = searchTextInFile(path, settings.text, true, settings.ignoreCase, dialogs, display);
  if (result == GREP_NOT_FOUND) dialogs.message("String '" + settings.text + "' nicht gefunden ! ");
  return result;
}

int treeSearchFilter(const std::string& fullPath, void* context) {
  auto* search = static_cast<TreeSearch*>(context);
  if (search->stopped) return 0;
  if (search->settings.text.empty()) return 1;
  // The files of one directory come one after the other: their names are
  // looked up from the directory, not along the whole path each time.
  size_t slash = fullPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : fullPath.substr(0, slash + 1);
  if (!search->directory.valid() || dir != search->directoryPath) {
    search->directory = UniqueFd(fileSystem().openAt(AT_CWD, dir, OPEN_READ | OPEN_DIRECTORY));
    search->directoryPath = dir;
  }
  int dirFd = search->directory.valid() ? search->directory.get() : AT_CWD;
  std::string name = search->directory.valid() ? fullPath.substr(slash + 1) : fullPath;
  int result = searchTextInFileAt(dirFd, name, fullPath, search->settings.text, search->settings.showHits,
                                  search->settings.ignoreCase, *search->dialogs, *search->display);
  if (result == GREP_NOT_FOUND) return 0;
  if (result == GREP_ABORTED) {
    search->stopped = true;
    return 27;
  }
  if (result == GREP_FOUND_QUIET) search->settings.showHits = false;
  return 1;
}

}  // namespace kx
