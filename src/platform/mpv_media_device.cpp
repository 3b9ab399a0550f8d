#include "platform/mpv_media_device.h"

#include <mpv/client.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/platform_log.h"
#include "platform/video_output_choice.h"

namespace {

QString notMedia(const QString& fileName) {
  return QStringLiteral("The file %1 is not a medium that can be played").arg(fileName);
}

// The calls whose failure changes nothing the player relies on: mpv goes on
// with its default, and the failure is only logged.
void logFailure(int status, const char* what, const char* name) {
  if (status < 0) qCInfo(lcMedia) << what << name << "failed:" << mpv_error_string(status);
}

QString notAFile(const QString& fileName) {
  return QStringLiteral("%1 is not a file that can be played (a pipe, a device or a socket)").arg(fileName);
}

void setOption(mpv_handle* mpv, const char* name, const QString& value) {
  logFailure(mpv_set_option_string(mpv, name, value.toUtf8().constData()), "option", name);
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
constexpr uint64_t kPreloadedHook = 2;

// How long a playing medium may stand still at the end of its data before
// it counts as run out.
constexpr qint64 kStallMs = 2000;

}  // namespace

MpvMediaDevice::MpvMediaDevice(Options options) : options_(std::move(options)) {
  if (!options_.videoOutputs) options_.videoOutputs = std::make_shared<VideoOutputMemory>();
}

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
    logFailure(mpv_set_option_string(mpv, name, value), "option", name);
  // A longer PulseAudio buffer wakes the output a third as often; pause and
  // seek still act at once, since mpv corks and flushes the stream.
  logFailure(mpv_set_option_string(mpv, "pulse-buffer", "500"), "option", "pulse-buffer");
  // Without gapless audio mpv plays the output out before it reports the
  // end, so the position and the end follow what is heard; gapless, it
  // reports the end once the last audio is handed over, up to the buffer's
  // length before it is heard.
  logFailure(mpv_set_option_string(mpv, "gapless-audio", "no"), "option", "gapless-audio");
  // mpv's own list ends with SDL, whose PulseAudio code crashes the process
  // on a server left without a sink: only these are tried, and a file with
  // sound that none of them takes fails its open.
  setOption(mpv, "ao", options_.audioOutput.isEmpty() ? QStringLiteral("pulse,pipewire,alsa") : options_.audioOutput);
  // Without a choice of the user's, the output is chosen when the first
  // video loads (the choice loads OpenGL, which audio alone never needs).
  QString vo = options_.videoOutput.isEmpty() ? QStringLiteral("gpu,x11") : options_.videoOutput;
  const QString& settled = options_.videoOutputs->settled;
  if (!settled.isEmpty() && (options_.videoOutput.isEmpty() || vo.split(QLatin1Char(',')).contains(settled)))
    vo = settled;
  chooseVideoOutput_ = options_.videoOutput.isEmpty() && settled.isEmpty();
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
    logFailure(mpv_set_option(mpv, "wid", MPV_FORMAT_INT64, &wid), "option", "wid");
  }

  logFailure(mpv_observe_property(mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG), "observing", "eof-reached");
  // Called with the file open and its tracks known, before the video output is made.
  logFailure(mpv_hook_add(mpv, kPreloadedHook, "on_preloaded", 0), "hook", "on_preloaded");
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

void MpvMediaDevice::prepare() {
  try {
    ensureCore();
  } catch (const QuorinError& e) {
    qCInfo(lcMedia) << "preparing the media device failed:" << e.text();
  }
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
    case MPV_EVENT_HOOK: {
      auto* data = static_cast<mpv_event_hook*>(event.data);
      if (!data) break;
      if (event.reply_userdata == kPreloadedHook) chooseVideoOutput();
      mpv_hook_continue(mpv_, data->id);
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
  // Playing runs out by itself, or a medium fails while it plays.
  if (mode_ == Mode::Playing && eofReached_) announce(State::Ended);
}

void MpvMediaDevice::open(const QString& fileName) {
  close();
  const QFileInfo info(fileName);
  struct stat status;
  if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) throw errors::cannotOpenFile(fileName);
  // mpv would play what a folder holds.
  if (S_ISDIR(status.st_mode)) throw QuorinError(notMedia(fileName));
  // Reading a pipe or a device waits for a writer, or never ends.
  if (!S_ISREG(status.st_mode)) throw QuorinError(notAFile(fileName));
  ensureCore();
  drainEvents();  // what is left of the file before

  setPause(true);  // a load never starts playing
  logFailure(mpv_set_property_string(mpv_, "title", fileName.toUtf8().constData()), "property", "title");
  const QByteArray path = QFile::encodeName(info.absoluteFilePath());
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  mpv_node result;
  if (mpv_command_ret(mpv_, command, &result) < 0) throw QuorinError(notMedia(fileName));
  const mpv_node* id = mapValue(result, "playlist_entry_id");
  entry_ = Entry{};
  entry_.id = id && id->format == MPV_FORMAT_INT64 ? id->u.int64 : -1;
  mpv_free_node_contents(&result);
  eofReached_ = false;
  ranOut_ = false;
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
    mpv_event* event = mpv_wait_event(mpv_, static_cast<double>(std::min<qint64>(remaining, 100)) / 1000.0);
    if (event->event_id != MPV_EVENT_NONE) handleEvent(*event);
  }
  mode_ = Mode::Stopped;
  eofReached_ = readFlag("eof-reached");
  if (video) {
    keepWorkingVideoOutput();
    showVideoWindow(fileName);
  }
}

