#include "platform/mpv_media_device.h"

#include <mpv/client.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <malloc.h>

#include "platform/errors.h"

namespace {

QuorinError notOpen() { return QuorinError(QStringLiteral("No medium is open")); }

QString notMedia(const QString& fileName) {
  return QStringLiteral("The file %1 is not a medium that can be played").arg(fileName);
}

void setOption(mpv_handle* mpv, const char* name, const QString& value) {
  mpv_set_option_string(mpv, name, value.toUtf8().constData());
}

const mpv_node* mapValue(const mpv_node& map, const char* key) {
  if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
  for (int i = 0; i < map.u.list->num; ++i)
    if (qstrcmp(map.u.list->keys[i], key) == 0) return &map.u.list->values[i];
  return nullptr;
}

bool flagValue(const mpv_node& map, const char* key) {
  const mpv_node* v = mapValue(map, key);
  return v && v->format == MPV_FORMAT_FLAG && v->u.flag != 0;
}

bool stringValueIs(const mpv_node& map, const char* key, const char* value) {
  const mpv_node* v = mapValue(map, key);
  return v && v->format == MPV_FORMAT_STRING && qstrcmp(v->u.string, value) == 0;
}

constexpr uint64_t kEofReached = 1;

// The video output that worked in this process, for every later core.
QString& settledVideoOutput() {
  static QString vo;
  return vo;
}

// libmpv starts fresh decoder and output threads for every file, and glibc
// gives new threads malloc arenas of their own that keep what they freed: over
// hundreds of video switches that grew the resident set by megabytes per
// hundred without any leak. Capped before any thread runs (a cap set later
// leaves the arenas that exist by then), so this runs at program load.
[[maybe_unused]] const bool arenasCapped = mallopt(M_ARENA_MAX, 1) == 1;

}  // namespace

MpvMediaDevice::MpvMediaDevice(Options options) : options_(std::move(options)) {}

MpvMediaDevice::~MpvMediaDevice() {
  if (!mpv_) return;
  // No wakeup may reach this object once it is being destroyed.
  mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
  mpv_terminate_destroy(mpv_);
}

void MpvMediaDevice::ensureCore() {
  if (mpv_) return;
  mpv_handle* mpv = mpv_create();
  if (!mpv) throw QuorinError(QStringLiteral("The media device cannot be started"));
  // Loading never starts playing; at the end the medium stays open at its end.
  for (auto [name, value] : {std::pair{"idle", "yes"}, {"pause", "yes"}, {"keep-open", "yes"},
                             {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"osc", "no"},
                             {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"},
                             {"audio-display", "no"}, {"force-window", "no"}, {"hr-seek", "yes"},
                             {"audio-client-name", "Quorin"}, {"terminal", "no"}})
    mpv_set_option_string(mpv, name, value);
  // A longer PulseAudio buffer wakes the output a third as often; pause and
  // seek still act at once, since mpv corks and flushes the stream.
  mpv_set_option_string(mpv, "pulse-buffer", "500");
  if (!options_.audioOutput.isEmpty()) setOption(mpv, "ao", options_.audioOutput);
  QString vo = options_.videoOutput.isEmpty() ? QStringLiteral("gpu,x11") : options_.videoOutput;
  if (!settledVideoOutput().isEmpty() && vo.split(QLatin1Char(',')).contains(settledVideoOutput()))
    vo = settledVideoOutput();
  setOption(mpv, "vo", vo);

  videoWindow_ = std::make_unique<QWidget>();
  videoWindow_->setAttribute(Qt::WA_NativeWindow);
  videoWindow_->setAttribute(Qt::WA_DontCreateNativeAncestors);
  videoWindow_->setAttribute(Qt::WA_NoSystemBackground);
  videoWindow_->setAttribute(Qt::WA_OpaquePaintEvent);
  videoWindow_->setAttribute(Qt::WA_QuitOnClose, false);  // the main window alone ends the program
  videoWindow_->setStyleSheet(QStringLiteral("background: black"));
  // Only an X11 window can take mpv's picture; elsewhere mpv opens its own.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && vo != QLatin1String("null")) {
    int64_t wid = int64_t(videoWindow_->winId());
    mpv_set_option(mpv, "wid", MPV_FORMAT_INT64, &wid);
  }

  mpv_observe_property(mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    videoWindow_.reset();
    throw QuorinError(QStringLiteral("The media device cannot be started"));
  }
  mpv_ = mpv;
  // Called on mpv's threads: only queue the draining onto ours.
  mpv_set_wakeup_callback(
      mpv_,
      [](void* context) {
        auto* self = static_cast<MpvMediaDevice*>(context);
        if (!self->drainQueued_.exchange(true))
          QMetaObject::invokeMethod(
              self,
              [self] {
                self->drainQueued_ = false;
                self->drainEvents();
              },
              Qt::QueuedConnection);
      },
      this);
}

