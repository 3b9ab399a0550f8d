// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system mixer on ALSA's simple mixer API. Device 0 is the first of the
// candidate control devices that opens: by default the "default" device (the
// sound server's mixer on PulseAudio and PipeWire desktops), then the sound
// cards in order. Destination line 0 is the device's first playback element
// with a volume; its source lines are the playback elements after it.
//
// The device is opened on a thread of its own as soon as the mixer is made;
// the first query waits for the opening to end. Everything else, the change
// notifications included, happens on the thread that made the mixer.
//
// When the device goes away (the sound server ends or restarts), the mixer
// closes it, raises a change (its lines now read as having no volume) and
// tries to open the same device again every second, each time on a thread of
// its own; once it opens, a change is raised again and the lines read anew.

#include <QStringList>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mixer/audio_mixer.h"

class QObject;
class QTimer;

// Levels 0..65535 map linearly onto an element's own range [min, max]; a
// level set comes back as the same level whenever the range has at least as
// many steps as levels. Values beyond the range (a sound server's volume above
// 100 %) read as the nearest end.
namespace mixer_levels {
long rawFromLevel(int level, long min, long max);
int levelFromRaw(long raw, long min, long max);
}  // namespace mixer_levels

class AlsaMixer : public AudioMixer {
 public:
  // Tries "default", then every sound card.
  AlsaMixer();
  // Tries exactly these ALSA control device names, in order.
  explicit AlsaMixer(QStringList deviceNames);
  ~AlsaMixer() override;
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

  int deviceCount() const override;
  int destinationCount() const override;
  QString destinationName(int d) const override;
  int sourceCount(int d) const override;
  QString sourceName(int d, int s) const override;
  MixerVolume readVolume(int d, int s) const override;
  void setVolume(int d, int s, int left, int right, bool mute) override;

  // The ALSA name of the device that opened; empty when none did.
  QString openDeviceName() const;
  // True while a device is open: not before one opened, nor from its loss
  // until it opens again.
  bool isConnected() const;
  // How many tries to open the lost device again have failed in this run.
  int failedReopenings() const;

 private:
  struct State;
  AlsaMixer(QStringList deviceNames, bool scanCards);
  static std::unique_ptr<State> openDevice(QStringList names, bool scanCards);
  State& state() const;  // waits for the opening on first use
  void watch(State& st) const;  // notifiers on the mixer's descriptors
  void handleEvents();          // the mixer's descriptors became readable
  void lose();                  // the device went away
  void tryReopen();
  void adoptReopened();

  mutable std::thread opener_;
  mutable std::unique_ptr<State> state_;
  // Lives on the mixer's thread: the retry timer and the queued hand-back of
  // a reopened device run through it.
  std::unique_ptr<QObject> context_;
  QTimer* retry_ = nullptr;
  std::thread reopener_;
  std::unique_ptr<State> reopened_;  // written by the reopener, read after its join
  bool reopening_ = false;  // a reopener runs or its hand-back is queued
  int failedReopenings_ = 0;
};
