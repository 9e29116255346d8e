// Feeds random bytes to the input decoder in random pieces. Checks that it
// never crashes or buffers beyond its bound, and that cutting the stream
// into pieces that arrive at the same moment changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/posix/input_decoder.h"

namespace {

using kx::InputDecoder;
using kx::InputEvent;
using kx::TerminalReply;

struct Outcome {
  std::vector<InputEvent> events;
  std::vector<TerminalReply> replies;
};

// splitmix64: the pieces and pauses follow from the input itself, so a
// crash reproduces from the file alone.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

uint64_t hashOf(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "input decoder: %s\n", what);
  std::abort();
}

void drain(InputDecoder& decoder, Outcome& out) {
  InputEvent event;
  while (decoder.nextEvent(event)) out.events.push_back(event);
  TerminalReply reply;
  while (decoder.nextReply(reply)) out.replies.push_back(reply);
  check(decoder.pendingBytes() <= InputDecoder::kMaxSequence, "buffer beyond its bound");
}

bool sameReplies(const std::vector<TerminalReply>& a, const std::vector<TerminalReply>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].value1 != b[i].value1 || a[i].value2 != b[i].value2) return false;
  }
  return true;
}

// Pieces of random length with pauses between them that stay below
// maxPauseMs (0: all at the same moment).
Outcome feedInPieces(const uint8_t* data, size_t size, kx::KeyProfile profile, Random& random,
                     uint64_t maxPauseMs) {
  const bool withPauses = maxPauseMs > 0;
  InputDecoder decoder;
  decoder.setProfile(profile);
  Outcome out;
  uint64_t now = 1000;
  size_t pos = 0;
  while (pos < size) {
    size_t piece = 1 + random.below(withPauses ? 8 : 24);
    if (piece > size - pos) piece = size - pos;
    decoder.feed(reinterpret_cast<const char*>(data) + pos, piece, now);
    pos += piece;
    drain(decoder, out);
    if (withPauses) {
      now += random.below(maxPauseMs);
      decoder.tick(now);
      drain(decoder, out);
      check(decoder.deadline() == 0 || decoder.deadline() > now, "tick left an expired deadline");
    }
  }
  decoder.tick(now + InputDecoder::kEscTimeoutMs);
  drain(decoder, out);
  check(decoder.deadline() == 0 && decoder.pendingBytes() == 0, "something left pending after the timeout");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Random random{hashOf(data, size)};
  auto profile = static_cast<kx::KeyProfile>(random.below(3));

  InputDecoder whole;
  whole.setProfile(profile);
  Outcome reference;
  whole.feed(reinterpret_cast<const char*>(data), size, 1000);
  whole.tick(1000 + InputDecoder::kEscTimeoutMs);
  drain(whole, reference);

  // Pieces that follow each other within the Esc timeout are one stream.
  for (uint64_t maxPause : {uint64_t{0}, InputDecoder::kEscTimeoutMs}) {
    Outcome pieces = feedInPieces(data, size, profile, random, maxPause);
    check(pieces.events == reference.events, "events differ when the bytes come in pieces");
    check(sameReplies(pieces.replies, reference.replies), "replies differ when the bytes come in pieces");
  }
  // Longer pauses settle what is pending: anything goes but a crash.
  feedInPieces(data, size, profile, random, 4 * InputDecoder::kEscTimeoutMs);
  return 0;
}
