// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the media devices share: the mode of the open medium, automatic
// rewind, the check that a medium is open, and play's rule at the very end.
// Each device keeps only what its library needs.

#include "platform/media/media_device.h"

class MediaDeviceBase : public MediaDevice {
 public:
  bool isOpen() const override { return mode_ != Mode::Closed; }
  void setAutoRewind(bool on) override { autoRewind_ = on; }
  // Playing pauses where it is, paused resumes.
  void pauseToggle() override;

 protected:
  enum class Mode { Closed, Stopped, Playing, Paused };

  // Throws "No medium is open" when nothing is.
  void requireOpen() const;
  // Whether the medium stands at its very end.
  virtual bool atEnd() const = 0;
  // The start of every play: at the very end, with automatic rewind off the
  // medium counts as ended and false tells that play starts nothing; with it
  // on, the medium goes back to its start.
  bool readyToPlay();
  // Stops the playing medium for a pause; `here` is the position it stands at.
  virtual void pauseAt(int64_t here) = 0;

  Mode mode_ = Mode::Closed;
  bool autoRewind_ = true;
};
