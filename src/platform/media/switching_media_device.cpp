// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/switching_media_device.h"

#include "platform/errors.h"
#include "platform/platform_log.h"
#include "platform/media/sound_file_media_device.h"

// Routes one medium at a time to a general, MIDI or sound device, picked by file name, made on
// first use and kept for reuse. Opening closes the old medium first and leaves current_ on the
// device that took the new one; playback calls then go through current(), which throws unless that
// device is open. A sound file refused with a QuorinError falls back to the general device in
// open, but not in openAtOnce.
SwitchingMediaDevice::SwitchingMediaDevice(Maker general, Maker midi, Maker sound)
    : makeGeneral_(std::move(general)), makeMidi_(std::move(midi)), makeSound_(std::move(sound)) {}

SwitchingMediaDevice::~SwitchingMediaDevice() {
  // The devices close as they go: nothing of that is told any more.
  for (MediaDevice* device : {general_.get(), midi_.get(), sound_.get()})
    if (device) device->setStateListener(nullptr);
}

bool SwitchingMediaDevice::isMidiFile(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String(".rmi"), Qt::CaseInsensitive);
}

SwitchingMediaDevice::Kind SwitchingMediaDevice::kindFor(const QString& fileName) const {
  if (isMidiFile(fileName)) return Kind::Midi;
  // Without a sound maker "a.mp3" yields General, so device() is never asked to call an empty
  // makeSound_.
  if (makeSound_ && SoundFileMediaDevice::takesFileNamed(fileName)) return Kind::Sound;
  return Kind::General;
}

void SwitchingMediaDevice::open(const QString& fileName) {
  close();
  Kind kind = kindFor(fileName);
  if (kind == Kind::Sound) {
    try {
      // If this throws, current_ is still null from close() above, so the refused device never
      // counts as holding the medium.
      device(kind)->open(fileName);
      current_ = sound_.get();
      return;
    } catch (const QuorinError& e) {
      // Video in an Ogg file, a codec or a damage the sound device does not
      // know, no sound server: the general device tries it as before.
      qCInfo(lcMedia) << "handing" << fileName << "to the general device:" << e.text();
      kind = Kind::General;
    }
  }
  // Set before the open: after a throw current_ still points here, and isOpen() asks the device
  // itself.
  current_ = device(kind).get();
  current_->open(fileName);
}

bool SwitchingMediaDevice::openAtOnce(const QString& fileName) {
  // Any other kind returns before close(), so the medium already open stays; a sound file that is
  // refused below has closed it.
  if (kindFor(fileName) != Kind::Sound) return false;
  close();
  try {
    device(Kind::Sound)->open(fileName);
  } catch (const QuorinError& e) {
    qCInfo(lcMedia) << "the sound device leaves" << fileName << "to a later open:" << e.text();
    return false;
  }
  current_ = sound_.get();
  return true;
}

// Returns the owning slot, filled on the first request for that kind.
std::unique_ptr<MediaDevice>& SwitchingMediaDevice::device(Kind kind) {
  std::unique_ptr<MediaDevice>& device = kind == Kind::Midi ? midi_ : kind == Kind::Sound ? sound_ : general_;
  if (!device) {
    device = kind == Kind::Midi ? makeMidi_() : kind == Kind::Sound ? makeSound_() : makeGeneral_();
    // Hands over a setting made before this device existed: after setAutoRewind(false), a MIDI
    // device first made later still starts with false.
    device->setAutoRewind(autoRewind_);
    // Only the device that holds the medium changes state: the others are closed.
    device->setStateListener([this](State state) { announce(state); });
  }
  return device;
}

void SwitchingMediaDevice::prepare() { device(Kind::General)->prepare(); }

void SwitchingMediaDevice::prepareFor(const QString& fileName) {
  // May make the device but leaves current_ alone, so an open medium is undisturbed.
  device(kindFor(fileName))->prepare();
}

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
  // Only the medium is closed; the device stays in its slot for the next open.
  if (current_) current_->close();
  current_ = nullptr;
}

void SwitchingMediaDevice::setAutoRewind(bool on) {
  autoRewind_ = on;
  for (MediaDevice* device : {general_.get(), midi_.get(), sound_.get()})
    if (device) device->setAutoRewind(on);
}
