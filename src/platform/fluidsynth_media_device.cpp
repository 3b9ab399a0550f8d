#include "platform/fluidsynth_media_device.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "platform/errors.h"

namespace {

// Real MIDI files stay well under a few megabytes. FluidSynth holds a file
// as a list of events of about 17 times its size, so a cap far above any
// real file still keeps a bad file from taking gigabytes.
constexpr qint64 kMaxMidiFileBytes = 4 * 1024 * 1024;

// FluidSynth's own gain (0.2) leaves a General MIDI song some 15 dB below a
// typical audio file; at 1.0 a dense arrangement peaks a few dB below full
// scale and one loud note at about -14 dBFS.
constexpr double kSynthGain = 1.0;

// FluidSynth reports its errors through a log; keep it off the terminal.
void quietLog(int, const char*, void*) {}

}  // namespace

FluidSynthMediaDevice::FluidSynthMediaDevice(Options options) : options_(std::move(options)) {}

FluidSynthMediaDevice::~FluidSynthMediaDevice() {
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

void FluidSynthMediaDevice::ensureSynth() {
  if (synth_) return;
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, quietLog, nullptr);
  if (!settings_) settings_ = new_fluid_settings();
  if (!settings_) throw QuorinError(QStringLiteral("The MIDI synthesizer cannot be started"));
  // With no audio output the player keeps time by the clock instead of by
  // the rendered samples.
  if (options_.audioOutput == QLatin1String("null"))
    fluid_settings_setstr(settings_, "player.timing-source", "system");
  // The PulseAudio driver runs at a fraction of real time with small periods.
  fluid_settings_setint(settings_, "audio.period-size", 1024);
  fluid_settings_setint(settings_, "synth.midi-channels", 16);
  fluid_settings_setnum(settings_, "synth.gain", kSynthGain);
  synth_ = new_fluid_synth(settings_);
  if (!synth_) throw QuorinError(QStringLiteral("The MIDI synthesizer cannot be started"));
  const QString font = options_.soundFont.isEmpty() ? defaultSoundFont() : options_.soundFont;
  if (font.isEmpty() || fluid_synth_sfload(synth_, QFile::encodeName(font).constData(), 1) == FLUID_FAILED) {
    delete_fluid_synth(synth_);
    synth_ = nullptr;
    throw QuorinError(QStringLiteral("Cannot load the soundfont %1").arg(font));
  }
}

void FluidSynthMediaDevice::startAudio() {
  if (options_.audioOutput == QLatin1String("null")) return;
  QStringList drivers;
  if (options_.audioOutput.isEmpty())
    drivers = {QStringLiteral("pulseaudio"), QStringLiteral("alsa")};
  else if (options_.audioOutput == QLatin1String("pulse"))
    drivers = {QStringLiteral("pulseaudio")};
  else
    drivers = {options_.audioOutput};
  for (const QString& name : drivers) {
    fluid_settings_setstr(settings_, "audio.driver", name.toLatin1().constData());
    driver_ = new_fluid_audio_driver(settings_, synth_);
    if (driver_) return;
  }
  throw QuorinError(QStringLiteral("Cannot open the audio output"));
}

void FluidSynthMediaDevice::open(const QString& fileName) {
  close();
  // Only a regular file: reading a pipe would wait for its writer.
  struct stat info;
  const QByteArray path = QFile::encodeName(fileName);
  if (::stat(path.constData(), &info) != 0) throw errors::cannotOpenFile(fileName);
  if (!S_ISREG(info.st_mode)) throw QuorinError(QStringLiteral("Not a MIDI file: %1").arg(fileName));
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw errors::cannotOpenFile(fileName);
  if (f.size() > kMaxMidiFileBytes) throw QuorinError(QStringLiteral("Not a MIDI file: too large"));
  QString error;
  std::optional<MidiFile> midi = MidiFile::parse(f.readAll(), &error);
  if (!midi) throw QuorinError(error);

  ensureSynth();
  fluid_synth_system_reset(synth_);
  if (!makePlayer(midi->standardFile())) throw QuorinError(QStringLiteral("The MIDI file cannot be played"));
  try {
    startAudio();
  } catch (...) {
    delete_fluid_player(player_);
    player_ = nullptr;
    throw;
  }
  file_ = std::move(midi);
  seekTarget_.reset();
  ended_ = false;
  mode_ = Mode::Stopped;
}

