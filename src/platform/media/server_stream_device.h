// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the media devices heard through a stream of the sound server share:
// the stream of the open medium, asked for again from where it was heard to
// while the server is away; the open's time-out for a server that never
// takes it; position and end as they are heard, a pause holding the stream.
// A device reads its medium's sound and moves the medium; one with outputs
// other than the server's overrides what is done with the output.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/media/media_device_base.h"
#include "platform/media/pulse_playback.h"

class ServerStreamDevice : public QObject, public MediaDeviceBase {
  Q_OBJECT
 public:
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void close() override;

 protected:
  explicit ServerStreamDevice(int openTimeoutMs, PulsePlayback::Buffering buffering = {});

  // Fills up to `bytes` at `data` with the medium's sound and returns how
  // many it filled; on libpulse's thread with the stream's lock held.
  virtual size_t readSound(void* data, size_t bytes) = 0;
  // Puts the medium at ms, taking the lock of what reads it.
  virtual void moveTo(int64_t ms) = 0;
  // Frees the medium; its output is stopped and the stream's lock held.
  virtual void releaseMedium() = 0;

  // What the output does; by default all of it is the server's stream.
  virtual void setRunning(bool running);   // plays or holds what is heard
  virtual void stopOutput();                // nothing is heard or read afterwards
  virtual void haltForSeek();               // nothing reads the medium until resumeAfterSeek
  virtual void resumeAfterSeek();           // the output from the medium's new place
  virtual int64_t heardPosition() const;    // while playing
  bool atEnd() const override;

  // The medium is loaded: it stands at its start, stopped.
  void loaded(int64_t lengthMs);
  // The first stream of the medium, failed after the open's time-out unless
  // the server takes it; false when the server refuses it at once.
  bool openStream();
  // A stream from the medium's place, paused unless playing; false when refused.
  bool startStream();
  // All of the medium was heard through the output of that generation.
  void playedToEnd(uint64_t generation);
  int64_t withinMedium(int64_t heard) const;  // the last moment counts as heard once all is played

  PulsePlayback pulse_;
  QString mediumName_;  // the file's name, for the stream and the log
  int rate_ = 0;        // of the medium's sound, as the stream takes it
  int channels_ = 0;
  int64_t lengthMs_ = 0;
  int64_t base_ = 0;         // where the output began in the medium
  uint64_t generation_ = 0;  // of the output; what an older one tells is dropped
  // Under the output's lock: all of the medium was heard.
  bool playedOut_ = false;
  bool ended_ = false;  // at the very end, by playing or a seek there
  // Stands while paused after a seek or a pause, and after the resume until
  // the heard position has caught up with it.
  mutable std::optional<int64_t> held_;

 private:
  void pauseAt(int64_t here) override;
  void streamReady(uint64_t generation);
  void streamLost(uint64_t generation, bool refused, uint64_t heardUs);
  void retryStream(uint64_t generation);
  void fail(const QString& why);
  void closeMedium();

  int openTimeoutMs_;
  bool streamed_ = false;  // a stream of this medium has been taken by the server
  uint64_t opening_ = 0;   // counts opens: a time-out of an earlier one does nothing
};
