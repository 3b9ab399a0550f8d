// SPDX-License-Identifier: GPL-3.0-or-later
// Creation step 4 and the volume bar: the system mixer behind TrackBar2, as
// the volume control holds it. The bar stands for level 65535 - position, so
// the top is loudest. Moving it gives the destination line and its first
// three source lines one level.
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

#include "app/main_window.h"
#include "app/mixer_volume.h"
#include "platform/mixer/audio_mixer.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"

void TForm1::SetUpMixer() {
  // Typed text never becomes a line of its own.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);

  if (!Volume.bindMixer()) {
    // The lists stay unbound: nothing done to the controls reaches the mixer.
    context.dialogs.message(this, QStringLiteral("Error"), QStringLiteral("No mixer present in the system !"),
                                 MessageButtons::Ok, MessageIcon::Error);
    return;
  }

  ErrorReport& e = context.errors;
  // activated, not currentIndexChanged: only a choice made in the list runs a
  // handler; the lists' other moves are only noted.
  connect(ComboBox1, &QComboBox::activated, this, e.slot([this] { ComboBox1Change(); }));
  connect(ComboBox2, &QComboBox::activated, this, e.slot([this] { ComboBox2Change(); }));
  connect(ComboBox1, &QComboBox::currentIndexChanged, &Volume, &VolumeControl::noteDestination);
  connect(ComboBox2, &QComboBox::currentIndexChanged, &Volume, &VolumeControl::noteLine);
  AudioMixer1.setControlChangeHandler([this] { context.errors.run([this] { AudioMixer1ControlChange(); }); });
  mixerBound = true;
  Volume.listDestinations();
}

// The bar and the two hidden lists show the volume control.
void TForm1::bindVolumeView() {
  VolumeControl& v = Volume;
  const auto refill = [](QComboBox* box, const QStringList& items) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
  };
  connect(&v, &VolumeControl::destinationsChanged, this, [this, refill] { refill(ComboBox1, Volume.destinations()); });
  connect(&v, &VolumeControl::linesChanged, this, [this, refill] { refill(ComboBox2, Volume.lines()); });
  connect(&v, &VolumeControl::destinationChosen, ComboBox1, &QComboBox::setCurrentIndex);
  connect(&v, &VolumeControl::lineChosen, ComboBox2, &QComboBox::setCurrentIndex);
  connect(&v, &VolumeControl::usableChanged, TrackBar2, &QSlider::setEnabled);
  // A disabled bar keeps its position.
  connect(&v, &VolumeControl::levelChanged, TrackBar2, [this](int level) { TrackBar2->setValue(TrackBar2->maximum() - level); });
  connect(TrackBar2, &QSlider::valueChanged, this, context.errors.slot([this] { TrackBar2Change(); }));
}

void TForm1::ComboBox1Change() { Volume.chooseDestination(ComboBox1->currentIndex()); }
void TForm1::ComboBox2Change() { Volume.chooseLine(ComboBox2->currentIndex()); }
void TForm1::AudioMixer1ControlChange() { Volume.chooseLine(Volume.line()); }
void TForm1::TrackBar2Change() { Volume.setLevel(TrackBar2->maximum() - TrackBar2->value()); }
