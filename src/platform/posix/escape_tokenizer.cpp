#include "platform/posix/escape_tokenizer.h"

namespace kx {

namespace {

// Parameters never need more; clamping keeps junk from overflowing.
constexpr int kMaxValue = 0xFFFFFF;

bool isParamByte(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

void startField(EscapeSequence& out) {
  if (out.paramCount < EscapeSequence::kMaxParams) {
    out.subCount[out.paramCount] = 1;
    out.values[out.paramCount][0] = EscapeSequence::kOmitted;
  }
  ++out.paramCount;
}

void startSubField(EscapeSequence& out) {
  int field = out.paramCount - 1;
  if (field >= EscapeSequence::kMaxParams) return;
  int& count = out.subCount[field];
  if (count < EscapeSequence::kMaxSubParams) out.values[field][count] = EscapeSequence::kOmitted;
  ++count;
}

void addDigit(EscapeSequence& out, int digit) {
  int field = out.paramCount - 1;
  if (field >= EscapeSequence::kMaxParams) return;
  int slot = out.subCount[field] - 1;
  if (slot >= EscapeSequence::kMaxSubParams) return;
  int& value = out.values[field][slot];
  if (value == EscapeSequence::kOmitted) value = 0;
  if (value <= kMaxValue) value = value * 10 + digit;
}

// Fields beyond the fixed capacity are dropped but still counted while
// scanning; the stored count must not claim them.
void clampCounts(EscapeSequence& out) {
  if (out.paramCount > EscapeSequence::kMaxParams) out.paramCount = EscapeSequence::kMaxParams;
  for (int i = 0; i < out.paramCount; ++i) {
    if (out.subCount[i] > EscapeSequence::kMaxSubParams) out.subCount[i] = EscapeSequence::kMaxSubParams;
  }
}

}  // namespace

ScanResult scanCsi(std::string_view text, EscapeSequence& out) {
  out = EscapeSequence{};
  size_t pos = 0;
  if (pos < text.size() && text[pos] >= 0x3C && text[pos] <= 0x3F) out.marker = text[pos++];
  // A marker in the middle or a parameter after an intermediate makes the
  // sequence junk, but it still ends at its final byte.
  bool misordered = false;
  for (; pos < text.size(); ++pos) {
    auto c = static_cast<unsigned char>(text[pos]);
    if (isDigit(c) && out.intermediate == 0) {
      if (out.paramCount == 0) startField(out);
      addDigit(out, c - '0');
    } else if (c == ';' && out.intermediate == 0) {
      if (out.paramCount == 0) startField(out);
      startField(out);
    } else if (c == ':' && out.intermediate == 0) {
      if (out.paramCount == 0) startField(out);
      startSubField(out);
    } else if (isParamByte(c)) {
      misordered = true;
    } else if (c == '$' && out.marker == 0) {
      out.final = '$';
      break;
    } else if (isIntermediateByte(c)) {
      out.intermediate = static_cast<char>(c);
    } else if (isFinalByte(c)) {
      out.final = static_cast<char>(c);
      break;
    } else {
      // A control byte: the sequence was cut off; that byte starts the
      // next token.
      return {ScanStatus::Malformed, pos};
    }
  }
  if (pos == text.size()) return {ScanStatus::Incomplete, 0};
  clampCounts(out);
  return {misordered ? ScanStatus::Malformed : ScanStatus::Complete, pos + 1};
}

ScanResult scanSs3(std::string_view text, EscapeSequence& out) {
  out = EscapeSequence{};
  size_t pos = 0;
  // At most two digits of modifier: anything longer is not a key.
  for (; pos < text.size() && isDigit(static_cast<unsigned char>(text[pos])); ++pos) {
    if (pos == 2) return {ScanStatus::Malformed, pos};
    if (out.paramCount == 0) startField(out);
    addDigit(out, text[pos] - '0');
  }
  if (pos == text.size()) return {ScanStatus::Incomplete, 0};
  auto c = static_cast<unsigned char>(text[pos]);
  if (!isFinalByte(c)) return {ScanStatus::Malformed, pos};
  out.final = static_cast<char>(c);
  clampCounts(out);
  return {ScanStatus::Complete, pos + 1};
}

}  // namespace kx
