// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/mpv_media_device.h"

#include <mpv/client.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/files/file_names.h"
#include "platform/platform_log.h"
#include "platform/media/decoder_threads.h"
#include "platform/media/video_output_choice.h"
#include "platform/files/text_codec.h"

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

int64_t intValue(const mpv_node& map, const char* key) {
  const mpv_node* v = mapValue(map, key);
  return v && v->format == MPV_FORMAT_INT64 ? v->u.int64 : 0;
}

// The first track of moving pictures (no cover, no still picture) in mpv's track list.
const mpv_node* firstMovingVideo(const mpv_node& tracks) {
  if (tracks.format != MPV_FORMAT_NODE_ARRAY) return nullptr;
  for (int i = 0; i < tracks.u.list->num; ++i) {
    const mpv_node& t = tracks.u.list->values[i];
    if (stringValueIs(t, "type", "video") && !flagValue(t, "albumart") && !flagValue(t, "image")) return &t;
  }
  return nullptr;
}

// mpv's track list, read once and freed with its holder; node() is null
// where mpv could not give it.
class TrackList {
 public:
  explicit TrackList(mpv_handle* mpv) : read_(mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &node_) >= 0) {}
  ~TrackList() {
    if (read_) mpv_free_node_contents(&node_);
  }
  TrackList(const TrackList&) = delete;
  TrackList& operator=(const TrackList&) = delete;
  const mpv_node* node() const { return read_ ? &node_ : nullptr; }

 private:
  mpv_node node_{};
  bool read_;
};

constexpr uint64_t kEofReached = 1;
constexpr uint64_t kPreloadedHook = 2;
// The replies to the device's own requests (pause, seek, stop, title), counted.
constexpr uint64_t kCountedReply = 3;
constexpr uint64_t kCurrentAudioOutput = 4;
constexpr uint64_t kAudioReload = 5;
// How often a lost sound output is tried again: each try goes through the
// whole list of outputs, and ALSA writes its failures to stderr.
constexpr int kAudioRetryMs = 500;

// Replies to the requests of an open carry its generation and what they answer.
enum class Answer : uint64_t { Load = 1, AudioOutput, Width, VideoTrack, Eof };
constexpr uint64_t tagged(uint64_t generation, Answer what) { return generation << 4 | uint64_t(what); }
constexpr uint64_t generationOf(uint64_t tag) { return tag >> 4; }
constexpr Answer answerOf(uint64_t tag) { return Answer(tag & 0xf); }

// How long a playing medium may stand still at the end of its data before
// it counts as run out.
constexpr qint64 kStallMs = 2000;

}  // namespace

MpvMediaDevice::MpvMediaDevice(Options options) : options_(std::move(options)) {
  if (!options_.videoOutputs) options_.videoOutputs = std::make_shared<VideoOutputMemory>();
  audioRetry_ = new QTimer(this);
  audioRetry_->setInterval(kAudioRetryMs);
  connect(audioRetry_, &QTimer::timeout, this, [this] {
    const char* reload[] = {"ao-reload", nullptr};
    logFailure(mpv_command_async(mpv_, kAudioReload, reload), "command", "ao-reload");
  });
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
                             {"audio-client-name", "Quorin"}, {"terminal", "no"},
                             // mpv's own scripts (statistics, console), each a Lua state on a
                             // thread of its own: nothing here shows or types into them.
                             {"load-stats-overlay", "no"}, {"load-osd-console", "no"},
                             {"load-auto-profiles", "no"}})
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
  const QString ao = options_.audioOutput.isEmpty() ? QStringLiteral("pulse,pipewire,alsa") : options_.audioOutput;
  setOption(mpv, "ao", ao);
  // A lost output (the sound server went away) would end the file; on the
  // null output it stays loaded and waits for the server.
  nullIsFallback_ = !ao.split(QLatin1Char(',')).contains(QLatin1String("null"));
  if (nullIsFallback_) setOption(mpv, "audio-fallback-to-null", QStringLiteral("yes"));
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
  logFailure(mpv_observe_property(mpv, kCurrentAudioOutput, "current-ao", MPV_FORMAT_STRING), "observing", "current-ao");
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
    if (event->event_id == MPV_EVENT_NONE) break;
    handleEvent(*event);
  }
  if (waitLoop_) waitLoop_->quit();
}

