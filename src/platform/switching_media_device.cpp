/*
 * Routes calls to one of two devices, each made on first use and then kept for later files. open
 * closes the previous medium, picks the device and remembers it in current_; playback calls go
 * through current(), which throws when no medium is open. Both devices report to one listener,
 * which passes their state on through announce.
 */
#include "platform/switching_media_device.h"

#include "platform/errors.h"

SwitchingMediaDevice::SwitchingMediaDevice(Maker general, Maker midi)
    : makeGeneral_(std::move(general)), makeMidi_(std::move(midi)) {}

SwitchingMediaDevice::~SwitchingMediaDevice() {
  // The devices close as they go: nothing of that is told any more.
  for (MediaDevice* device : {general_.get(), midi_.get()})
    if (device) device->setStateListener(nullptr);
}

bool SwitchingMediaDevice::isMidiFile(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String(".rmi"), Qt::CaseInsensitive);
}

void SwitchingMediaDevice::open(const QString& fileName) {
  close();
  // Set before the device opens the file, so it stays set if that throws; this is why isOpen and
  // current() also ask the device itself.
  current_ = device(isMidiFile(fileName)).get();
  current_->open(fileName);
}

std::unique_ptr<MediaDevice>& SwitchingMediaDevice::device(bool midi) {
  std::unique_ptr<MediaDevice>& device = midi ? midi_ : general_;
  if (!device) {
    device = midi ? makeMidi_() : makeGeneral_();
    device->setAutoRewind(autoRewind_);
    // Only the device that holds the medium changes state: the other is closed.
    device->setStateListener([this](State state) { announce(state); });
  }
  return device;
}

void SwitchingMediaDevice::prepare() { device(false)->prepare(); }

MediaDevice& SwitchingMediaDevice::current() const {
  if (!current_ || !current_->isOpen()) throw QuorinError(QStringLiteral("No medium is open"));
  return *current_;
}

bool SwitchingMediaDevice::isOpen() const { return current_ && current_->isOpen(); }
int64_t SwitchingMediaDevice::length() const { return current().length(); }
int64_t SwitchingMediaDevice::position() const { return current().position(); }
void SwitchingMediaDevice::seek(int64_t position) { current().seek(position); }
void SwitchingMediaDevice::play() { current().play(); }
void SwitchingMediaDevice::pauseToggle() { current().pauseToggle(); }

void SwitchingMediaDevice::close() {
  if (current_) current_->close();
  current_ = nullptr;
}

void SwitchingMediaDevice::setAutoRewind(bool on) {
  // Remembered for a device not made yet: device() applies it on creation.
  autoRewind_ = on;
  if (general_) general_->setAutoRewind(on);
  if (midi_) midi_->setAutoRewind(on);
}
