#pragma once
// Creates the real media device for the program.

#include <QString>
#include <memory>

#include "platform/media_device.h"

struct MediaDeviceOptions {
  QString audioOutput;  // mpv "ao"; empty: the default
  QString videoOutput;  // mpv "vo"; empty: the default
  QString soundFont;    // General MIDI soundfont; empty: the installed default
  int openTimeoutMs = 10000;
};

// Reads QUORIN_AO / QUORIN_VO / QUORIN_SOUNDFONT from the environment.
MediaDeviceOptions mediaDeviceOptionsFromEnvironment();
std::unique_ptr<MediaDevice> createMediaDevice(const MediaDeviceOptions& options);