void MpvMediaDevice::handleEvent(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
      auto* data = static_cast<mpv_event_start_file*>(event.data);
      if (data && entry_.id >= 0 && data->playlist_entry_id == entry_.id) entry_.started = true;
      else if (data && entry_.id < 0 && opening_) unclaimedStart_ = data->playlist_entry_id;
      break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
      if (event.reply_userdata == kCountedReply && unanswered_ > 0) --unanswered_;
      if (event.event_id == MPV_EVENT_COMMAND_REPLY && event.reply_userdata == tagged(generation_, Answer::Load))
        takeLoadReply(event);
      break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
      if (generationOf(event.reply_userdata) == generation_) takeAnswer(event);
      break;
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
      if (event.reply_userdata == kPreloadedHook) {
        // One reading of the tracks serves all three.
        const TrackList tracks(mpv_);
        if (entry_.started && !entry_.ended && !entry_.inspected) inspectLoading(tracks.node(), false);
        const mpv_node* video = tracks.node() ? firstMovingVideo(*tracks.node()) : nullptr;
        chooseVideoOutput(video);
        fitDecoderThreads(video);
      }
      mpv_hook_continue(mpv_, data->id);
      break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
      auto* data = static_cast<mpv_event_property*>(event.data);
      if (event.reply_userdata == kEofReached && !seekPending_ && !entry_.ended && !heldAt_ && data &&
          data->format == MPV_FORMAT_FLAG && entry_.restarted)
        eofReached_ = *static_cast<int*>(data->data) != 0;
      if (event.reply_userdata == kCurrentAudioOutput && data && data->format == MPV_FORMAT_STRING)
        takeAudioOutput(*static_cast<char**>(data->data));
      break;
    }
    default:
      break;
  }
  // Playing runs out by itself, or a medium fails while it plays.
  if (mode_ == Mode::Playing && eofReached_) announce(State::Ended);
}

void MpvMediaDevice::open(const QString& fileName) {
  if (opening_) throw QuorinError(QStringLiteral("The media device is still opening another file"));
  close();
  struct stat status;
  if (::stat(text::encodeFileName(fileName).constData(), &status) != 0) throw errors::cannotOpenFile(fileName);
  // mpv would play what a folder holds.
  if (S_ISDIR(status.st_mode)) throw QuorinError(notMedia(fileName));
  // Reading a pipe or a device waits for a writer, or never ends.
  if (!S_ISREG(status.st_mode)) throw QuorinError(notAFile(fileName));
  ensureCore();
  drainEvents();  // what is left of the file before

  // Nothing here waits for mpv's core: it may be busy probing a file or stuck
  // on a sound server that does not answer.
  setPause(true);  // a load never starts playing
  const QByteArray title = fileName.toUtf8();
  const char* titleText = title.constData();
  request(mpv_set_property_async(mpv_, kCountedReply, "title", MPV_FORMAT_STRING, &titleText), "property", "title");
  const QByteArray path = text::encodeFileName(file_names::absoluteClean(fileName));
  const char* command[] = {"loadfile", path.constData(), "replace", nullptr};
  ++generation_;
  lastPosition_ = 0;
  entry_ = Entry{};
  readiness_ = Readiness{};
  readiness_.pending = -1;
  unclaimedStart_ = -1;
  eofReached_ = false;
  ranOut_ = false;
  seekPending_ = false;
  seekTarget_.reset();
  if (mpv_command_async(mpv_, tagged(generation_, Answer::Load), command) < 0) throw QuorinError(notMedia(fileName));
  opening_ = true;
  openCancelled_ = false;
  struct Done {
    MpvMediaDevice& device;
    ~Done() { device.opening_ = false; }
  } done{*this};
  waitForLoad(fileName);
}

