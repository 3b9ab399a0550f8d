// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fluidsynth_media_device.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/memory_release.h"
#include "platform/midi_sequencer.h"
#include "platform/platform_log.h"
#include "platform/text_codec.h"

namespace {

// Real MIDI files stay well under a few megabytes; the cap keeps a bad file
// from taking gigabytes in events.
constexpr qint64 kMaxMidiFileBytes = 4 * 1024 * 1024;

// FluidSynth's own gain (0.2) leaves a General MIDI song some 15 dB below a
// typical audio file; at 1.0 a dense arrangement peaks a few dB below full
// scale and one loud note at about -14 dBFS.
constexpr double kSynthGain = 1.0;
constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 2 * sizeof(float);
// The server's socket is local: a server that runs is reached at once.
constexpr int kSocketWaitMs = 250;
// How soon a lost stream is asked for again while the server is away.
constexpr int kRetryMs = 250;

QuorinError notOpen() { return QuorinError(QStringLiteral("No medium is open")); }
QuorinError cannotStart() { return QuorinError(QStringLiteral("The MIDI synthesizer cannot be started")); }
QuorinError noOutput() { return QuorinError(QStringLiteral("Cannot open the audio output")); }

// FluidSynth reports its errors through a log; keep it off the terminal.
void quietLog(int, const char*, void*) {}

}  // namespace

FluidSynthMediaDevice::FluidSynthMediaDevice(Options options) : options_(std::move(options)) {}

FluidSynthMediaDevice::~FluidSynthMediaDevice() {
  if (preparing_.joinable()) preparing_.join();
  close();
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

QString FluidSynthMediaDevice::defaultSoundFont() {
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
    const QString p = QString::fromLatin1(path);
    if (QFileInfo::exists(p)) return p;
  }
  return QString();
}

bool FluidSynthMediaDevice::serverOutput() const {
  return options_.audioOutput.isEmpty() || options_.audioOutput == QLatin1String("pulse");
}

QString FluidSynthMediaDevice::makeSynth() {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, quietLog, nullptr);
  if (!settings_) settings_ = new_fluid_settings();
  if (!settings_) return cannotStart().text();
  fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
  fluid_settings_setint(settings_, "synth.midi-channels", 16);
  fluid_settings_setnum(settings_, "synth.gain", kSynthGain);
  // Only the instruments a file selects are read from the soundfont.
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // One thread at a time drives the synthesizer, under the output's lock.
  fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
  // FluidSynth's own drivers run at a fraction of real time with small periods.
  fluid_settings_setint(settings_, "audio.period-size", 1024);
  synth_ = new_fluid_synth(settings_);
  if (!synth_) return cannotStart().text();
  const QString font = options_.soundFont.isEmpty() ? defaultSoundFont() : options_.soundFont;
  if (font.isEmpty() || fluid_synth_sfload(synth_, QFile::encodeName(font).constData(), 1) == FLUID_FAILED) {
    delete_fluid_synth(synth_);
    synth_ = nullptr;
    return QStringLiteral("Cannot load the soundfont %1").arg(font);
  }
  // Reading the soundfont leaves megabytes freed behind.
  memory::releaseFreedMemory();
  return {};
}

void FluidSynthMediaDevice::prepare() {
  if (synth_ || preparing_.joinable()) return;
  if (serverOutput()) {
    const QString failure = pulse_.beginConnecting();
    if (!failure.isEmpty()) qCInfo(lcMedia) << "preparing the MIDI device's stream failed:" << failure;
  }
  // Failures are left for open to find and report.
  preparing_ = std::thread([this] { (void)makeSynth(); });
}

void FluidSynthMediaDevice::ensureSynth() {
  if (preparing_.joinable()) preparing_.join();
  if (synth_) return;
  const QString failure = makeSynth();
  if (!failure.isEmpty()) throw QuorinError(failure);
}

void FluidSynthMediaDevice::open(const QString& fileName) {
  close();
  // Only a regular file: reading a pipe would wait for its writer.
  struct stat info;
  const QByteArray path = text::encodeFileName(fileName);
  if (::stat(path.constData(), &info) != 0) throw errors::cannotOpenFile(fileName);
  if (!S_ISREG(info.st_mode)) throw QuorinError(QStringLiteral("Not a MIDI file: %1").arg(fileName));
  QFile f;
  if (!file_names::openForReading(f, fileName)) throw errors::cannotOpenFile(fileName);
  if (f.size() > kMaxMidiFileBytes) throw QuorinError(QStringLiteral("Not a MIDI file: too large"));
  QString error;
  std::optional<MidiFile> midi = MidiFile::parse(f.readAll(), &error);
  if (!midi) throw QuorinError(error);

  ensureSynth();
  streamName_ = QFileInfo(fileName).fileName();
  file_ = std::move(midi);
  sequencer_ = std::make_unique<MidiSequencer>(*file_, synth_, kRate);
  sequencer_->moveTo(0);
  base_ = 0;
  ended_ = false;
  held_.reset();
  mode_ = Mode::Stopped;
  try {
    openOutput();
  } catch (...) {
    close();
    throw;
  }
}

