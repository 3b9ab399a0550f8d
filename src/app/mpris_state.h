// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop's media controls see of the player: a snapshot of the
// state the main window and the media device announce, and the D-Bus forms of
// its parts. Taking a snapshot asks the media device only what it keeps at
// hand (whether a medium is open, its state and length), so it is cheap.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

class ErrorReport;
class OutsideCommands;
class PlaybackController;
class VolumeControl;
class TForm1;
class TForm2;

// The player the media controls read and command.
struct MprisTarget {
  PlaybackController& playback;
  VolumeControl& volume;
  TForm2& playlist;       // the entries and their selection
  TForm1& mainWindow;     // raise, quit, open a handed-over file
  OutsideCommands& outside;  // commands wait while it is held
  ErrorReport& errors;
};

// The medium the controls describe.
struct MprisTrack {
  enum class Kind { None, Entry, Argument };
  Kind kind = Kind::None;
  int index = -1;        // the playlist entry, for Kind::Entry
  QString path;          // as written in the list or on the command line
  QString title;         // the entry's description, or the argument
  int64_t lengthMs = -1;  // known only while the medium is open, or from the tags
  // From the file's tags (MprisService adds them).
  QString artist;
  QString album;
  QString artUrl;         // a cached copy of the cover picture

  bool operator==(const MprisTrack&) const = default;
};

enum class MprisStatus { Stopped, Playing, Paused };

struct MprisState {
  MprisStatus status = MprisStatus::Stopped;
  MprisTrack track;
  double volume = 0;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool canPlay = false;
  bool canPause = false;
  bool canSeek = false;
  QString loopStatus = QStringLiteral("None");  // "Playlist" while the list loops

  bool operator==(const MprisState&) const = default;
};

namespace mpris {

// The object path that stands for no track at all.
QString noTrackId();
QString trackId(const MprisTrack& track);
QString statusName(MprisStatus status);
QVariantMap metadata(const MprisTrack& track);
// "Playlist" when loop mode is on and single mode off (the list goes round),
// else "None"; the player has no repeat of one track.
QString loopStatus(bool loopMode, bool singleMode);

// The bar's level as 0..1, and the bar position that gives a level.
double volumeOfBar(int position);
int barOfVolume(double volume);

MprisState readState(const MprisTarget& target);

// The Player properties that differ, by their D-Bus names.
QVariantMap changedProperties(const MprisState& before, const MprisState& after);

// The audio and video types the player opens, and the type of its lists.
QStringList mimeTypes();

}  // namespace mpris
