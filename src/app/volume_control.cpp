// Creation step 4 and the volume bar: the system mixer behind TrackBar2.
// The bar stands for level 65535 - position, so the top is loudest. Moving it
// gives the destination line and its first three source lines one level.
#include <QComboBox>
#include <QSlider>
#include <algorithm>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/audio_mixer.h"
#include "platform/dialogs.h"
#include "platform/error_guard.h"

namespace {
constexpr int kListedSources = 3;
}

void TForm1::SetUpMixer() {
  // Typed text never becomes a line of its own.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);

  if (AudioMixer1.deviceCount() <= 0) {
    // The handlers stay unbound: nothing done to the controls reaches the mixer.
    app.services.dialogs.message(this, QStringLiteral("Error"), QStringLiteral("No mixer present in the system !"),
                                 MessageButtons::Ok, MessageIcon::Error);
    return;
  }

  ErrorReport& e = app.services.errors;
  // activated, not currentIndexChanged: only a choice made in the list runs a
  // handler; the program's own filling and selecting runs them explicitly.
  connect(ComboBox1, &QComboBox::activated, this, e.slot([this] { ComboBox1Change(); }));
  connect(ComboBox2, &QComboBox::activated, this, e.slot([this] { ComboBox2Change(); }));
  connect(TrackBar2, &QSlider::valueChanged, this, e.slot([this] { TrackBar2Change(); }));
  AudioMixer1.setControlChangeHandler([this] { app.services.errors.run([this] { AudioMixer1ControlChange(); }); });
  mixerBound = true;

  // A device without destination lines leaves the lists empty and the bar off.
  if (AudioMixer1.destinationCount() > 0) ComboBox1->addItem(AudioMixer1.destinationName(0));
  if (ComboBox1->count() >= 1) {
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
  }
}

void TForm1::ComboBox1Change() {
  ComboBox2->clear();
  const int d = ComboBox1->currentIndex();
  ComboBox2->addItem(AudioMixer1.destinationName(d));
  // A destination with fewer source lines lists only those it has.
  const int sources = std::min(kListedSources, AudioMixer1.sourceCount(d));
  for (int s = 0; s < sources; ++s) ComboBox2->addItem(AudioMixer1.sourceName(d, s));
  if (ComboBox2->count() >= 1) {
    ComboBox2->setCurrentIndex(0);
    ComboBox2Change();
  }
}

void TForm1::ComboBox2Change() {
  const int d = ComboBox1->currentIndex();
  const int k = ComboBox2->currentIndex();
  // No chosen line (empty lists) counts as a line without volume.
  const MixerVolume volume = d >= 0 && k >= 0 ? AudioMixer1.readVolume(d, k - 1) : MixerVolume{};
  const bool usable = volume.left != -1;
  TrackBar2->setEnabled(usable);
  // Runs TrackBar2Change at once when the position changes; a disabled bar
  // keeps its position.
  if (usable) TrackBar2->setValue(TrackBar2->maximum() - volume.left);
}

void TForm1::AudioMixer1ControlChange() { ComboBox2Change(); }

void TForm1::TrackBar2Change() {
  const int level = TrackBar2->maximum() - TrackBar2->value();
  const int d = ComboBox1->currentIndex();
  // Every listed line, whichever is selected.
  for (int k = 0; k < ComboBox2->count(); ++k) AudioMixer1.setVolume(d, k - 1, level, -1, false);
}
