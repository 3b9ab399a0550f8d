/*
 * Reads the media options from the environment and supplies a media device that refuses every
 * file. Since its open always throws, isOpen stays false, and asking for length or position throws
 * too.
 */
#include "platform/media_device_factory.h"

#include <QtGlobal>

#include "platform/errors.h"

namespace {
// Placeholder until the libmpv/FluidSynth device lands: opens nothing.
class UnavailableMediaDevice : public MediaDevice {
 public:
  void open(const QString&) override { throw QuorinError(QStringLiteral("No media device")); }
  bool isOpen() const override { return false; }
  int64_t length() const override { throw QuorinError(QStringLiteral("No medium is open")); }
  int64_t position() const override { throw QuorinError(QStringLiteral("No medium is open")); }
  void seek(int64_t) override {}
  void play() override {}
  void pauseToggle() override { throw QuorinError(QStringLiteral("No medium is open")); }
  // Nothing can be open, so closing succeeds silently, as the interface asks.
  void close() override {}
  void setAutoRewind(bool) override {}
};
}  // namespace

// An unset variable gives an empty string, which the options take as the default; openTimeoutMs
// stays 10000 and videoOutputs null.
MediaDeviceOptions mediaDeviceOptionsFromEnvironment() {
  MediaDeviceOptions options;
  options.audioOutput = qEnvironmentVariable("QUORIN_AO");
  options.videoOutput = qEnvironmentVariable("QUORIN_VO");
  options.soundFont = qEnvironmentVariable("QUORIN_SOUNDFONT");
  return options;
}

std::unique_ptr<MediaDevice> createMediaDevice(const MediaDeviceOptions&) {
  return std::make_unique<UnavailableMediaDevice>();
}
