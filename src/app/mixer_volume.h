// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The volume the player sets: the chosen line of the system mixer and its
// level. It holds both and tells every change; the volume bar and the two
// hidden lists show it, and the bar, the keys and the desktop's remote
// control change it. Levels are 0..65535, loudest at the top.

#include <QObject>
#include <QStringList>

class AudioMixer;

class VolumeControl : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTop = 65535;
  static constexpr int kListedSources = 3;

  explicit VolumeControl(AudioMixer& mixer, QObject* parent = nullptr);

  // True once there is a mixer device to set; until then levels are kept
  // but reach no mixer.
  bool bindMixer();
  bool bound() const { return bound_; }

  QStringList destinations() const { return destinations_; }
  // The chosen destination line and its first source lines.
  QStringList lines() const { return lines_; }
  int destination() const { return destination_; }
  int line() const { return line_; }
  int level() const { return level_; }
  bool usable() const { return usable_; }  // the chosen line has a volume

  // Lists the first destination and chooses it.
  void listDestinations();
  // A choice of the lists: its lines, and the level read from the chosen one.
  void chooseDestination(int d);
  void chooseLine(int k);
  // The lists' shown choice, taken over without reading anything.
  void noteDestination(int d) { destination_ = d; }
  void noteLine(int k) { line_ = k; }
  // Given to every listed line, whichever is chosen.
  void setLevel(int level);

 Q_SIGNALS:
  void destinationsChanged();
  void linesChanged();
  void destinationChosen(int d);
  void lineChosen(int k);
  void levelChanged(int level);
  void usableChanged(bool usable);

 private:
  AudioMixer& mixer_;
  bool bound_ = false;
  QStringList destinations_;
  QStringList lines_;
  int destination_ = -1;
  int line_ = -1;
  int level_ = kTop;
  bool usable_ = false;
};