void MpvMediaDevice::drainEvents() {
  if (!mpv_) return;
  for (;;) {
    mpv_event* event = mpv_wait_event(mpv_, 0);
    if (event->event_id == MPV_EVENT_NONE) return;
    handleEvent(*event);
  }
}

void MpvMediaDevice::handleEvent(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
      auto* data = static_cast<mpv_event_start_file*>(event.data);
      if (data && data->playlist_entry_id == entry_.id) entry_.started = true;
      break;
    }
    case MPV_EVENT_FILE_LOADED:
      // Files load one at a time: this is ours once it has started.
      if (entry_.started && !entry_.ended) entry_.loaded = true;
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      if (entry_.loaded) entry_.restarted = true;
      if (seekPending_ && mode_ != Mode::Closed) {
        seekPending_ = false;
        eofReached_ = readFlag("eof-reached");
      }
      break;
    case MPV_EVENT_END_FILE: {
      auto* data = static_cast<mpv_event_end_file*>(event.data);
      if (!data || data->playlist_entry_id != entry_.id) break;
      entry_.ended = true;
      if (data->reason == MPV_END_FILE_REASON_ERROR) entry_.error = data->error;
      if (data->reason == MPV_END_FILE_REASON_REDIRECT) entry_.redirected = true;
      // A medium that fails while it plays counts as run out, so the
      // player moves on instead of waiting for it.
      seekPending_ = false;
      seekTarget_.reset();
      eofReached_ = true;
      break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
      auto* data = static_cast<mpv_event_property*>(event.data);
      if (event.reply_userdata == kEofReached && !seekPending_ && !entry_.ended && data &&
          data->format == MPV_FORMAT_FLAG && entry_.restarted)
        eofReached_ = *static_cast<int*>(data->data) != 0;
      break;
    }
    default:
      break;
  }
}

void MpvMediaDevice::open(const QString& fileName) {
  close();
  const QFileInfo info(fileName);
  if (!info.exists()) throw errors::cannotOpenFile(fileName);
  // mpv would play what a folder holds.
  if (info.isDir()) throw QuorinError(notMedia(fileName));
  ensureCore();
  drainEvents();  // what is left of the file before

  setPause(true);  // a load never starts playing
  mpv_set_property_string(mpv_, "title", fileName.toUtf8().constData());
  const QByteArray path = QFile::encodeName(info.absoluteFilePath());
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  mpv_node result;
  if (mpv_command_ret(mpv_, command, &result) < 0) throw QuorinError(notMedia(fileName));
  const mpv_node* id = mapValue(result, "playlist_entry_id");
  entry_ = Entry{};
  entry_.id = id && id->format == MPV_FORMAT_INT64 ? id->u.int64 : -1;
  mpv_free_node_contents(&result);
  eofReached_ = false;
  seekPending_ = false;
  seekTarget_.reset();
  waitForLoad(fileName);
}

void MpvMediaDevice::waitForLoad(const QString& fileName) {
  QDeadlineTimer deadline(options_.openTimeoutMs);
  bool inspected = false;
  bool video = false;
  for (;;) {
    if (entry_.ended) {
      if (entry_.redirected || entry_.error == MPV_ERROR_UNKNOWN_FORMAT || entry_.error == 0)
        failOpen(notMedia(fileName));
      failOpen(QStringLiteral("Cannot play %1: %2").arg(fileName, QString::fromUtf8(mpv_error_string(entry_.error))));
    }
    if (entry_.loaded && !inspected) {
      inspected = true;
      bool audio = false, picture = false;
      inspectTracks(audio, video, picture);
      const std::optional<double> duration = readDouble("duration");
      // mpv opens a still picture as a medium without a length.
      if ((picture && !audio && !video) || !duration) failOpen(notMedia(fileName));
      lengthMs_ = std::max<int64_t>(0, std::llround(*duration * 1000.0));
      audioWanted_ = audio;
    }
    if (entry_.restarted) {
      // An audio output that fails ends the file just after the load.
      char* ao = audioWanted_ ? mpv_get_property_string(mpv_, "current-ao") : nullptr;
      const bool audioReady = !audioWanted_ || (ao && *ao);
      mpv_free(ao);
      // The video window's size is known with the first frame.
      const bool videoReady = !video || readDouble("dwidth").value_or(0) > 0 || !videoTrackSelected();
      if (audioReady && videoReady) break;
    }
    const qint64 remaining = deadline.remainingTime();
    if (remaining <= 0) failOpen(QStringLiteral("Opening %1 took too long").arg(fileName));
    mpv_event* event = mpv_wait_event(mpv_, std::min<qint64>(remaining, 100) / 1000.0);
    if (event->event_id != MPV_EVENT_NONE) handleEvent(*event);
  }
  mode_ = Mode::Stopped;
  eofReached_ = readFlag("eof-reached");
  if (video) {
    keepWorkingVideoOutput();
    showVideoWindow(fileName);
  }
}

