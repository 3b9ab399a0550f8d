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

#include <QString>
#include <cstdint>

#include "platform/media/server_stream_device.h"

struct sf_private_tag;

class SoundFileMediaDevice : public ServerStreamDevice {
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
  // Begins to connect to the sound server.
  void prepare() override;

 private:
  size_t readSound(void* data, size_t bytes) override;
  void moveTo(int64_t ms) override;
  void releaseMedium() override;

  sf_private_tag* file_ = nullptr;
  int64_t frames_ = 0;
};
