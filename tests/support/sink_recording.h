#pragma once
// What reaches a null sink of the test's own on the test's sound server
// (PulseAudio or pipewire-pulse):
//
//   PrivateSink sink(QStringLiteral("quorin_wayland"));
//   SinkRecording recording;
//   recording.start(sink.name());          // program.environment(): PULSE_SINK=sink.name()
//   waitUntil([&] { return recording.longestSoundMs() >= 1000; }, 20000);
//   recording.frequencyOfLongestSound();   // about 440 for a 440 Hz tone

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <utility>

class PrivateSink {
 public:
  // The name is made unique to this process.
  explicit PrivateSink(const QString& prefix);
  ~PrivateSink();
  PrivateSink(const PrivateSink&) = delete;
  PrivateSink& operator=(const PrivateSink&) = delete;
  bool loaded() const { return !module_.isEmpty(); }
  const QString& name() const { return name_; }

 private:
  QString name_;
  QString module_;
};

// The sink's monitor as 16-bit stereo at 44.1 kHz, from start() on. A stream
// of zeros keeps the sink running meanwhile, or an idle null sink squeezes
// the silences out of the recording.
class SinkRecording {
 public:
  static constexpr int kRate = 44100;
  ~SinkRecording() { stop(); }
  bool start(const QString& sink);
  void stop();
  // The longest stretch of sound (louder than noise, 10 ms windows), in ms.
  int longestSoundMs() const;
  // Its rough frequency from the left channel's zero crossings, in Hz.
  double frequencyOfLongestSound() const;

 private:
  std::pair<qsizetype, qsizetype> longestSound() const;  // [first, last) frames
  QProcess parecord_;
  QProcess keepAlive_;
  QByteArray pcm_;
};
