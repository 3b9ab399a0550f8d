// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mpris_service.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUrl>
#include <cmath>

#include "app/app_log.h"
#include "app/cover_cache.h"
#include "app/main_window.h"
#include "app/mixer_volume.h"
#include "app/mpris_adaptors.h"
#include "app/outside_commands.h"
#include "platform/error_guard.h"
#include "platform/errors.h"
#include "platform/files/file_names.h"
#include "platform/media/media_device.h"
#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

// Lets the desktop's remote controls see and drive the player over D-Bus. Requests are posted to
// the outside-command queue and, once run, act on the controller, the volume or the main window
// inside the error guard. In the other direction, signals from the player, the volume and the
// playlist start a short timer, and the comparison it triggers sends only the properties that
// differ from those last published. Position jumps are told apart from this, by the Seeked signal.
MprisService::MprisService(const MprisTarget& target, QDBusConnection bus) : target_(target), bus_(std::move(bus)) {
  // Both adaptors must exist before the object is registered, because ExportAdaptors publishes the
  // adaptors found on it. As children they are deleted with the service.
  new MprisRootAdaptor(this);
  player_ = new MprisPlayerAdaptor(this);
  compareTimer_.setSingleShot(true);
  // A zero interval runs the comparison once control is back in the event loop, so a burst of
  // changes, such as many rows inserted, ends in one signal.
  compareTimer_.setInterval(0);
  connect(&compareTimer_, &QTimer::timeout, this, [this] { compareNow(); });

  // The baseline for the first comparison; without it the first signal would report differences
  // from an empty state.
  published_ = state();
  followPlayer();

  // The object comes before the name, so a client that sees the name appear already finds the
  // object behind it. If the name can't be had, the object is withdrawn again.
  registered_ = bus_.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
  registered_ = registered_ && bus_.registerService(serviceName());
  if (!registered_) bus_.unregisterObject(objectPath());
}

MprisService::~MprisService() {
  if (registered_) {
    bus_.unregisterService(serviceName());
    bus_.unregisterObject(objectPath());
  }
}

// Runs for property reads as well as for each comparison, which is why the tags behind it are
// cached.
MprisState MprisService::state() const {
  MprisState s = mpris::readState(target_);
  addTags(s.track);
  return s;
}

void MprisService::addTags(MprisTrack& track) const {
  if (track.kind == MprisTrack::Kind::None || track.path.isEmpty()) return;
  const QString path = QFileInfo(track.path).absoluteFilePath();
  // Tags and cover are read again only when the path differs from the last one, so repeated state
  // reads of one track don't touch the file.
  if (path != taggedPath_) {
    taggedPath_ = path;
    tags_ = readMediaTags(path);
    artUrl_ = cover_cache::urlFor(tags_);
  }
  // A description of blanks (what bulk additions get) tells nothing.
  if (track.kind == MprisTrack::Kind::Argument || track.title.trimmed().isEmpty())
    track.title = !tags_.title.isEmpty() ? tags_.title : QFileInfo(track.path).fileName();
  track.artist = tags_.artist;
  track.album = tags_.album;
  // A negative length means the player has none to give; the length from the tags stands in for
  // it.
  if (track.lengthMs < 0) track.lengthMs = tags_.lengthMs;
  track.artUrl = artUrl_;
}

// The device counts in milliseconds and the result is in microseconds: 1500 becomes 1500000. With
// no entry taken up or no open device it is 0.
qlonglong MprisService::positionUs() const {
  const PlaybackController& playback = target_.playback;
  if (playback.PlayState() != PlayState::EntryTakenUp || !playback.device().isOpen()) return 0;
  // A property read never reaches the error box.
  try {
    return qlonglong(playback.device().position()) * 1000;
  } catch (const QuorinError& e) {
    qCDebug(lcMpris) << "position not read:" << e.text();
    return 0;
  }
}

// The state is read when the command runs, not here, so a command that had to wait is judged by
// what the player is doing by then.
void MprisService::request(Command command) {
  target_.outside.post(this, [this, command] { run(command); });
}