void MpvMediaDevice::takeLoadReply(const mpv_event& event) {
  if (event.error < 0) {
    entry_.ended = true;
    return;
  }
  auto* reply = static_cast<mpv_event_command*>(event.data);
  const mpv_node* id = reply ? mapValue(reply->result, "playlist_entry_id") : nullptr;
  entry_.id = id && id->format == MPV_FORMAT_INT64 ? id->u.int64 : -1;
  if (entry_.id < 0) entry_.ended = true;
  else if (unclaimedStart_ == entry_.id) entry_.started = true;
}

// In the preloaded hook no track is selected yet: mpv then selects the first
// of each kind, since no option of the user's says otherwise.
void MpvMediaDevice::inspectLoading(const mpv_node* tracks, bool selectedOnly) {
  entry_.inspected = true;
  if (tracks) inspectTracks(*tracks, entry_.audio, entry_.video, entry_.picture, selectedOnly);
  entry_.duration = readDouble("duration");
}

void MpvMediaDevice::askReadiness() {
  readiness_ = Readiness{};
  const std::pair<const char*, std::pair<Answer, mpv_format>> asks[] = {
      {"current-ao", {Answer::AudioOutput, MPV_FORMAT_STRING}},
      {"dwidth", {Answer::Width, MPV_FORMAT_INT64}},
      {"vid", {Answer::VideoTrack, MPV_FORMAT_STRING}},
      {"eof-reached", {Answer::Eof, MPV_FORMAT_FLAG}},
  };
  for (const auto& [name, what] : asks)
    if (mpv_get_property_async(mpv_, tagged(generation_, what.first), name, what.second) >= 0) ++readiness_.pending;
}

void MpvMediaDevice::takeAnswer(const mpv_event& event) {
  if (readiness_.pending <= 0) return;
  --readiness_.pending;
  auto* data = static_cast<mpv_event_property*>(event.data);
  if (event.error < 0 || !data || !data->data) return;  // unavailable
  switch (answerOf(event.reply_userdata)) {
    case Answer::AudioOutput:
      if (data->format == MPV_FORMAT_STRING) {
        const char* name = *static_cast<char**>(data->data);
        readiness_.audioOutput = *name != 0;
        readiness_.noAudioOutput = nullIsFallback_ && qstrcmp(name, "null") == 0;
      }
      break;
    case Answer::Width:
      if (data->format == MPV_FORMAT_INT64) readiness_.width = *static_cast<int64_t*>(data->data);
      break;
    case Answer::VideoTrack:
      if (data->format == MPV_FORMAT_STRING) readiness_.videoSelected = qstrcmp(*static_cast<char**>(data->data), "no") != 0;
      break;
    case Answer::Eof:
      if (data->format == MPV_FORMAT_FLAG) readiness_.eof = *static_cast<int*>(data->data) != 0;
      break;
    case Answer::Load:
      break;
  }
}