void FluidSynthMediaDevice::openOutput() {
  if (options_.audioOutput == QLatin1String("null")) {
    output_ = Output::Clock;
    clockStop_ = false;
    running_ = false;
    playedOut_ = false;
    clock_ = std::thread([this] { runClock(); });
    return;
  }
  if (serverOutput()) {
    // A server that does not answer is waited for off this thread; one that
    // cannot be reached at all leaves FluidSynth's own drivers.
    QString failure = pulse_.beginConnecting();
    if (failure.isEmpty() && !pulse_.reachable(kSocketWaitMs)) failure = QStringLiteral("it cannot be reached");
    if (failure.isEmpty()) {
      output_ = Output::Server;
      streamed_ = false;
      if (!startStream()) throw noOutput();
      const uint64_t opening = ++opening_;
      QTimer::singleShot(options_.openTimeoutMs, this, [this, opening] {
        if (opening == opening_ && mode_ != Mode::Closed && !streamed_) fail(QStringLiteral("the sound server does not answer"));
      });
      return;
    }
    qCInfo(lcMedia) << "the MIDI device has no sound server:" << failure;
    if (!options_.audioOutput.isEmpty()) throw noOutput();
  }
  output_ = Output::Driver;
  running_ = false;
  playedOut_ = false;
  fluid_settings_setstr(settings_, "audio.driver",
                        options_.audioOutput.isEmpty() ? "alsa" : options_.audioOutput.toLatin1().constData());
  driver_ = new_fluid_audio_driver2(settings_, &FluidSynthMediaDevice::renderForDriver, this);
  if (!driver_) throw noOutput();
}

size_t FluidSynthMediaDevice::renderInterleaved(float* data, size_t frames) {
  return sequencer_ ? sequencer_->render(data, data + 1, 2, frames) : 0;
}

bool FluidSynthMediaDevice::startStream() {
  uint64_t generation;
  {
    PulsePlayback::Lock lock(pulse_);
    generation = ++generation_;
    playedOut_ = false;
  }
  // Told on libpulse's thread: the GUI thread hears of it through its queue.
  PulsePlayback::Events events;
  events.ready = [this, generation] {
    QMetaObject::invokeMethod(this, [this, generation] { streamReady(generation); }, Qt::QueuedConnection);
  };
  events.finished = [this, generation] {
    if (generation != generation_) return;
    playedOut_ = true;
    QMetaObject::invokeMethod(this, [this, generation] { ended(generation); }, Qt::QueuedConnection);
  };
  events.lost = [this, generation](bool refused, uint64_t heardUs) {
    QMetaObject::invokeMethod(
        this, [this, generation, refused, heardUs] { streamLost(generation, refused, heardUs); },
        Qt::QueuedConnection);
  };
  const QString failure = pulse_.start(
      kRate, 2, streamName_.toUtf8(),
      [this](void* data, size_t bytes) {
        return renderInterleaved(static_cast<float*>(data), bytes / kFrameBytes) * kFrameBytes;
      },
      std::move(events));
  if (!failure.isEmpty()) {
    qCInfo(lcMedia) << "the MIDI stream failed:" << failure;
    return false;
  }
  pulse_.setPaused(mode_ != Mode::Playing);
  return true;
}

void FluidSynthMediaDevice::streamReady(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  streamed_ = true;
}

void FluidSynthMediaDevice::streamLost(uint64_t generation, bool refused, uint64_t heardUs) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (refused && !streamed_) {
    fail(QStringLiteral("the sound server refuses its stream"));
    return;
  }
  // A lost stream is no end: the file stands where it was heard to, and goes
  // on from there with the next stream, the notes held there struck again.
  int64_t here = held_.value_or(base_);
  if (mode_ == Mode::Playing && !held_)
    here = std::clamp<int64_t>(base_ + int64_t(heardUs / 1000), 0, std::max<int64_t>(0, file_->lengthMs() - 1));
  qCInfo(lcMedia) << "the MIDI stream was lost at" << here << "ms; waiting for the sound server";
  {
    PulsePlayback::Lock lock(pulse_);
    sequencer_->moveTo(here);
  }
  base_ = here;
  held_ = here;
  QTimer::singleShot(kRetryMs, this, [this, generation] { retryStream(generation); });
}

void FluidSynthMediaDevice::retryStream(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (!startStream()) QTimer::singleShot(kRetryMs, this, [this, generation = generation_] { retryStream(generation); });
}

void FluidSynthMediaDevice::fail(const QString& why) {
  qCInfo(lcMedia) << "the MIDI device cannot play" << streamName_ << "-" << why;
  closeFile();
  announce(State::Failed);
}

int FluidSynthMediaDevice::renderForDriver(void* self, int len, int, float*[], int nout, float* out[]) {
  auto* device = static_cast<FluidSynthMediaDevice*>(self);
  std::lock_guard lock(device->pushLock_);
  if (!device->running_ || device->playedOut_ || !device->sequencer_ || nout < 2) return FLUID_OK;
  if (device->sequencer_->render(out[0], out[1], 1, size_t(len)) < size_t(len)) {
    device->playedOut_ = true;
    const uint64_t generation = device->generation_;
    QMetaObject::invokeMethod(device, [device, generation] { device->ended(generation); }, Qt::QueuedConnection);
  }
  return FLUID_OK;
}

