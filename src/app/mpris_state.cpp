// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mpris_state.h"

#include <QDBusObjectPath>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/app_log.h"
#include "app/mixer_volume.h"
#include "platform/errors.h"
#include "platform/media/media_device.h"
#include "platform/desktop/xdg_association_store.h"
#include "playback/playback_controller.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

namespace mpris {
namespace {

// The bar runs upside down: position 0 is full volume and this value is silence, so both
// conversions below subtract from it.
constexpr int kBarTop = 65535;

// Both fields stay -1 when nothing is selected, and readState tests for that before it uses
// either.
struct SelectionBounds {
  int first = -1;
  int last = -1;
};

// From the selection's ranges, never row by row: the list may hold 65,535 entries.
SelectionBounds selectionBounds(const QItemSelectionModel& selection) {
  SelectionBounds b;
  for (const QItemSelectionRange& range : selection.selection()) {
    // The ranges come in no promised order, so each one is checked against both ends: rows 5 to 7
    // followed by 2 to 3 give first 2 and last 7. The negative test lets the first range replace
    // the -1.
    if (b.first < 0 || range.top() < b.first) b.first = range.top();
    b.last = std::max(b.last, range.bottom());
  }
  return b;
}

// The index must already lie within the list; readState checks it before the call. The length
// stays at -1 here and is filled in later if a medium is open.
MprisTrack entryTrack(const PlaylistModel& entries, int index) {
  MprisTrack t;
  t.kind = MprisTrack::Kind::Entry;
  t.index = index;
  t.path = entries.path(index);
  t.title = entries.description(index);
  return t;
}

int64_t lengthOf(const MediaDevice& device) {
  try {
    return device.length();
  } catch (const QuorinError& e) {
    // A length that cannot be read must not cost the whole snapshot. The -1 means unknown, and
    // metadata then leaves mpris:length out.
    qCDebug(lcMpris) << "length not read:" << e.text();
    return -1;
  }
}

MprisStatus statusOf(MediaDevice::State state) {
  switch (state) {
    case MediaDevice::State::Playing: return MprisStatus::Playing;
    case MediaDevice::State::Paused: return MprisStatus::Paused;
    // Ran out by itself: nothing plays until the end rule or a command moves on.
    case MediaDevice::State::Ended:
    case MediaDevice::State::Failed:
    case MediaDevice::State::Stopped: break;
  }
  return MprisStatus::Stopped;
}

}  // namespace

QString noTrackId() { return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"); }

// An entry's id is built from its row alone, so row 4 ends in "entry/4", and the same entry gets
// another id once it moves in the list.
QString trackId(const MprisTrack& track) {
  switch (track.kind) {
    case MprisTrack::Kind::Entry: return QStringLiteral("/org/mirtel/quorin/entry/%1").arg(track.index);
    case MprisTrack::Kind::Argument: return QStringLiteral("/org/mirtel/quorin/argument");
    case MprisTrack::Kind::None: break;
  }
  return noTrackId();
}

QString statusName(MprisStatus status) {
  switch (status) {
    case MprisStatus::Playing: return QStringLiteral("Playing");
    case MprisStatus::Paused: return QStringLiteral("Paused");
    case MprisStatus::Stopped: break;
  }
  return QStringLiteral("Stopped");
}

QVariantMap metadata(const MprisTrack& track) {
  QVariantMap map;
  // The id is wrapped as an object path because a plain QString would travel over D-Bus as a
  // string, which is a different type.
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId(track))));
  if (track.kind == MprisTrack::Kind::None) return map;
  map.insert(QStringLiteral("xesam:title"), track.title);
  // MPRIS defines the artist as a list of strings, so even a single name goes out as a list.
  if (!track.artist.isEmpty()) map.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
  if (!track.album.isEmpty()) map.insert(QStringLiteral("xesam:album"), track.album);
  if (!track.artUrl.isEmpty()) map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
  if (!track.path.isEmpty()) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(track.path).absoluteFilePath());
    map.insert(QStringLiteral("xesam:url"), url.toString(QUrl::FullyEncoded));
  }
  // Milliseconds become microseconds, so 1500 is sent as 1500000. A length of 0 is still
  // published; only a negative one is left out.
  if (track.lengthMs >= 0) map.insert(QStringLiteral("mpris:length"), qlonglong(track.lengthMs) * 1000);
  return map;
}

QString loopStatus(bool loopMode, bool singleMode) {
  return loopMode && !singleMode ? QStringLiteral("Playlist") : QStringLiteral("None");
}

// Positions outside the bar are clamped first, so the result stays within 0 to 1. Position 16384
// gives 49151 / 65535, about 0.75.
double volumeOfBar(int position) {
  return double(kBarTop - std::clamp(position, 0, kBarTop)) / kBarTop;
}

// The inverse of volumeOfBar, to the nearest step: 0.5 scales to 32767.5, rounds to 32768 and
// gives position 32767. Volumes above 1 or below 0 end at the bar's ends.
int barOfVolume(double volume) {
  const double level = std::clamp(volume, 0.0, 1.0);
  return kBarTop - int(std::lround(level * kBarTop));
}

