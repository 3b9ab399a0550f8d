// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MediaPlayer1: chooses the device for each file, MIDI (.mid, .rmi) to the
// sequencer, sound files to the sound device where there is one (a file it
// refuses goes on to the general device) and everything else to the general
// device; it passes every other operation to the device that holds the
// medium, whose state it tells as its own.

#include <QString>
#include <functional>
#include <memory>

#include "platform/media/media_device.h"

class SwitchingMediaDevice : public MediaDevice {
 public:
  using Maker = std::function<std::unique_ptr<MediaDevice>()>;
  enum class Kind { General, Midi, Sound };
  // The devices are made when first needed; without a sound maker sound
  // files go to the general device.
  SwitchingMediaDevice(Maker general, Maker midi, Maker sound = nullptr);
  ~SwitchingMediaDevice() override;

  static bool isMidiFile(const QString& fileName);
  // The device a file is tried on first, from its name.
  Kind kindFor(const QString& fileName) const;

  void open(const QString& fileName) override;
  bool isOpen() const override;
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void pauseToggle() override;
  void close() override;
  void setAutoRewind(bool on) override;
  // A sound file the sound device takes; never the general device.
  bool openAtOnce(const QString& fileName) override;
  // Prepares the general device (MIDI is rare and its device quick to start).
  void prepare() override;
  // Prepares the device the file goes to first.
  void prepareFor(const QString& fileName);

 private:
  MediaDevice& current() const;
  std::unique_ptr<MediaDevice>& device(Kind kind);

  Maker makeGeneral_, makeMidi_, makeSound_;
  std::unique_ptr<MediaDevice> general_, midi_, sound_;
  MediaDevice* current_ = nullptr;
  bool autoRewind_ = true;
};