void MprisService::run(Command command) {
  PlaybackController& playback = target_.playback;
  const MprisState now = state();
  target_.errors.run([&] {
    switch (command) {
      case Command::Play:
        // pause() is a toggle, so on a paused medium it resumes. Play while already playing
        // matches neither case and does nothing.
        if (now.status == MprisStatus::Paused) playback.pause();
        else if (now.status == MprisStatus::Stopped) playback.play();
        break;
      case Command::Pause:
        // Without this check, Pause on a paused medium would start it again.
        if (now.status == MprisStatus::Playing) playback.pause();
        break;
      case Command::PlayPause:
        if (now.status == MprisStatus::Stopped) playback.play();
        else playback.pause();
        break;
      case Command::Stop: playback.StopPlayback(); break;
      case Command::Next:
        if (now.canGoNext) playback.next();
        break;
      case Command::Previous:
        if (now.canGoPrevious) playback.previous();
        break;
      case Command::Raise: target_.mainWindow.BringForward(); break;  // as another start does
      case Command::Quit:
        // As the close box: the close question where the list is changed.
        target_.mainWindow.close();
        break;
    }
  });
  // Publishes the result at once instead of waiting for the timer, also after a command that
  // failed.
  compareNow();
}

void MprisService::requestSeek(qlonglong offsetUs) {
  target_.outside.post(
      this,
      [this, offsetUs] {
        if (!target_.playback.mediumInPlay()) return;
        MediaDevice& device = target_.playback.device();
        bool pastEnd = false;
        int64_t target = 0;
        const bool read = target_.errors.run([&] {
          const int64_t length = device.length();
          // Offsets come in microseconds. At 3000 ms, an offset of -5000000 gives -2000, which is
          // raised to 0.
          target = std::max<int64_t>(0, device.position() + offsetUs / 1000);
          // With a length of 180000 ms, a target of 183000 counts as past the end, while exactly
          // 180000 is still a seek.
          pastEnd = target > length;
        });
        if (!read) return;
        if (pastEnd) {
          run(Command::Next);  // beyond the end acts as next
          return;
        }
        seekTo(target);
      });
}

void MprisService::requestSetPosition(const QString& trackId, qlonglong positionUs) {
  target_.outside.post(
      this,
      [this, trackId, positionUs] {
        if (!target_.playback.mediumInPlay() || positionUs < 0) return;
        // A position meant for another track, or beyond this one, is ignored.
        if (trackId != mpris::trackId(state().track)) return;
        int64_t length = -1;
        if (!target_.errors.run([&] { length = target_.playback.device().length(); })) return;
        // Compared in whole milliseconds, so a position less than one millisecond beyond the end
        // still passes.
        if (positionUs / 1000 > length) return;
        seekTo(positionUs / 1000);
      });
}

void MprisService::seekTo(int64_t targetMs) {
  MediaDevice& device = target_.playback.device();
  // Must be read before the seek, which itself leaves the device paused.
  const bool wasPaused = state().status == MprisStatus::Paused;
  qlonglong reached = -1;
  target_.errors.run([&] {
    device.seek(targetMs);
    // The device is paused after a seek; only a paused medium stays so.
    if (!wasPaused) device.play();
    reached = qlonglong(device.position()) * 1000;
  });
  // Still -1 when the seek, the restart or the position read failed; then no Seeked goes out.
  // Otherwise clients get the position the device reports, not the one asked for.
  if (reached < 0) return;
  Q_EMIT player_->Seeked(reached);
  compareNow();
}

void MprisService::requestVolume(double volume) {
  // NaN compares false with everything, so a later range clamp would let it through.
  if (std::isnan(volume)) return;
  target_.outside.post(
      this,
      [this, volume] {
        VolumeControl& control = target_.volume;
        // As the bar, which is disabled then: no usable mixer line.
        if (!control.usable()) return;
        // The volume bar has its loudest end at 0, so its value is turned round: bar 0 gives level
        // 65535.
        target_.errors.run([&] { control.setLevel(VolumeControl::kTop - mpris::barOfVolume(volume)); });
        compareNow();
      });
}

