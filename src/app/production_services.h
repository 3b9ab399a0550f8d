// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real platform pieces of a run, created once by program start.

#include <QString>
#include <memory>

#include "app/services.h"

class AudioMixer;

class ProductionServices {
 public:
  // The mixer is made by the caller, so that its device can start opening
  // before the display is.
  explicit ProductionServices(std::unique_ptr<AudioMixer> mixer);
  ~ProductionServices();
  Services& services() { return *services_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<Services> services_;
};

// $XDG_CONFIG_HOME/mirtel-quorin (default ~/.config/mirtel-quorin).
QString settingsFolderPath();
