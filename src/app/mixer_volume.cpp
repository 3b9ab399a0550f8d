// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mixer_volume.h"

#include <algorithm>

#include "platform/mixer/audio_mixer.h"

VolumeControl::VolumeControl(AudioMixer& mixer, QObject* parent) : QObject(parent), mixer_(mixer) {}

bool VolumeControl::bindMixer() {
  bound_ = mixer_.deviceCount() > 0;
  return bound_;
}

void VolumeControl::listDestinations() {
  destinations_.clear();
  // A device without destination lines leaves the lists empty and the level unusable.
  if (mixer_.destinationCount() > 0) destinations_ << mixer_.destinationName(0);
  Q_EMIT destinationsChanged();
  if (!destinations_.isEmpty()) chooseDestination(0);
}

void VolumeControl::chooseDestination(int d) {
  destination_ = d;
  Q_EMIT destinationChosen(d);
  lines_.clear();
  line_ = -1;
  lines_ << mixer_.destinationName(d);
  // A destination with fewer source lines lists only those it has.
  const int sources = std::min(kListedSources, mixer_.sourceCount(d));
  for (int s = 0; s < sources; ++s) lines_ << mixer_.sourceName(d, s);
  Q_EMIT linesChanged();
  if (!lines_.isEmpty()) chooseLine(0);
}

void VolumeControl::chooseLine(int k) {
  line_ = k;
  Q_EMIT lineChosen(k);
  // No chosen line (empty lists) counts as a line without volume.
  const MixerVolume volume =
      destination_ >= 0 && k >= 0 && bound_ ? mixer_.readVolume(destination_, k - 1) : MixerVolume{};
  const bool usable = volume.left != -1;
  if (usable != usable_) {
    usable_ = usable;
    Q_EMIT usableChanged(usable);
  }
  // An unusable line keeps the level there is.
  if (usable) setLevel(volume.left);
}

void VolumeControl::setLevel(int level) {
  level = std::clamp(level, 0, kTop);
  if (level == level_) return;
  level_ = level;
  // Told first: a mixer that fails the write still leaves the level shown.
  Q_EMIT levelChanged(level);
  if (!bound_) return;
  for (int k = 0; k < int(lines_.size()); ++k) mixer_.setVolume(destination_, k - 1, level, -1, false);
}