MprisState readState(const MprisTarget& target) {
  const PlaybackController& playback = target.playback;
  const MediaDevice& device = playback.device();
  const PlaylistModel& entries = *target.playlist.Playlist;
  const int count = entries.count();
  const int current = playback.CurrentIndex();
  const bool taken = playback.PlayState() == PlayState::EntryTakenUp;
  const bool open = device.isOpen();
  const SelectionBounds selected = selectionBounds(*target.playlist.Selection);

  MprisState s;
  // A run started with a media file plays that file, not a list entry, until
  // a command takes up an entry.
  if (taken && playback.inPlay() == PlaybackController::InPlay::Argument) {
    s.track.kind = MprisTrack::Kind::Argument;
    // The file in play: the command line's, or one handed over since.
    s.track.path = playback.argumentInPlay();
    s.track.title = s.track.path;
  } else {
    // Taken up: the entry in play. Idle: the entry that play would start.
    const int index = taken || selected.first < 0 ? current : selected.first;
    // An index outside the list, as with an empty one, leaves the track at Kind::None, which is
    // published under the NoTrack id.
    if (index >= 0 && index < count) s.track = entryTrack(entries, index);
  }
  if (taken && open && s.track.kind != MprisTrack::Kind::None) s.track.lengthMs = lengthOf(device);
  s.status = taken && open ? statusOf(device.state()) : MprisStatus::Stopped;

  // volumeOfBar expects a position that falls as the volume rises, so the level is turned round
  // before the call.
  s.volume = volumeOfBar(VolumeControl::kTop - target.volume.level());
  s.canPlay = count > 0;
  // Next moves on from the last selected entry, or from CurrentIndex without a selection.
  const int from = selected.last >= 0 ? selected.last : current;
  const bool loop = playback.loopMode();
  // In a list of 10, row 8 can always go on, while row 9 can only do so in loop mode, where the
  // list starts again.
  s.canGoNext = count > 0 && from >= 0 && (from < count - 1 || (from == count - 1 && loop));
  // Unlike Next, this ignores the selection and loop mode: the first entry has nothing before it.
  s.canGoPrevious = current > 0 && current < count;
  // The status is tested too because a file from the command line can play while the list is empty
  // and canPlay is false.
  s.canPause = s.status != MprisStatus::Stopped || s.canPlay;
  s.canSeek = playback.mediumInPlay();
  s.loopStatus = loopStatus(loop, playback.singleMode());
  return s;
}

// Equal states give an empty map. A field added to MprisState needs its own line here, or its
// changes never reach the map.
QVariantMap changedProperties(const MprisState& before, const MprisState& after) {
  QVariantMap changed;
  if (before.status != after.status) changed.insert(QStringLiteral("PlaybackStatus"), statusName(after.status));
  // A difference in any one field of the track, such as a length that has become known, sends the
  // whole Metadata map again.
  if (before.track != after.track) changed.insert(QStringLiteral("Metadata"), metadata(after.track));
  // Exact comparison of doubles works here because readState derives the volume from a level by
  // the same arithmetic each time, so an unchanged level gives an identical value.
  if (before.volume != after.volume) changed.insert(QStringLiteral("Volume"), after.volume);
  if (before.canGoNext != after.canGoNext) changed.insert(QStringLiteral("CanGoNext"), after.canGoNext);
  if (before.canGoPrevious != after.canGoPrevious)
    changed.insert(QStringLiteral("CanGoPrevious"), after.canGoPrevious);
  if (before.canPlay != after.canPlay) changed.insert(QStringLiteral("CanPlay"), after.canPlay);
  if (before.canPause != after.canPause) changed.insert(QStringLiteral("CanPause"), after.canPause);
  if (before.canSeek != after.canSeek) changed.insert(QStringLiteral("CanSeek"), after.canSeek);
  if (before.loopStatus != after.loopStatus) changed.insert(QStringLiteral("LoopStatus"), after.loopStatus);
  return changed;
}

// The same list as the installed desktop entry's MimeType.
QStringList mimeTypes() {
  // The first type comes from a shared constant, while the others are written out here, so a
  // change to the desktop entry has to be repeated by hand.
  return {
      QString::fromLatin1(xdg::kMimeType),
      QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp4"), QStringLiteral("audio/aac"),
      QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg"),
      QStringLiteral("audio/flac"), QStringLiteral("audio/x-flac"), QStringLiteral("audio/x-wav"),
      QStringLiteral("audio/x-ms-wma"), QStringLiteral("audio/x-matroska"), QStringLiteral("audio/webm"),
      QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
      QStringLiteral("video/mp4"), QStringLiteral("video/mpeg"), QStringLiteral("video/x-msvideo"),
      QStringLiteral("video/quicktime"), QStringLiteral("video/x-matroska"), QStringLiteral("video/webm"),
      QStringLiteral("video/ogg"), QStringLiteral("video/x-ms-wmv"), QStringLiteral("video/x-flv"),
      QStringLiteral("video/3gpp"),
  };
}

}  // namespace mpris
