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
  // Nullopt when the bytes are not a MIDI file; *error then says why.
  static std::optional<MidiFile> parse(const QByteArray& bytes, QString* error = nullptr);

  const QByteArray& standardFile() const { return smf_; }  // without the RIFF wrapper
  int64_t lastTick() const { return lastTick_; }
  int64_t lengthMs() const;
  double ticksToMs(int64_t ticks) const;
  int64_t msToTicks(int64_t ms) const;

 private:
  struct TempoSegment {
    int64_t tick;   // where this tempo starts
    double startMs; // time at that tick
    double msPerTick;
  };
  QByteArray smf_;
  int64_t lastTick_ = 0;
  std::vector<TempoSegment> tempo_;  // sorted by tick, never empty
};
