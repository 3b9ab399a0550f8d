// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creates the real system mixer for the program.

#include <memory>

#include "platform/mixer/audio_mixer.h"

std::unique_ptr<AudioMixer> createAudioMixer();
