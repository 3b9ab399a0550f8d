#pragma once
// The media device MediaPlayer1: one open medium at a time, times in
// milliseconds for every kind. Failures throw QuorinError with the device's text.

#include <QString>
#include <cstdint>

class MediaDevice {
 public:
  virtual ~MediaDevice() = default;
  // Closes what is open, then opens the file; returns once it is loaded.
  virtual void open(const QString& fileName) = 0;
  virtual bool isOpen() const = 0;
  virtual int64_t length() const = 0;    // throws when nothing is open
  virtual int64_t position() const = 0;  // throws when nothing is open
  // Moves to p (clamped to 0..length); the device is paused afterwards.
  virtual void seek(int64_t position) = 0;
  // Plays from the position and returns at once. At the very end with
  // automatic rewind off it starts nothing.
  virtual void play() = 0;
  // Playing pauses, paused resumes, anything else does nothing; throws when nothing is open.
  virtual void pauseToggle() = 0;
  virtual void close() = 0;  // nothing when nothing is open
  virtual void setAutoRewind(bool on) = 0;
};
