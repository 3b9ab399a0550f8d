// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's MPRIS service on the session bus, through which media keys and
// desktop widgets drive it. Commands map onto the playback controller's, as the
// main window's buttons do.
//
// The service follows the player by the signals that announce its state: the
// playback controller's changes of PlayState, CurrentIndex, the medium in
// play and loop mode, the media device's state, the volume control's level, and the playlist's model and
// selection. After each of them, and after every D-Bus call, it compares what
// it publishes with what it published and sends the difference. Seeked comes
// from the seeks: its own, and the step commands' jumps.

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <memory>

#include "app/mpris_state.h"
#include "platform/media/media_tags.h"

class MprisPlayerAdaptor;

class MprisService : public QObject {
  Q_OBJECT

 public:
  static QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.quorin"); }
  static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

  MprisService(const MprisTarget& target, QDBusConnection bus);
  ~MprisService() override;

  // False when the name could not be taken on the bus.
  bool isRegistered() const { return registered_; }

  enum class Command { Play, Pause, PlayPause, Stop, Next, Previous, Raise, Quit };
  // D-Bus calls answer at once; the command runs from the event loop, so that
  // a question or an error box it shows never holds up the caller's reply
  // (and not while a held move runs: the target's outside commands).
  void request(Command command);
  void requestSeek(qlonglong offsetUs);
  void requestSetPosition(const QString& trackId, qlonglong positionUs);
  void requestVolume(double volume);
  void requestLoopStatus(const QString& status);
  // A file:// URI is taken as a file handed over by another start: a media
  // file plays at once, a playlist is opened. Other schemes are ignored.
  void requestOpenUri(const QString& uri);

  MprisState state() const;
  qlonglong positionUs() const;

 private:
  void run(Command command);
  void seekTo(int64_t targetMs);
  void followPlayer();
  void scheduleCompare();
  void compareNow();
  // The tags of the track's file: its title where the description is blank,
  // artist, album, a length while none is known, the cover.
  void addTags(MprisTrack& track) const;

  const MprisTarget target_;
  QDBusConnection bus_;
  MprisPlayerAdaptor* player_ = nullptr;
  bool registered_ = false;
  MprisState published_;
  QTimer compareTimer_;
  // The tags of the file last described, read once per file.
  mutable QString taggedPath_;
  mutable MediaTags tags_;
  mutable QString artUrl_;
};

// The service on the session bus, or null when there is no session bus.
std::unique_ptr<MprisService> startMprisService(const MprisTarget& target);
