// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/media_device_factory.h"

#include <QtGlobal>

#include "platform/media/fluidsynth_media_device.h"
#include "platform/media/mpv_media_device.h"
#include "platform/media/sound_file_media_device.h"
#include "platform/media/switching_media_device.h"

// Builds the program's media device from a set of options, which can be read from the environment
// first. An unset variable gives an empty string, which the later code takes as the default
// choice. The result is a switching device holding closures, each of which creates one concrete
// device when called. Each closure captures its own copy of the options, so the caller's may go
// away.
MediaDeviceOptions mediaDeviceOptionsFromEnvironment() {
  MediaDeviceOptions options;
  options.audioOutput = qEnvironmentVariable("QUORIN_AO");
  options.videoOutput = qEnvironmentVariable("QUORIN_VO");
  options.soundFont = qEnvironmentVariable("QUORIN_SOUNDFONT");
  return options;
}

std::unique_ptr<SwitchingMediaDevice> createMediaDevice(const MediaDeviceOptions& options) {
  // Sound files play on the sound server's own stream where libmpv would
  // have played them there too; any other output is libmpv's.
  SwitchingMediaDevice::Maker sound;
  // The match is exact: "alsa", or a list such as "pulse,alsa", leaves the maker an empty
  // std::function.
  if (options.audioOutput.isEmpty() || options.audioOutput == QLatin1String("pulse"))
    sound = [options]() -> std::unique_ptr<MediaDevice> {
      return std::make_unique<SoundFileMediaDevice>(SoundFileMediaDevice::Options{options.openTimeoutMs});
    };
  return std::make_unique<SwitchingMediaDevice>(
      [options]() -> std::unique_ptr<MediaDevice> {
        // The copied shared_ptr points to one memory, shared by the mpv devices made here if the
        // caller gave one.
        return std::make_unique<MpvMediaDevice>(
            MpvMediaDevice::Options{options.audioOutput, options.videoOutput, options.openTimeoutMs,
                                    options.videoOutputs});
      },
      [options]() -> std::unique_ptr<MediaDevice> {
        return std::make_unique<FluidSynthMediaDevice>(
            FluidSynthMediaDevice::Options{options.audioOutput, options.soundFont});
      },
      std::move(sound));
}
