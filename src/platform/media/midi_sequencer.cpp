// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/midi_sequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

// Renders a MIDI file's sound in stretches between its events, counting time in output frames. The
// position, the next event and that event's frame belong together: a move sets all three and
// rendering carries them on. A move comes before the first render, even to 0, because construction
// leaves the next event's frame at 0 and the first event would sound at once.
MidiSequencer::MidiSequencer(const MidiFile& file, fluid_synth_t* synth, int rate)
    : file_(file), synth_(synth), rate_(rate), endFrame_(std::llround(double(file.lengthMs()) * rate / 1000.0)) {}

int64_t MidiSequencer::frameOf(const MidiFile::Event& event) const {
  return std::llround(file_.ticksToMs(event.tick) * rate_ / 1000.0);
}

int64_t MidiSequencer::msOf(int64_t frame) const { return std::llround(double(frame) * 1000.0 / rate_); }

void MidiSequencer::send(const MidiFile::Event& e) {
  const int channel = e.status & 0x0f;
  switch (e.status & 0xf0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, e.data1); break;
    case 0x90: fluid_synth_noteon(synth_, channel, e.data1, e.data2); break;
    case 0xa0: fluid_synth_key_pressure(synth_, channel, e.data1, e.data2); break;
    case 0xb0: fluid_synth_cc(synth_, channel, e.data1, e.data2); break;
    case 0xc0: fluid_synth_program_change(synth_, channel, e.data1); break;
    case 0xd0: fluid_synth_channel_pressure(synth_, channel, e.data1); break;
    // Two 7-bit halves, the low one first: 0 and 64 give 8192, the centre.
    case 0xe0: fluid_synth_pitch_bend(synth_, channel, e.data1 | e.data2 << 7); break;
    case 0xf0:
      fluid_synth_sysex(synth_, file_.standardFile().constData() + e.sysexAt, e.sysexSize, nullptr, nullptr,
                        nullptr, 0);
      break;
    default: break;
  }
}

void MidiSequencer::moveTo(int64_t ms) {
  frame_ = std::clamp<int64_t>(std::llround(double(ms) * rate_ / 1000.0), 0, endFrame_);
  const std::vector<MidiFile::Event>& events = file_.events();
  // What lies before the target is chased; what lies on it plays as it comes.
  next_ = size_t(std::partition_point(events.begin(), events.end(),
                                      [this](const MidiFile::Event& e) { return frameOf(e) < frame_; }) -
                 events.begin());
  // Clears keys and controllers of the old position, which would otherwise mix with the chased
  // ones.
  fluid_synth_system_reset(synth_);
  for (const MidiFile::Event& e : file_.chase(next_)) send(e);
  nextFrame_ = next_ < events.size() ? frameOf(events[next_]) : endFrame_;
}

size_t MidiSequencer::render(float* left, float* right, int stride, size_t frames) {
  const std::vector<MidiFile::Event>& events = file_.events();
  size_t done = 0;
  while (done < frames && frame_ < endFrame_) {
    // Sends everything due before rendering, so a chord's notes start on the same frame and the
    // stretch below is never empty.
    while (next_ < events.size() && nextFrame_ <= frame_) {
      send(events[next_]);
      if (++next_ < events.size()) nextFrame_ = frameOf(events[next_]);
    }
    const int64_t until = next_ < events.size() ? std::min(nextFrame_, endFrame_) : endFrame_;
    // At frame 900, with the next event at 1000 and 256 frames asked for, this renders 100, then
    // 156 after the event.
    const int count = int(std::min<int64_t>({until - frame_, int64_t(frames - done), 1 << 16}));
    const int at = int(done) * stride;
    fluid_synth_write_float(synth_, count, left, at, stride, right, at, stride);
    frame_ += count;
    done += size_t(count);
  }
  return done;
}
