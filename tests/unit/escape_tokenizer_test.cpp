/*
 * Checks the scanners that split terminal escape sequences into marker, parameters, intermediate
 * and final byte. The input starts after the introducer, and the result gives a status and the
 * number of bytes to consume, which the caller needs to find the start of whatever follows.
 * Complete, Incomplete and Malformed are each covered for the CSI form and the SS3 form.
 */
#include "platform/posix/escape_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

// Fields are split at semicolons and sub-parameters at colons. The default -7 cannot come from the
// input, so getting it back proves that a value was absent and not read as a number.
TEST(EscapeTokenizerTest, CsiFieldsSubParametersAndDefaults) {
  EscapeSequence seq;
  ScanResult scan = scanCsi("49:33;2:3;;65u", seq);
  ASSERT_EQ(scan.status, ScanStatus::Complete);
  EXPECT_EQ(scan.length, 14u);
  EXPECT_EQ(seq.final, 'u');
  EXPECT_EQ(seq.paramCount, 4);
  EXPECT_EQ(seq.sub(0, 0, -7), 49);
  EXPECT_EQ(seq.sub(0, 1, -7), 33);
  EXPECT_EQ(seq.sub(0, 2, -7), -7);
  EXPECT_EQ(seq.sub(1, 1, -7), 3);
  EXPECT_EQ(seq.param(2, -7), -7);  // omitted between the semicolons
  EXPECT_EQ(seq.param(3, -7), 65);
  EXPECT_EQ(seq.param(4, -7), -7);  // beyond the last field
}

// A "$" directly after plain parameters ends the sequence, as in "2$". After a private marker it
// is an intermediate, so "?2026;2$" still waits for its final byte.
TEST(EscapeTokenizerTest, MarkersIntermediatesAndRxvtDollar) {
  struct Case {
    std::string body;
    ScanStatus status;
    size_t length;
    char marker, intermediate, final;
  } cases[] = {
      {"?2026;2$y", ScanStatus::Complete, 9, '?', '$', 'y'},
      {"2$", ScanStatus::Complete, 2, 0, 0, '$'},
      {"<0;5;7m", ScanStatus::Complete, 7, '<', 0, 'm'},
      {"A", ScanStatus::Complete, 1, 0, 0, 'A'},
      {"1;5", ScanStatus::Incomplete, 0, 0, 0, 0},
      {"?2026;2$", ScanStatus::Incomplete, 0, '?', '$', 0},
      {"1;\x1b[A", ScanStatus::Malformed, 2, 0, 0, 0},  // cut before the ESC
      {"1?2A", ScanStatus::Malformed, 4, 0, 0, 0},      // junk through its final
      {"1 2q", ScanStatus::Malformed, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EscapeSequence seq;
    ScanResult scan = scanCsi(c.body, seq);
    EXPECT_EQ(scan.status, c.status);
    EXPECT_EQ(scan.length, c.length);
    if (c.status == ScanStatus::Malformed) continue;
    EXPECT_EQ(seq.marker, c.marker);
    EXPECT_EQ(seq.intermediate, c.intermediate);
    if (c.status == ScanStatus::Complete) {
      EXPECT_EQ(seq.final, c.final);
    }
  }
}

TEST(EscapeTokenizerTest, JunkParametersAreClampedNotOverflowed) {
  std::string body;
  // Twenty nines exceed 64 bits, and 40 fields of seven values exceed both array limits. The
  // surplus must be consumed but not stored.
  for (int i = 0; i < 40; ++i) body += "99999999999999999999:1:2:3:4:5:6;";
  body += "~";
  EscapeSequence seq;
  ScanResult scan = scanCsi(body, seq);
  ASSERT_EQ(scan.status, ScanStatus::Complete);
  EXPECT_EQ(seq.paramCount, EscapeSequence::kMaxParams);
  for (int i = 0; i < seq.paramCount; ++i) {
    EXPECT_EQ(seq.subCount[i], EscapeSequence::kMaxSubParams);
    // A wrapped number could turn up negative, which the lower bound would catch.
    EXPECT_GT(seq.param(i, -1), 0);
    EXPECT_LT(seq.param(i, -1), 1000000000);
  }
}

TEST(EscapeTokenizerTest, Ss3TakesAtMostTwoModifierDigits) {
  EscapeSequence seq;
  ScanResult scan = scanSs3("5P", seq);
  ASSERT_EQ(scan.status, ScanStatus::Complete);
  EXPECT_EQ(seq.param(0, 1), 5);
  EXPECT_EQ(seq.final, 'P');
  EXPECT_EQ(scanSs3("12", seq).status, ScanStatus::Incomplete);
  EXPECT_EQ(scanSs3("123P", seq).status, ScanStatus::Malformed);
  EXPECT_EQ(scanSs3("\r", seq).status, ScanStatus::Malformed);
}

}  // namespace
}  // namespace kx