void MprisService::requestLoopStatus(const QString& status) {
  target_.outside.post(this, [this, status] {
    PlaybackController& playback = target_.playback;
    target_.errors.run([&] {
      if (status == QLatin1String("Playlist")) {
        // Single mode is switched off before looping is switched on; "None" ends the loop and
        // leaves single mode alone.
        playback.setSingleMode(false);
        playback.setLoopMode(true);
      } else if (status == QLatin1String("None")) {
        playback.setLoopMode(false);
      }
      // "Track": the player repeats no single medium.
    });
    compareNow();
  });
}

void MprisService::requestOpenUri(const QString& uri) {
  const QUrl url(uri);
  // Addresses that aren't local files are dropped before anything is queued.
  if (!url.isLocalFile()) return;
  const QString path = file_names::localFileOfUrl(url);
  target_.outside.post(this, [this, path] {
    target_.errors.run([&] { target_.mainWindow.OpenHandedOverFile(path); });
    compareNow();
  });
}

void MprisService::followPlayer() {
  PlaybackController& playback = target_.playback;
  TForm2& f2 = target_.playlist;
  auto compare = [this] { scheduleCompare(); };
  connect(&playback, &PlaybackController::playStateChanged, this, compare);
  connect(&playback, &PlaybackController::currentIndexChanged, this, compare);
  connect(&playback, &PlaybackController::entryInPlayChanged, this, compare);
  connect(&playback, &PlaybackController::mediaStateChanged, this, compare);
  connect(&target_.volume, &VolumeControl::levelChanged, this, compare);
  connect(&playback, &PlaybackController::loopModeChanged, this, compare);
  connect(&playback, &PlaybackController::singleModeChanged, this, compare);
  connect(&playback, &PlaybackController::positionJumped, this, [this](qint64 positionMs) {
    // Sent at once, since clients work out the running position themselves and need to hear of a
    // jump; the other properties follow with the comparison.
    Q_EMIT player_->Seeked(positionMs * 1000);
    scheduleCompare();
  });

  // The entries and the selection decide the track of an idle player and
  // where next and previous lead.
  const PlaylistModel* model = f2.Playlist;  // behind both lists
  connect(model, &QAbstractItemModel::modelReset, this, compare);
  connect(model, &QAbstractItemModel::rowsInserted, this, compare);
  connect(model, &QAbstractItemModel::rowsRemoved, this, compare);
  connect(model, &QAbstractItemModel::rowsMoved, this, compare);
  connect(model, &QAbstractItemModel::dataChanged, this, compare);
  connect(model, &QAbstractItemModel::layoutChanged, this, compare);
  connect(f2.ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, compare);
}

void MprisService::scheduleCompare() {
  if (!compareTimer_.isActive()) compareTimer_.start();
}

void MprisService::compareNow() {
  // This comparison covers whatever a pending timer was started for.
  compareTimer_.stop();
  const MprisState now = state();
  const QVariantMap changed = mpris::changedProperties(published_, now);
  // Updated even when nothing is sent, so the next comparison starts from the latest state.
  published_ = now;
  if (changed.isEmpty() || !registered_) return;
  QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // The signal carries the interface name, the changed values and an empty list of properties
  // announced without a value.
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  bus_.send(signal);
}

// Gives null when there is no session bus or the registration fails, so the caller must be ready
// to run without the service.
std::unique_ptr<MprisService> startMprisService(const MprisTarget& target) {
  // Without a bus address libdbus would try to launch a bus of its own; a
  // program started outside a desktop session simply goes without the service.
  const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
      (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(runtimeBus)))
    return nullptr;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  auto service = std::make_unique<MprisService>(target, bus);
  // The constructor has already withdrawn the object by then, so destroying the service here
  // leaves the bus untouched.
  if (!service->isRegistered()) return nullptr;
  return service;
}
