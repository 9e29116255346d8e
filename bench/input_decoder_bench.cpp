// Throughput of the terminal input decoder on a stream that mixes what a
// session sends: typed text, UTF-8, cursor and function keys with
// modifiers, SGR mouse drags and kitty key reports.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/posix/input_decoder.h"

namespace {

std::string mixedStream() {
  const std::string esc = "\x1b";
  const std::string csi = "\x1b[";
  std::string block;
  block += "cd /usr/local/share && ls -l\r";
  block += "Größe Übersicht € 日本語\r";
  block += csi + "A" + csi + "B" + csi + "1;5D" + csi + "1;5C" + esc + "OP" + csi + "15;2~" + csi + "5~";
  block += esc + "s" + "\x13" + "\x7f" + "\t";
  block += csi + "<0;10;5M" + csi + "<32;11;5M" + csi + "<32;12;6M" + csi + "<0;12;6m";
  block += csi + "57442;5u" + csi + "115;5u" + csi + "115;5:3u" + csi + "57442;1:3u";
  block += csi + "97;1;97u" + csi + "97;1:3u" + csi + "65;2;65u" + csi + "13u";
  std::string stream;
  while (stream.size() < (1u << 20)) stream += block;
  return stream;
}

void BM_InputDecoderMixedStream(benchmark::State& state) {
  const std::string stream = mixedStream();
  const size_t chunk = static_cast<size_t>(state.range(0));
  int64_t events = 0;
  for (auto _ : state) {
    kx::InputDecoder decoder;
    kx::InputEvent event;
    for (size_t pos = 0; pos < stream.size(); pos += chunk) {
      decoder.feed(stream.data() + pos, std::min(chunk, stream.size() - pos), 1000);
      while (decoder.nextEvent(event)) ++events;
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
// Read sizes of a terminal: a whole buffer, a burst, single bytes.
BENCHMARK(BM_InputDecoderMixedStream)->Arg(4096)->Arg(64)->Arg(1);

}  // namespace
