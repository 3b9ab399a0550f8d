// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media device for sound files (.mp3, .wav, .flac, .ogg, .oga, .opus):
// libsndfile decodes, a stream of the sound server plays. Both libraries are
// in the process already for the mixer, so a sound file never waits for
// libmpv. Position and end follow what is heard: the position from the
// stream's own clock, the end once the server has played the last sound.
// A file it cannot play is refused on open; the caller hands it to libmpv.
// Nothing waits for the sound server: open returns once the file is read and
// the stream asked for; a stream the server has not taken within the open's
// time-out fails the medium (State::Failed). While the server is away the
// position stands, and the medium goes on from there once it is back.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/media_device_base.h"
#include "platform/pulse_playback.h"

struct sf_private_tag;

class SoundFileMediaDevice : public QObject, public MediaDeviceBase {
  Q_OBJECT
 public:
  struct Options {
    int openTimeoutMs = 10000;
  };
  explicit SoundFileMediaDevice(Options options);
  ~SoundFileMediaDevice() override;

  // Whether the name is one this device takes (it may still refuse the file).
  static bool takesFileNamed(const QString& fileName);
  // Whether the file holds sound alone: Ogg files may carry video as well.
  static bool holdsSoundAlone(const QString& fileName);

  void open(const QString& fileName) override;
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void close() override;
  // Begins to connect to the sound server.
  void prepare() override;

 private:
  bool startStream();  // a paused stream from the file's current place; false when refused
  void streamFinished(uint64_t generation);
  void streamReady(uint64_t generation);
  void streamLost(uint64_t generation, bool refused, uint64_t heardUs);
  void retryStream(uint64_t generation);
  void fail(const QString& why);
  void closeFile();
  size_t readSound(void* data, size_t bytes);
  int64_t heardPosition() const;
  bool atEnd() const override;
  void pauseAt(int64_t here) override;

  Options options_;
  PulsePlayback pulse_;
  sf_private_tag* file_ = nullptr;
  QString fileName_;
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  int64_t lengthMs_ = 0;
  int64_t base_ = 0;  // where the stream began in the medium
  uint64_t generation_ = 0;  // of the stream; what an older one tells is dropped
  // Written on libpulse's thread with its lock held: the stream played out.
  bool playedOut_ = false;
  bool ended_ = false;  // at the very end, by playing or a seek there
  bool streamed_ = false;  // a stream of this medium has been taken by the server
  uint64_t opening_ = 0;   // counts opens: a time-out of an earlier one does nothing
  // Stands while paused after a seek or a pause, and after the resume until
  // the heard position has caught up with it.
  mutable std::optional<int64_t> held_;
};
