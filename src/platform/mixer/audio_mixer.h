// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system audio mixer AudioMixer1: mixer device 0, its destination lines
// and their source lines. Levels are 0..65535.

#include <QString>
#include <functional>

struct MixerVolume {
  int left = -1;  // -1: the line has no usable volume control
  int right = -1;
  bool mute = false;
  bool volumeDisabled = true;  // volume control missing or disabled
  bool muteDisabled = true;    // mute control missing or disabled
};

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  virtual int deviceCount() const = 0;
  virtual int destinationCount() const = 0;
  virtual QString destinationName(int d) const = 0;  // at most 63 characters
  virtual int sourceCount(int d) const = 0;
  virtual QString sourceName(int d, int s) const = 0;
  // s == -1 is the destination line itself.
  virtual MixerVolume readVolume(int d, int s) const = 0;
  // right == -1 means the same as left.
  virtual void setVolume(int d, int s, int left, int right, bool mute) = 0;
  // Raised on the GUI thread for every change of the open mixer, whoever made
  // it, and when the device goes away or comes back.
  void setControlChangeHandler(std::function<void()> handler) { onControlChange_ = std::move(handler); }

 protected:
  void controlChanged() {
    if (onControlChange_) onControlChange_();
  }

 private:
  std::function<void()> onControlChange_;
};
