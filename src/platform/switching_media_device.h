#pragma once
// MediaPlayer1: chooses the device for each file from its name, MIDI
// (.mid, .rmi) to the sequencer and everything else to the general device,
// and passes every other operation to the device that holds the medium,
// whose state it tells as its own.

#include <QString>
#include <functional>
#include <memory>

#include "platform/media_device.h"

class SwitchingMediaDevice : public MediaDevice {
 public:
  using Maker = std::function<std::unique_ptr<MediaDevice>()>;
  // The devices are made when first needed.
  SwitchingMediaDevice(Maker general, Maker midi);
  ~SwitchingMediaDevice() override;

  static bool isMidiFile(const QString& fileName);

  void open(const QString& fileName) override;
  bool isOpen() const override;
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void pauseToggle() override;
  void close() override;
  void setAutoRewind(bool on) override;
  // Prepares the general device (MIDI is rare and its device quick to start).
  void prepare() override;

 private:
  MediaDevice& current() const;
  std::unique_ptr<MediaDevice>& device(bool midi);

  Maker makeGeneral_, makeMidi_;
  std::unique_ptr<MediaDevice> general_, midi_;
  MediaDevice* current_ = nullptr;
  bool autoRewind_ = true;
};
