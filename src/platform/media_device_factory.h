#pragma once
// Creates the real media device for the program.

#include <QString>
#include <memory>

#include "platform/media_device.h"
#include "platform/video_output_memory.h"

struct MediaDeviceOptions {
  QString audioOutput;  // mpv "ao"; empty: the default
  QString videoOutput;  // mpv "vo"; empty: the default
  QString soundFont;    // General MIDI soundfont; empty: the installed default
  int openTimeoutMs = 10000;
  // The run's memory of the video output that worked; null: each device keeps its own.
  std::shared_ptr<VideoOutputMemory> videoOutputs;
};

// Reads QUORIN_AO / QUORIN_VO / QUORIN_SOUNDFONT from the environment.
MediaDeviceOptions mediaDeviceOptionsFromEnvironment();
std::unique_ptr<MediaDevice> createMediaDevice(const MediaDeviceOptions& options);
