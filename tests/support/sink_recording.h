// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What reaches the ear in end-to-end tests: a PulseAudio null sink of the
// test's own, and a recording of its monitor cut into 10 ms windows.
//
//   PrivateSink sink;                 // the program plays into it via PULSE_SINK
//   SinkRecording recording;
//   recording.start(sink.name());     // keeps the sink running in real time
//   ... play ...
//   auto stretches = recording.soundStretches(50);  // [first, last) windows of sound
//
// An idle null sink hands its monitor out in large blocks and squeezes
// silences; the recording keeps a stream of zeros playing into the sink so
// that the monitor runs in real time and a pause is recorded as long as it is.
// The recording goes to a file, so that a process whose event loop is held
// (a benchmark's one-second wait) loses nothing of it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

class PrivateSink {
 public:
  PrivateSink();
  ~PrivateSink();
  bool loaded() const { return !module_.isEmpty(); }
  const QString& name() const { return name_; }

 private:
  QString name_;
  QString module_;
};

class SinkRecording {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kWindowMs = 10;

  ~SinkRecording();
  // True once the first recorded bytes have arrived.
  bool start(const QString& sink);
  void stop();

  // Whole 10 ms windows recorded so far: a mark to compare stretches with.
  int windows() const;
  // One flag per window: louder than quiet noise (an RMS above -30 dBFS).
  std::vector<bool> soundWindows() const;
  // The stretches of sound of at least minWindows, as [first, last) windows;
  // gaps shorter than bridgeWindows inside a stretch are bridged.
  std::vector<std::pair<int, int>> soundStretches(int minWindows, int bridgeWindows = 3) const;
  // The loudest sample of the windows [first, last), in dB of full scale.
  double peakDb(std::pair<int, int> stretch) const;
  // The dominant frequency of the windows [first, last), from sox; nullopt
  // when sox fails. scratch: a file the raw samples may be written to.
  std::optional<double> frequency(std::pair<int, int> stretch, const QString& scratch) const;

 private:
  const QByteArray& pcm() const;  // what has been recorded so far

  QTemporaryDir dir_;
  QProcess zeros_;
  QProcess parecord_;
  mutable QFile file_;
  mutable QByteArray pcm_;
};

// A stretch's length in milliseconds.
inline int stretchMs(std::pair<int, int> s) { return (s.second - s.first) * SinkRecording::kWindowMs; }
// The silence between two stretches in milliseconds.
inline int gapMs(std::pair<int, int> before, std::pair<int, int> after) {
  return (after.first - before.second) * SinkRecording::kWindowMs;
}