// The "null" output: the file rendered in real time into nothing.
void FluidSynthMediaDevice::runClock() {
  using Clock = std::chrono::steady_clock;
  std::vector<float> scratch;
  std::unique_lock lock(pushLock_);
  Clock::time_point last = Clock::now();
  while (!clockStop_) {
    clockWake_.wait_for(lock, std::chrono::milliseconds(10));
    const Clock::time_point now = Clock::now();
    const auto due = size_t(std::chrono::duration<double>(now - last).count() * kRate);
    if (due == 0) continue;
    last = now;
    if (!running_ || playedOut_ || !sequencer_) continue;
    scratch.resize(2 * due);
    if (sequencer_->render(scratch.data(), scratch.data() + 1, 2, due) < due) {
      playedOut_ = true;
      const uint64_t generation = generation_;
      QMetaObject::invokeMethod(this, [this, generation] { ended(generation); }, Qt::QueuedConnection);
    }
  }
}

void FluidSynthMediaDevice::stopOutput() {
  pulse_.stop();
  if (driver_) delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  if (clock_.joinable()) {
    {
      std::lock_guard lock(pushLock_);
      clockStop_ = true;
    }
    clockWake_.notify_all();
    clock_.join();
  }
}

void FluidSynthMediaDevice::setRunning(bool running) {
  if (output_ == Output::Server) {
    pulse_.setPaused(!running);
    return;
  }
  std::lock_guard lock(pushLock_);
  running_ = running;
}

void FluidSynthMediaDevice::ended(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  ended_ = true;
  if (mode_ == Mode::Playing) announce(State::Ended);
}

void FluidSynthMediaDevice::requireOpen() const {
  if (mode_ == Mode::Closed) throw notOpen();
}

int64_t FluidSynthMediaDevice::length() const {
  requireOpen();
  return file_->lengthMs();
}

bool FluidSynthMediaDevice::atEnd() const {
  if (output_ == Output::Server) {
    PulsePlayback::Lock lock(pulse_);
    return ended_ || playedOut_;
  }
  std::lock_guard lock(pushLock_);
  return ended_ || playedOut_;
}

int64_t FluidSynthMediaDevice::heardPosition() const {
  int64_t heard;
  if (output_ == Output::Server) {
    heard = base_ + int64_t(pulse_.heardUs().value_or(0) / 1000);
  } else {
    std::lock_guard lock(pushLock_);
    heard = sequencer_->msOf(sequencer_->frame());
  }
  // The last moment counts as heard once all of it has been played.
  return std::clamp<int64_t>(heard, 0, std::max<int64_t>(0, file_->lengthMs() - 1));
}

int64_t FluidSynthMediaDevice::position() const {
  requireOpen();
  if (atEnd()) return file_->lengthMs();
  if (mode_ != Mode::Playing) return held_.value_or(base_);
  if (!held_) return heardPosition();
  const int64_t heard = heardPosition();
  if (heard < *held_) return *held_;
  held_.reset();
  return heard;
}

void FluidSynthMediaDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, file_->lengthMs());
  if (output_ == Output::Server) {
    pulse_.stop();  // nothing renders meanwhile
    sequencer_->moveTo(target);
  } else {
    std::lock_guard lock(pushLock_);
    running_ = false;
    ++generation_;
    sequencer_->moveTo(target);
  }
  ended_ = target >= file_->lengthMs();
  base_ = target;
  held_ = target;
  mode_ = Mode::Paused;
  if (output_ == Output::Server) {
    // A stream the server refuses now plays nothing: the file counts as run out.
    if (!ended_ && !startStream()) ended_ = true;
  } else {
    std::lock_guard lock(pushLock_);
    playedOut_ = false;
  }
  announce(State::Paused);
}

void FluidSynthMediaDevice::play() {
  requireOpen();
  if (atEnd()) {
    if (!autoRewind_) {
      mode_ = Mode::Stopped;
      announce(State::Ended);
      return;  // at the very end, play starts nothing
    }
    seek(0);
  }
  setRunning(true);
  mode_ = Mode::Playing;
  announce(State::Playing);
}

void FluidSynthMediaDevice::pauseToggle() {
  requireOpen();
  if (mode_ == Mode::Playing && !atEnd()) {
    // The notes in play stay in the held stream and sound on at the resume.
    const int64_t here = position();
    setRunning(false);
    held_ = here;
    mode_ = Mode::Paused;
    announce(State::Paused);
  } else if (mode_ == Mode::Paused) {
    play();
  }
}

void FluidSynthMediaDevice::close() {
  if (mode_ == Mode::Closed) return;
  closeFile();
  announce(State::Stopped);
}

void FluidSynthMediaDevice::closeFile() {
  stopOutput();
  {
    PulsePlayback::Lock lock(pulse_);
    ++generation_;
  }
  sequencer_.reset();
  if (synth_) fluid_synth_system_reset(synth_);
  file_.reset();
  held_.reset();
  ended_ = false;
  mode_ = Mode::Closed;
}
