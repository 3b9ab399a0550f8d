/*
 * Hands its caller, as owner, a new mixer that reports zero devices, gives empty names and a
 * default volume for every index, and drops level changes without an error.
 */
#include "platform/audio_mixer_factory.h"

namespace {
// Placeholder until the ALSA mixer lands: no device.
class NoAudioMixer : public AudioMixer {
 public:
  int deviceCount() const override { return 0; }
  int destinationCount() const override { return 0; }
  QString destinationName(int) const override { return {}; }
  int sourceCount(int) const override { return 0; }
  QString sourceName(int, int) const override { return {}; }
  MixerVolume readVolume(int, int) const override { return {}; }
  void setVolume(int, int, int, int, bool) override {}
};
}  // namespace

std::unique_ptr<AudioMixer> createAudioMixer() { return std::make_unique<NoAudioMixer>(); }
