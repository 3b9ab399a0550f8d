// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/fluidsynth_media_device.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/files/file_names.h"
#include "platform/media/memory_release.h"
#include "platform/media/midi_sequencer.h"
#include "platform/platform_log.h"
#include "platform/files/text_codec.h"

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
QuorinError cannotStart() { return QuorinError(QStringLiteral("The MIDI synthesizer cannot be started")); }
QuorinError noOutput() { return QuorinError(QStringLiteral("Cannot open the audio output")); }

// FluidSynth reports its errors through a log; keep it off the terminal.
void quietLog(int, const char*, void*) {}

}  // namespace

FluidSynthMediaDevice::FluidSynthMediaDevice(Options options)
    : ServerStreamDevice(options.openTimeoutMs), options_(std::move(options)) {
  rate_ = kRate;
  channels_ = 2;
}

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
  mediumName_ = QFileInfo(fileName).fileName();
  file_ = std::move(midi);
  sequencer_ = std::make_unique<MidiSequencer>(*file_, synth_, kRate);
  sequencer_->moveTo(0);
  loaded(file_->lengthMs());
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
      if (!openStream()) throw noOutput();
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

size_t FluidSynthMediaDevice::readSound(void* data, size_t bytes) {
  return renderInterleaved(static_cast<float*>(data), bytes / kFrameBytes) * kFrameBytes;
}

int FluidSynthMediaDevice::renderForDriver(void* self, int len, int, float*[], int nout, float* out[]) {
  auto* device = static_cast<FluidSynthMediaDevice*>(self);
  std::lock_guard lock(device->pushLock_);
  if (!device->running_ || device->playedOut_ || !device->sequencer_ || nout < 2) return FLUID_OK;
  if (device->sequencer_->render(out[0], out[1], 1, size_t(len)) < size_t(len)) {
    device->playedOut_ = true;
    const uint64_t generation = device->generation_;
    QMetaObject::invokeMethod(device, [device, generation] { device->playedToEnd(generation); }, Qt::QueuedConnection);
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
      QMetaObject::invokeMethod(this, [this, generation] { playedToEnd(generation); }, Qt::QueuedConnection);
    }
  }
}

void FluidSynthMediaDevice::stopOutput() {
  ServerStreamDevice::stopOutput();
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
  if (output_ == Output::Server) return ServerStreamDevice::setRunning(running);
  std::lock_guard lock(pushLock_);
  running_ = running;
}

bool FluidSynthMediaDevice::atEnd() const {
  if (output_ == Output::Server) return ServerStreamDevice::atEnd();
  std::lock_guard lock(pushLock_);
  return ended_ || playedOut_;
}

int64_t FluidSynthMediaDevice::heardPosition() const {
  if (output_ == Output::Server) return ServerStreamDevice::heardPosition();
  std::lock_guard lock(pushLock_);
  return withinMedium(sequencer_->msOf(sequencer_->frame()));
}

void FluidSynthMediaDevice::haltForSeek() {
  if (output_ == Output::Server) return ServerStreamDevice::haltForSeek();  // nothing renders meanwhile
  std::lock_guard lock(pushLock_);
  running_ = false;
  ++generation_;
}

void FluidSynthMediaDevice::moveTo(int64_t ms) {
  if (output_ == Output::Server) {
    PulsePlayback::Lock lock(pulse_);
    sequencer_->moveTo(ms);
  } else {
    std::lock_guard lock(pushLock_);
    sequencer_->moveTo(ms);
  }
}

void FluidSynthMediaDevice::resumeAfterSeek() {
  if (output_ == Output::Server) return ServerStreamDevice::resumeAfterSeek();
  std::lock_guard lock(pushLock_);
  playedOut_ = false;
}

void FluidSynthMediaDevice::releaseMedium() {
  sequencer_.reset();
  if (synth_) fluid_synth_system_reset(synth_);
  file_.reset();
}
