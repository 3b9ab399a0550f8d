// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays a MIDI file's events on a FluidSynth synthesizer while rendering its
// sound, so that every event falls on its own sample. A move to a time sets
// the synthesizer as the file has it there (programs, controllers, pitch
// bend, the keys held), as a sequencer's chase does.

#include <cstddef>
#include <cstdint>

#include <fluidsynth/types.h>

#include "platform/media/midi_file.h"

class MidiSequencer {
 public:
  // The file and the synthesizer outlive the sequencer.
  MidiSequencer(const MidiFile& file, fluid_synth_t* synth, int rate);

  // Resets the synthesizer and sets it as it stands at ms into the file.
  void moveTo(int64_t ms);
  // Renders up to `frames` stereo frames from where it stands, the left
  // samples at left[i * stride], the right ones at right[i * stride]; fewer
  // at the file's end (none past it).
  size_t render(float* left, float* right, int stride, size_t frames);
  int64_t frame() const { return frame_; }
  int64_t msOf(int64_t frame) const;

 private:
  int64_t frameOf(const MidiFile::Event& event) const;
  void send(const MidiFile::Event& event);

  const MidiFile& file_;
  fluid_synth_t* synth_;
  int rate_;
  int64_t endFrame_;
  int64_t frame_ = 0;
  size_t next_ = 0;  // the next event to send
  int64_t nextFrame_ = 0;
};
