// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the MIDI reader, which reads whatever file a playlist
// names. Any crash, sanitizer report or broken invariant ends the run.
// scripts/fuzz builds it (tests/fuzz/CMakeLists.txt) and runs it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/media/midi_file.h"

namespace {
// Unlike assert, this still checks when NDEBUG is defined; the abort makes libFuzzer report the
// input as a crash.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The array borrows libFuzzer's buffer without copying, so it must not be used after this call
  // returns.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const std::optional<MidiFile> file = MidiFile::parse(bytes, &error);
  if (!file) {
    require(!error.isEmpty(), "a refusal says why");
    return 0;
  }
  require(file->lastTick() >= 0 && file->lengthMs() >= 0, "no negative length");
  require(file->standardFile().startsWith("MThd"), "the plain file starts with its header");
  double before = 0;
  // The ticks must ascend, as each time is compared with the one before: a last tick of 960 gives
  // 0, 320, 480, 960. A last tick of 1 gives 0, 0, 0, 1, hence >= below.
  for (int64_t tick : {int64_t(0), file->lastTick() / 3, file->lastTick() / 2, file->lastTick()}) {
    const double ms = file->ticksToMs(tick);
    require(ms >= before, "time never runs backwards");
    before = ms;
    // The cast drops the fraction of a millisecond, so the tick may differ from the one started
    // with; only its range is checked.
    const int64_t back = file->msToTicks(int64_t(ms));
    require(back >= 0 && back <= file->lastTick(), "a time maps into the file");
  }
  int64_t last = 0;
  for (const MidiFile::Event& e : file->events()) {
    require(e.tick >= last && e.tick <= file->lastTick(), "events in time order within the file");
    last = e.tick;
    // The sysex offset counts into standardFile(), not the input; the sum is taken in 64 bits.
    require(e.status != 0xf0 || int64_t(e.sysexAt) + e.sysexSize <= file->standardFile().size(),
            "a sysex message lies within the file");
  }
  require(file->chase(file->events().size() / 2).size() <= file->events().size(), "a chase sends no more than there is");
  return 0;
}
