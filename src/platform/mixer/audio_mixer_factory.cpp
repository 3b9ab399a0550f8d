// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/audio_mixer_factory.h"

#include "platform/mixer/alsa_mixer.h"

// Picks the ALSA mixer here, so callers need only the AudioMixer interface.
std::unique_ptr<AudioMixer> createAudioMixer() { return std::make_unique<AlsaMixer>(); }
