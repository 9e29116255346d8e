// The hit window of the text search: the text around a hit, a dividing
// line and the key line whose marked letters are mouse areas.
#include <string>
#include <vector>

#include "fileops/w_grep.h"
#include "tui/w_inter.h"
#include "tui/w_main.h"
#include "tui/w_rahmen.h"
#include "tui/w_screen.h"

namespace kx {

namespace {

constexpr const char* kKeyLine =
    "Abbruch = ^E^S^C, ^File skip, ^Hexdump, Nur ^Suchen, ^Ungültig, ^Edit \nWeiter suchen mit beliebiger "
    "Taste";
// What the marked letters of the key line give, in their order.
constexpr KeyCode kMarkCodes[] = {KEY_ESC, KEY_ESC, KEY_ESC, 'F', 'H', 'S', 'U', 'E'};

// The shown text as screen lines: a text file by its lines, binary data
// with its control bytes as dots, wrapped at the window width.
std::vector<std::string> screenLines(std::string_view shown, bool binary, int width, int maxLines) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < shown.size() && static_cast<int>(lines.size()) <= maxLines; ++i) {
    unsigned char c = static_cast<unsigned char>(shown[i]);
    if (!binary && (c == '\n' || c == '\r')) {
      if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (binary && static_cast<int>(lines.back().size()) >= width) lines.emplace_back();
    lines.back().push_back(c < 32 || c == 127 ? (binary ? '.' : ' ') : static_cast<char>(c));
  }
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<size_t>(std::max(0, maxLines)));
  return lines;
}

class ScreenHitDisplay final : public HitDisplay {
 public:
  KeyCode showHit(const std::string& path, std::string_view shown, bool binary) override {
    Window* w = nullptr;
    uint8_t attr = colorSlots[COLOR_MESSAGE];
    if (openWindow(&w, 2, 3, screenCols - 2, screenRows - 3, attr, attr, WIN_SINGLE | WIN_CLEAR,
                   path.c_str()) != 0)
      return KEY_ESC;
    int inner = w->width - 2;
    int textRows = w->height - 6;
    std::vector<std::string> lines = screenLines(shown, binary, inner, textRows);
    for (size_t i = 0; i < lines.size(); ++i)
      putText(lines[i], 1, static_cast<int>(i) + 1, inner - 1, PUT_PAD);
    int keyRow = w->height - 3;
    drawSeparator(w, 0, keyRow - 1);
    printText(1, keyRow, kKeyLine, inner, 0);
    MouseRegion regions[9];
    int n = 0;
    int cell = 0;
    for (const char* p = kKeyLine; *p && *p != '\n'; ++p) {
      if (*p == '^' && p[1]) {
        regions[n] = screenRegion(w->col + 1 + cell, w->row + keyRow, w->col + 1 + cell, w->row + keyRow,
                                  kMarkCodes[n]);
        ++n;
        continue;
      }
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++cell;
    }
    regions[n] = REGION_TERMINATOR;
    MouseRegion* callerRegions = activeMouseRegions();
    setMouseRegions(regions);
    KeyCode key = readKey();
    setMouseRegions(callerRegions);
    closeWindow(w);
    return key;
  }

  void showHex(std::string_view shown) override { hexDump(shown.data(), shown.size(), "Fundstelle"); }
};

}  // namespace

HitDisplay& screenHitDisplay() {
  static ScreenHitDisplay display;
  return display;
}

}  // namespace kx
