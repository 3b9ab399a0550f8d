// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creates the real media device for the program.

#include <QString>
#include <memory>

#include "platform/media/switching_media_device.h"
#include "platform/media/video_output_memory.h"

struct MediaDeviceOptions {
  QString audioOutput;  // mpv "ao"; empty: the default (sound files: the sound server, when it answers)
  QString videoOutput;  // mpv "vo"; empty: the default
  QString soundFont;    // General MIDI soundfont; empty: the installed default
  int openTimeoutMs = 10000;
  // The run's memory of the video output that worked; null: each device keeps its own.
  std::shared_ptr<VideoOutputMemory> videoOutputs;
};

// Reads QUORIN_AO / QUORIN_VO / QUORIN_SOUNDFONT from the environment.
MediaDeviceOptions mediaDeviceOptionsFromEnvironment();
std::unique_ptr<SwitchingMediaDevice> createMediaDevice(const MediaDeviceOptions& options);
