// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reader of Standard MIDI Files, also wrapped in RIFF "RMID" (.rmi). It
// checks the file, gives the plain file back for the synthesizer and turns
// ticks into milliseconds through the tempo map.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class MidiFile {
 public:
  // A channel message (status 0x80..0xef) or a system exclusive message
  // (status 0xf0, its bytes between F0 and F7 at sysexAt in standardFile()).
  struct Event {
    int64_t tick;
    uint32_t sysexAt;
    uint16_t sysexSize;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
  };

  // Nullopt when the bytes are not a MIDI file; *error then says why.
  static std::optional<MidiFile> parse(const QByteArray& bytes, QString* error = nullptr);

  const QByteArray& standardFile() const { return smf_; }  // without the RIFF wrapper
  int64_t lastTick() const { return lastTick_; }
  int64_t lengthMs() const;
  double ticksToMs(int64_t ticks) const;
  int64_t msToTicks(int64_t ms) const;
  // Every track's events merged in time order (a track's own order kept at a tick).
  const std::vector<Event>& events() const { return events_; }
  // What makes the synthesizer sound as it would after events [0, end): the
  // messages other than notes in their order, then a note-on for each key
  // still held.
  std::vector<Event> chase(size_t end) const;

 private:
  struct TempoSegment {
    int64_t tick;   // where this tempo starts
    double startMs; // time at that tick
    double msPerTick;
  };
  QByteArray smf_;
  int64_t lastTick_ = 0;
  std::vector<TempoSegment> tempo_;  // sorted by tick, never empty
  std::vector<Event> events_;
};
