// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media device MediaPlayer1: one open medium at a time, times in
// milliseconds for every kind. Failures throw QuorinError with the device's text.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

class MediaDevice {
 public:
  // What the device is doing. Stopped: nothing open, or a medium loaded and
  // not started; Ended: the medium ran to its end (or was moved there) and
  // stands there; Failed: an open that returned could not be finished (the
  // sound server never took the medium's sound), and nothing is open any more.
  // A sound server that goes away is neither: the medium waits for it.
  enum class State { Stopped, Playing, Paused, Ended, Failed };
  using StateListener = std::function<void(State)>;

  virtual ~MediaDevice() = default;
  // Closes what is open, then opens the file; returns once it is loaded or
  // its time-out has passed. A device whose open takes time keeps the
  // thread's events going meanwhile (user input waits for the end of the
  // open): a close from an event then cancels the open, a second open fails.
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
  // Gets ready for a first open while nothing waits for it, so that open
  // sounds sooner; failures are left for open to report. Nothing by default.
  virtual void prepare() {}
  // Opens the file as open does where that waits for nothing (no library to
  // load, no file handed on to another device); false, with nothing open,
  // where it would. Errors of such an open come through as open's.
  virtual bool openAtOnce(const QString& fileName) {
    (void)fileName;
    return false;
  }

  State state() const { return state_; }
  // Told of every change of state(), on the thread that drives the device;
  // one listener at a time, an empty one for none.
  void setStateListener(StateListener listener) { listener_ = std::move(listener); }

 protected:
  // Devices call this wherever their state may change; only changes are told.
  // Const because a device may learn of the end while it answers position().
  void announce(State state) const {
    if (state == state_) return;
    state_ = state;
    if (listener_) listener_(state);
  }

 private:
  mutable State state_ = State::Stopped;
  StateListener listener_;
};