void MpvMediaDevice::chooseVideoOutput() {
  if (!chooseVideoOutput_) return;
  bool video = false;
  mpv_node tracks;
  if (mpv_get_property(mpv_, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return;
  if (tracks.format == MPV_FORMAT_NODE_ARRAY)
    for (int i = 0; i < tracks.u.list->num; ++i) {
      const mpv_node& t = tracks.u.list->values[i];
      if (stringValueIs(t, "type", "video") && !flagValue(t, "albumart") && !flagValue(t, "image")) video = true;
    }
  mpv_free_node_contents(&tracks);
  if (!video) return;
  chooseVideoOutput_ = false;
  logFailure(mpv_set_property_string(mpv_, "vo", defaultVideoOutput().toUtf8().constData()), "property", "vo");
}

// Once a video output of the list has worked, it is the only one tried, by
// this core and any later one: on an X server without a GPU a second failed
// "gpu" attempt breaks the program's own X connection.
void MpvMediaDevice::keepWorkingVideoOutput() {
  if (videoOutputSettled_) return;
  char* current = mpv_get_property_string(mpv_, "current-vo");
  if (current && *current) {
    logFailure(mpv_set_property_string(mpv_, "vo", current), "property", "vo");
    options_.videoOutputs->settled = QString::fromUtf8(current);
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
  logFailure(mpv_command(mpv_, stop), "command", "stop");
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
  logFailure(mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &flag), "property", "pause");
}

int64_t MpvMediaDevice::length() const {
  requireOpen();
  return lengthMs_;
}

bool MpvMediaDevice::atEnd() const {
  if (seekTarget_ && seekPending_) return *seekTarget_ >= lengthMs_;
  return eofReached_ || ranOut_;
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
  if (eofReached_ || ranOut_) return lengthMs_;
  const int64_t now = std::clamp<int64_t>(std::llround(readDouble("time-pos").value_or(0) * 1000.0), 0, lengthMs_);
  if (stalledAtTheEndOfItsData(now)) {
    ranOut_ = true;
    return lengthMs_;
  }
  return now;
}

// A file cut short of what its header says can leave mpv standing at the
// end of its data without ever reporting the end. A medium with sound that
// has played, then stands still while playing for a while with all of its
// data read, has run out. (Without sound the clock moves frame by frame, and
// a still picture may stand for seconds.)
bool MpvMediaDevice::stalledAtTheEndOfItsData(int64_t now) const {
  if (mode_ != Mode::Playing || seekPending_ || !audioWanted_) {
    stall_ = Stall{};
    return false;
  }
  if (now != stall_.position) {
    stall_.moved = stall_.position >= 0;
    stall_.position = now;
    stall_.since.start();
    return false;
  }
  if (!stall_.moved || stall_.since.elapsed() < kStallMs) return false;
  mpv_node state;
  if (mpv_get_property(mpv_, "demuxer-cache-state", MPV_FORMAT_NODE, &state) < 0) return false;
  const bool allRead = flagValue(state, "eof");
  mpv_free_node_contents(&state);
  return allRead;
}

void MpvMediaDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, lengthMs_);
  setPause(true);
  const QByteArray seconds = QByteArray::number(double(target) / 1000.0, 'f', 3);
  const char* command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
  logFailure(mpv_command(mpv_, command), "command", "seek");
  seekTarget_ = target;
  seekPending_ = true;
  eofReached_ = false;
  ranOut_ = false;
  mode_ = Mode::Paused;
  announce(State::Paused);
}

void MpvMediaDevice::play() {
  if (!readyToPlay()) return;
  setPause(false);
  mode_ = Mode::Playing;
  announce(State::Playing);
  stall_ = Stall{};
}

void MpvMediaDevice::pauseAt(int64_t here) {
  setPause(true);
  // The audio output's delay moves mpv's clock a little after a pause: the
  // position stands where the pause found it.
  if (!seekPending_) seekTarget_ = here;
}

void MpvMediaDevice::close() {
  if (mode_ == Mode::Closed) return;
  const char* stop[] = {"stop", nullptr};
  logFailure(mpv_command(mpv_, stop), "command", "stop");
  setPause(true);
  entry_ = Entry{};
  mode_ = Mode::Closed;
  seekTarget_.reset();
  seekPending_ = false;
  eofReached_ = false;
  ranOut_ = false;
  if (videoWindow_) videoWindow_->hide();
  announce(State::Stopped);
}