// Once a video output of the list has worked, it is the only one tried, by
// this core and any later one: on an X server without a GPU a second failed
// "gpu" attempt breaks the program's own X connection.
void MpvMediaDevice::keepWorkingVideoOutput() {
  if (videoOutputSettled_) return;
  char* current = mpv_get_property_string(mpv_, "current-vo");
  if (current && *current) {
    mpv_set_property_string(mpv_, "vo", current);
    settledVideoOutput() = QString::fromUtf8(current);
    videoOutputSettled_ = true;
  }
  mpv_free(current);
}

void MpvMediaDevice::inspectTracks(bool& audio, bool& video, bool& picture) const {
  mpv_node tracks;
  if (mpv_get_property(mpv_, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return;
  if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
    for (int i = 0; i < tracks.u.list->num; ++i) {
      const mpv_node& t = tracks.u.list->values[i];
      if (!flagValue(t, "selected")) continue;
      if (stringValueIs(t, "type", "audio")) audio = true;
      if (stringValueIs(t, "type", "video") && !flagValue(t, "albumart")) {
        if (flagValue(t, "image")) picture = true;
        else video = true;
      }
    }
  }
  mpv_free_node_contents(&tracks);
}

void MpvMediaDevice::showVideoWindow(const QString& title) {
  const int width = int(readDouble("dwidth").value_or(320));
  const int height = int(readDouble("dheight").value_or(240));
  videoWindow_->setWindowTitle(title);
  videoWindow_->resize(std::max(width, 16), std::max(height, 16));
  videoWindow_->show();
}

void MpvMediaDevice::failOpen(const QString& text) {
  const char* stop[] = {"stop", nullptr};
  mpv_command(mpv_, stop);
  entry_ = Entry{};
  mode_ = Mode::Closed;
  throw QuorinError(text);
}

bool MpvMediaDevice::videoTrackSelected() const {
  char* vid = mpv_get_property_string(mpv_, "vid");
  const bool selected = vid && qstrcmp(vid, "no") != 0;
  mpv_free(vid);
  return selected;
}

bool MpvMediaDevice::readFlag(const char* name) const {
  int flag = 0;  // mpv writes an int, never a bool
  return mpv_get_property(mpv_, name, MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
}

std::optional<double> MpvMediaDevice::readDouble(const char* name) const {
  double value = 0;
  if (mpv_get_property(mpv_, name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

void MpvMediaDevice::setPause(bool pause) {
  int flag = pause ? 1 : 0;
  mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvMediaDevice::requireOpen() const {
  if (mode_ == Mode::Closed) throw notOpen();
}

int64_t MpvMediaDevice::length() const {
  requireOpen();
  return lengthMs_;
}

bool MpvMediaDevice::atEnd() const {
  if (seekTarget_ && seekPending_) return *seekTarget_ >= lengthMs_;
  return eofReached_;
}

int64_t MpvMediaDevice::position() const {
  requireOpen();
  if (seekTarget_) {
    // While paused after a seek mpv reports a little short of the target.
    if (mode_ != Mode::Playing || seekPending_) return *seekTarget_;
    const int64_t now = std::llround(readDouble("time-pos").value_or(0) * 1000.0);
    if (!eofReached_ && now < *seekTarget_) return *seekTarget_;
    seekTarget_.reset();
  }
  if (eofReached_) return lengthMs_;
  const int64_t now = std::llround(readDouble("time-pos").value_or(0) * 1000.0);
  return std::clamp<int64_t>(now, 0, lengthMs_);
}

void MpvMediaDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, lengthMs_);
  setPause(true);
  const QByteArray seconds = QByteArray::number(double(target) / 1000.0, 'f', 3);
  const char* command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
  mpv_command(mpv_, command);
  seekTarget_ = target;
  seekPending_ = true;
  eofReached_ = false;
  mode_ = Mode::Paused;
}

void MpvMediaDevice::play() {
  requireOpen();
  if (atEnd()) {
    if (!autoRewind_) {
      mode_ = Mode::Stopped;
      return;  // at the very end, play starts nothing
    }
    seek(0);
  }
  setPause(false);
  mode_ = Mode::Playing;
}

void MpvMediaDevice::pauseToggle() {
  requireOpen();
  if (mode_ == Mode::Playing && !atEnd()) {
    // The audio output's delay moves mpv's clock a little after a pause: the
    // position stands where the pause found it.
    const int64_t here = position();
    setPause(true);
    if (!seekPending_) seekTarget_ = here;
    mode_ = Mode::Paused;
  } else if (mode_ == Mode::Paused) {
    play();
  }
}

void MpvMediaDevice::close() {
  if (mode_ == Mode::Closed) return;
  const char* stop[] = {"stop", nullptr};
  mpv_command(mpv_, stop);
  setPause(true);
  entry_ = Entry{};
  mode_ = Mode::Closed;
  seekTarget_.reset();
  seekPending_ = false;
  eofReached_ = false;
  if (videoWindow_) videoWindow_->hide();
}
