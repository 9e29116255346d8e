// Splits the control sequences of terminal input (ECMA-48 CSI and SS3) into
// marker, numeric parameters with ':' sub-parameters, intermediate and final
// byte. Knows nothing about what a sequence means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

struct EscapeSequence {
  static constexpr int kMaxParams = 8;
  static constexpr int kMaxSubParams = 4;
  static constexpr int kOmitted = -1;

  char marker = 0;        // private marker '<' '=' '>' '?' or 0
  char intermediate = 0;  // last intermediate byte (0x20-0x2F) or 0
  char final = 0;
  int paramCount = 0;  // fields separated by ';' (0 when there are none)
  int subCount[kMaxParams] = {};
  int values[kMaxParams][kMaxSubParams] = {};

  // Field i, sub-parameter j, or fallback when absent or omitted.
  int param(int i, int fallback) const { return sub(i, 0, fallback); }
  int sub(int i, int j, int fallback) const {
    if (i >= paramCount || j >= subCount[i] || values[i][j] == kOmitted) return fallback;
    return values[i][j];
  }
};

enum class ScanStatus {
  Complete,    // a whole sequence: length bytes
  Incomplete,  // more bytes are needed
  Malformed,   // not a sequence: the first length bytes are garbage
};

struct ScanResult {
  ScanStatus status = ScanStatus::Incomplete;
  size_t length = 0;
};

// Scans the body of a CSI sequence: text starts right after "ESC [". A
// '$' ends a sequence without private marker (rxvt sends CSI 2 $ for
// Shift+Insert); after a marker it is an intermediate (CSI ? 2026 ; 2 $ y).
ScanResult scanCsi(std::string_view text, EscapeSequence& out);

// Scans the body of an SS3 sequence: text starts right after "ESC O". Old
// xterms put a modifier between: ESC O 5 P.
ScanResult scanSs3(std::string_view text, EscapeSequence& out);

}  // namespace kx
