// File-name masks and mask lists.
#include <cstring>

#include "tui/string.h"

namespace kx {

namespace {

// Does c lie in the set that starts after "[" (and after "!")? Sets end at
// "]"; a "-" between two characters makes a range. Returns the position
// after the closing "]" through end, or npos when the set is not closed.
bool inSet(const std::string& p, size_t pos, unsigned char c, size_t& end) {
  bool found = false;
  size_t i = pos;
  bool firstChar = true;
  while (i < p.size() && (p[i] != ']' || firstChar)) {
    firstChar = false;
    auto lo = static_cast<unsigned char>(p[i]);
    if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
      auto hi = static_cast<unsigned char>(p[i + 2]);
      if (c >= lo && c <= hi) found = true;
      i += 3;
      continue;
    }
    if (c == lo) found = true;
    ++i;
  }
  if (i >= p.size()) {
    end = std::string::npos;
    return false;
  }
  end = i + 1;
  return found;
}

bool matchAt(const std::string& p, size_t pi, const std::string& n, size_t ni, bool hideDot);

// "*" (with the "*" and "?" that follow it folded in) at pattern position
// pi: tries the rest of the pattern at every later position of the name.
bool matchStar(const std::string& p, size_t pi, const std::string& n, size_t ni, bool hideDot) {
  if (hideDot && ni == 0 && !n.empty() && n[0] == '.') return false;
  size_t need = 0;
  while (pi < p.size() && (p[pi] == '*' || p[pi] == '?')) {
    if (p[pi] == '?') ++need;
    ++pi;
  }
  if (n.size() - ni < need) return false;
  ni += need;
  if (pi == p.size()) return true;
  // A literal next character lets us skip positions that cannot start a match.
  bool literal = p[pi] != '[';
  for (size_t start = ni; start <= n.size(); ++start) {
    if (literal && (start == n.size() || n[start] != p[pi])) continue;
    if (matchAt(p, pi, n, start, hideDot)) return true;
  }
  return false;
}

bool matchAt(const std::string& p, size_t pi, const std::string& n, size_t ni, bool hideDot) {
  while (pi < p.size()) {
    char pc = p[pi];
    if (pc == '*') return matchStar(p, pi, n, ni, hideDot);
    if (ni == n.size()) return false;
    if (pc == '?') {
      if (hideDot && ni == 0 && n[0] == '.') return false;
      ++pi;
      ++ni;
      continue;
    }
    if (pc == '[') {
      size_t setStart = pi + 1;
      bool negate = setStart < p.size() && p[setStart] == '!';
      if (negate) ++setStart;
      size_t end = 0;
      bool in = inSet(p, setStart, static_cast<unsigned char>(n[ni]), end);
      if (end != std::string::npos) {
        if (in == negate) return false;
        pi = end;
        ++ni;
        continue;
      }
      // An unclosed "[" is an ordinary character.
    }
    if (pc != n[ni]) return false;
    ++pi;
    ++ni;
  }
  return ni == n.size();
}

bool hasExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && dot + 1 < name.size();
}

}  // namespace

int matchWildcard(const std::string& pattern, const std::string& name, bool hideDotFiles) {
  return matchAt(pattern, 0, name, 0, hideDotFiles) ? 1 : 0;
}

int matchMask(const std::string& mask, const std::string& name) {
  if (mask == "*.*") return 1;
  if (mask == "*.") return hasExtension(name) ? 0 : 1;
  if (!mask.empty() && mask.back() == '.') {
    if (hasExtension(name)) return 0;
    std::string bare = name;
    if (!bare.empty() && bare.back() == '.') bare.pop_back();
    return matchWildcard(mask.substr(0, mask.size() - 1), bare, false);
  }
  return matchWildcard(mask, name, false);
}

// With exclusions in a list, an exclusion that matches vetoes the name and
// a positive piece that matches selects it; a list of exclusions only
// selects every name none of them matches. (Letting an exclusion that does
// not match count as a selecting piece would make "*.c;<x*" select y.h.)
int matchMaskList(const std::string& maskList, const std::string& name) {
  if (maskList.find(';') == std::string::npos) {
    if (!maskList.empty() && maskList[0] == '<') return matchMask(maskList.substr(1), name) ? 0 : 1;
    return matchMask(maskList, name);
  }
  bool hasExclusion = maskList.find('<') != std::string::npos;
  bool anyPositive = false;
  bool positiveMatched = false;
  size_t pos = 0;
  while (pos <= maskList.size()) {
    size_t end = maskList.find(';', pos);
    if (end == std::string::npos) end = maskList.size();
    std::string piece = maskList.substr(pos, end - pos);
    pos = end + 1;
    if (piece.empty()) continue;
    if (piece[0] == '<') {
      if (matchMask(piece.substr(1), name)) return 0;
      continue;
    }
    anyPositive = true;
    if (!matchMask(piece, name)) continue;
    if (!hasExclusion) return 1;
    positiveMatched = true;
  }
  if (!hasExclusion) return 0;
  return positiveMatched || !anyPositive ? 1 : 0;
}

}  // namespace kx