bool FluidSynthMediaDevice::makePlayer(const QByteArray& smf) {
  player_ = new_fluid_player(synth_);
  if (player_ && fluid_player_add_mem(player_, smf.constData(), size_t(smf.size())) == FLUID_OK) {
    playerStarted_ = false;
    return true;
  }
  if (player_) delete_fluid_player(player_);
  player_ = nullptr;
  return false;
}

// FluidSynth rewinds a track on a seek only when the track has gone past the
// target; a track still at the target's tick (at the start: every track
// whose second event lies later) skips the notes there. A fresh player
// starts at the first tick and plays what is there.
void FluidSynthMediaDevice::rewindToStart() {
  // The driver renders the player's events: stop it before the player goes.
  if (driver_) delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  fluid_player_stop(player_);
  delete_fluid_player(player_);
  player_ = nullptr;
  fluid_synth_all_sounds_off(synth_, -1);
  if (!makePlayer(file_->standardFile())) {
    close();
    throw QuorinError(QStringLiteral("The MIDI file cannot be played"));
  }
  try {
    startAudio();
  } catch (...) {
    close();
    throw;
  }
}

int64_t FluidSynthMediaDevice::length() const {
  requireOpen();
  return file_->lengthMs();
}

// The player says "done" after a pause as well as at the end, so the end is
// judged while we left it playing: by its ticks, or by "done" for a file it
// could not read (so that such a file ends instead of standing still).
bool FluidSynthMediaDevice::atEnd() const {
  if (ended_) return true;
  if (mode_ != Mode::Playing || seekPending()) return false;
  ended_ = fluid_player_get_current_tick(player_) >= file_->lastTick() ||
           fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
  if (ended_) announce(State::Ended);  // found here: the player tells nobody
  return ended_;
}

// A seek is applied by the player at its next step while playing; until its
// tick has moved on from the target, the target stands.
bool FluidSynthMediaDevice::seekPending() const {
  if (!seekTarget_) return false;
  if (mode_ == Mode::Playing) {
    const int tick = fluid_player_get_current_tick(player_);
    if (tick != tickAtSeek_ && tick >= seekTick_) seekTarget_.reset();
  }
  return seekTarget_.has_value();
}

int64_t FluidSynthMediaDevice::position() const {
  requireOpen();
  const int64_t length = file_->lengthMs();
  if (atEnd()) return length;
  if (seekPending()) return *seekTarget_;
  const int64_t ms = std::llround(file_->ticksToMs(fluid_player_get_current_tick(player_)));
  return std::clamp<int64_t>(ms, 0, length);
}

void FluidSynthMediaDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, file_->lengthMs());
  if (mode_ == Mode::Playing) {
    fluid_player_stop(player_);
    fluid_synth_all_notes_off(synth_, -1);
  }
  seekTarget_ = target;
  tickAtSeek_ = fluid_player_get_current_tick(player_);
  ended_ = target >= file_->lengthMs();
  mode_ = Mode::Paused;
  announce(State::Paused);
}

void FluidSynthMediaDevice::play() {
  if (!readyToPlay()) return;
  if (mode_ == Mode::Playing) return;
  // Seek before play: while playing, FluidSynth refuses a seek into a file it
  // has not loaded yet, or while the seek of its own pause is pending.
  if (seekTarget_) {
    seekTick_ = int(file_->msToTicks(*seekTarget_));
    if (seekTick_ == 0) {
      if (playerStarted_) rewindToStart();
      seekTarget_.reset();
    } else {
      tickAtSeek_ = fluid_player_get_current_tick(player_);
      // A tick short of the target, so that the notes at the target are
      // played as they come rather than passed over by the seek.
      if (fluid_player_seek(player_, seekTick_ - 1) != FLUID_OK) seekTarget_.reset();
    }
  }
  fluid_player_play(player_);
  playerStarted_ = true;
  mode_ = Mode::Playing;
  announce(State::Playing);
}

void FluidSynthMediaDevice::pauseAt(int64_t here) {
  fluid_player_stop(player_);
  fluid_synth_all_notes_off(synth_, -1);
  if (seekTarget_) seekTarget_ = here;
}

void FluidSynthMediaDevice::close() {
  if (mode_ == Mode::Closed) return;
  // The driver drives the player's clock: stop it first.
  if (driver_) delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  if (player_) {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }
  fluid_synth_all_sounds_off(synth_, -1);
  file_.reset();
  seekTarget_.reset();
  ended_ = false;
  mode_ = Mode::Closed;
  announce(State::Stopped);
}