void MpvMediaDevice::waitForLoad(const QString& fileName) {
  QDeadlineTimer deadline(options_.openTimeoutMs);
  // Events and answers wake the loop; the timer bounds each wait, so the
  // time-out is seen and readiness is asked again.
  QEventLoop loop;
  QTimer wake;
  wake.setInterval(100);
  QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
  wake.start();
  waitLoop_ = &loop;
  bool checked = false;
  bool noLength = false;
  empty_ = false;
  for (;;) {
    drainEvents();
    if (openCancelled_) failOpen(QStringLiteral("Opening %1 was cancelled").arg(fileName));
    // A file of a known kind with sound or a picture in it that decodes to
    // nothing: mpv knows no length and ends it at once. It is an empty
    // medium, of length 0.
    if (entry_.ended && noLength && entry_.error == 0 && !entry_.redirected) {
      empty_ = true;
      break;
    }
    if (entry_.ended) {
      if (entry_.redirected || entry_.error == MPV_ERROR_UNKNOWN_FORMAT || entry_.error == 0)
        failOpen(notMedia(fileName));
      failOpen(QStringLiteral("Cannot play %1: %2").arg(fileName, QString::fromUtf8(mpv_error_string(entry_.error))));
    }
    if (entry_.loaded && !checked) {
      checked = true;
      if (!entry_.inspected) inspectLoading(TrackList(mpv_).node(), true);
      // mpv opens a still picture as a medium without a length.
      if ((entry_.picture && !entry_.audio && !entry_.video) || (!entry_.duration && !entry_.audio && !entry_.video))
        failOpen(notMedia(fileName));
      noLength = !entry_.duration;
      lengthMs_ = entry_.duration ? std::max<int64_t>(0, std::llround(*entry_.duration * 1000.0)) : 0;
      audioWanted_ = entry_.audio;
    }
    if (entry_.restarted) {
      if (readiness_.pending < 0) {
        askReadiness();
      } else if (readiness_.pending == 0) {
        // An audio output that fails ends the file just after the load; the
        // video window's size is known with the first frame.
        if (audioWanted_ && readiness_.noAudioOutput)
          failOpen(QStringLiteral("Cannot play %1: %2")
                       .arg(fileName, QString::fromUtf8(mpv_error_string(MPV_ERROR_AO_INIT_FAILED))));
        const bool audioReady = !audioWanted_ || readiness_.audioOutput;
        const bool videoReady = !entry_.video || readiness_.width > 0 || !readiness_.videoSelected;
        if (noLength && readiness_.eof) {
          empty_ = true;
          break;
        }
        // A stream that plays without a length is no medium of ours.
        if (noLength && audioReady && videoReady) failOpen(notMedia(fileName));
        if (audioReady && videoReady) break;
        readiness_.pending = -1;  // asked again at the next wake
      }
    }
    if (deadline.hasExpired()) failOpen(QStringLiteral("Opening %1 took too long").arg(fileName));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  waitLoop_ = nullptr;
  mode_ = Mode::Stopped;
  eofReached_ = readiness_.eof || empty_;
  if (entry_.video && !empty_) {
    keepWorkingVideoOutput();
    showVideoWindow(fileName);
  }
}

void MpvMediaDevice::chooseVideoOutput(const mpv_node* video) {
  if (!chooseVideoOutput_ || !video) return;
  chooseVideoOutput_ = false;
  logFailure(mpv_set_property_string(mpv_, "vo", defaultVideoOutput().toUtf8().constData()), "property", "vo");
}

// Called before the decoders are made: the count holds for this file's video.
void MpvMediaDevice::fitDecoderThreads(const mpv_node* video) {
  if (!video) return;
  const QSize picture(int(intValue(*video, "demux-w")), int(intValue(*video, "demux-h")));
  // A size the file does not tell: FFmpeg chooses (0).
  const QByteArray threads =
      picture.isEmpty() ? QByteArray("0") : QByteArray::number(decoderThreadsFor(picture, QThread::idealThreadCount()));
  logFailure(mpv_set_property_string(mpv_, "vd-lavc-threads", threads.constData()), "property", "vd-lavc-threads");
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

void MpvMediaDevice::inspectTracks(const mpv_node& tracks, bool& audio, bool& video, bool& picture,
                                   bool selectedOnly) {
  if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
    for (int i = 0; i < tracks.u.list->num; ++i) {
      const mpv_node& t = tracks.u.list->values[i];
      if (selectedOnly && !flagValue(t, "selected")) continue;
      if (stringValueIs(t, "type", "audio")) audio = true;
      if (stringValueIs(t, "type", "video") && !flagValue(t, "albumart")) {
        if (flagValue(t, "image")) picture = true;
        else video = true;
      }
    }
  }
}

void MpvMediaDevice::showVideoWindow(const QString& title) {
  const int width = int(readDouble("dwidth").value_or(320));
  const int height = int(readDouble("dheight").value_or(240));
  videoWindow_->setWindowTitle(title);
  videoWindow_->resize(std::max(width, 16), std::max(height, 16));
  videoWindow_->show();
}

void MpvMediaDevice::failOpen(const QString& text) {
  waitLoop_ = nullptr;
  // Queued behind whatever the core is busy with: a file that loads once a
  // hung server answers again is stopped then, and leaves no stream behind.
  const char* stop[] = {"stop", nullptr};
  request(mpv_command_async(mpv_, kCountedReply, stop), "command", "stop");
  entry_ = Entry{};
  mode_ = Mode::Closed;
  throw QuorinError(text);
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
  request(mpv_set_property_async(mpv_, kCountedReply, "pause", MPV_FORMAT_FLAG, &flag), "property", "pause");
}

void MpvMediaDevice::request(int status, const char* what, const char* name) {
  if (status >= 0) ++unanswered_;
  logFailure(status, what, name);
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
  if (heldAt_) return *heldAt_;
  if (seekTarget_) {
    // While paused after a seek mpv reports a little short of the target.
    if (mode_ != Mode::Playing || seekPending_ || coreBusy()) return *seekTarget_;
    const int64_t now = std::llround(readDouble("time-pos").value_or(0) * 1000.0);
    if (!eofReached_ && now < *seekTarget_) return *seekTarget_;
    seekTarget_.reset();
  }
  if (eofReached_ || ranOut_) return lengthMs_;
  // A core that has not yet done what it was asked may be waiting on a sound
  // server that does not answer: the medium stands where it was last seen.
  if (coreBusy()) return lastPosition_;
  const int64_t now = std::clamp<int64_t>(std::llround(readDouble("time-pos").value_or(0) * 1000.0), 0, lengthMs_);
  // Asked after the clock: a real output now means a real one then.
  if (!playsToARealOutput()) return lastPosition_;
  lastPosition_ = now;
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
  request(mpv_command_async(mpv_, kCountedReply, command), "command", "seek");
  seekTarget_ = target;
  lastPosition_ = target;
  if (heldAt_) heldAt_ = target;
  seekPending_ = true;
  eofReached_ = false;
  ranOut_ = false;
  mode_ = Mode::Paused;
  announce(State::Paused);
}

void MpvMediaDevice::play() {
  if (!readyToPlay()) return;
  if (!heldAt_) setPause(false);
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
  if (opening_) {
    openCancelled_ = true;
    if (waitLoop_) waitLoop_->quit();
    return;
  }
  if (mode_ == Mode::Closed) return;
  const char* stop[] = {"stop", nullptr};
  request(mpv_command_async(mpv_, kCountedReply, stop), "command", "stop");
  setPause(true);
  entry_ = Entry{};
  mode_ = Mode::Closed;
  seekTarget_.reset();
  seekPending_ = false;
  eofReached_ = false;
  ranOut_ = false;
  empty_ = false;
  heldAt_.reset();
  audioRetry_->stop();
  if (videoWindow_) videoWindow_->hide();
  announce(State::Stopped);
}

// A lost output's clock is no position: once mpv drops it, its clock jumps
// over all the sound it had buffered, and the null output's runs on, before
// the change of output is told.
bool MpvMediaDevice::playsToARealOutput() const {
  if (!nullIsFallback_ || !audioWanted_) return true;
  char* name = mpv_get_property_string(mpv_, "current-ao");
  const bool real = name && *name && qstrcmp(name, "null") != 0;
  mpv_free(name);
  return real;
}

// The output mpv plays the sound to: "null" once the sound server has gone,
// a real one again once a retry has reached the server.
void MpvMediaDevice::takeAudioOutput(const char* name) {
  if (!nullIsFallback_ || mode_ == Mode::Closed || !audioWanted_) return;
  const bool lost = qstrcmp(name, "null") == 0;
  if (lost && !heldAt_) {
    heldAt_ = seekTarget_.value_or(lastPosition_);
    qCInfo(lcMedia) << "the sound output was lost at" << *heldAt_ << "ms; waiting for the sound server";
    setPause(true);
    audioRetry_->start();
  } else if (!lost && heldAt_) {
    audioRetry_->stop();
    const int64_t here = *heldAt_;
    heldAt_.reset();
    qCInfo(lcMedia) << "the sound output" << name << "is back; going on from" << here << "ms";
    // What the null output took meanwhile was never heard.
    const QByteArray seconds = QByteArray::number(double(here) / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
    request(mpv_command_async(mpv_, kCountedReply, command), "command", "seek");
    seekTarget_ = here;
    lastPosition_ = here;
    seekPending_ = true;
    eofReached_ = false;
    ranOut_ = false;
    stall_ = Stall{};
    if (mode_ == Mode::Playing) setPause(false);
  }
}
