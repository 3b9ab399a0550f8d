// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI device: our sequencer plays .mid and .rmi files on FluidSynth
// through a General MIDI soundfont, rendered onto a stream of the sound
// server's own (libpulse), as sound files are. Our MIDI reader checks each
// file and gives its events and length. Position and end follow what is
// heard; a pause holds the stream with the notes in it, a seek sets the
// synthesizer as the file stands at the target. Outputs other than the
// sound server's are FluidSynth's drivers, "null" a clock of our own.
// Nothing waits for the sound server: a stream it has not taken within the
// open's time-out fails the file (State::Failed); while it is away the
// position stands, and the file goes on from there once it is back.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fluidsynth/types.h>

#include "platform/media_device.h"
#include "platform/midi_file.h"
#include "platform/pulse_playback.h"

class MidiSequencer;

class FluidSynthMediaDevice : public QObject, public MediaDevice {
  Q_OBJECT
 public:
  struct Options {
    QString audioOutput;  // "null", "pulse", "alsa", another FluidSynth driver; empty: pulse, else alsa
    QString soundFont;    // empty: the first installed General MIDI soundfont
    int openTimeoutMs = 10000;
  };
  explicit FluidSynthMediaDevice(Options options);
  ~FluidSynthMediaDevice() override;

  void open(const QString& fileName) override;
  bool isOpen() const override { return mode_ != Mode::Closed; }
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void pauseToggle() override;
  void close() override;
  void setAutoRewind(bool on) override { autoRewind_ = on; }
  // Loads FluidSynth and the soundfont on a thread of its own and begins to
  // connect to the sound server.
  void prepare() override;

  // Where the installed soundfont is looked for, in order.
  static QString defaultSoundFont();

 private:
  enum class Mode { Closed, Stopped, Playing, Paused };
  enum class Output { Server, Driver, Clock };
  QString makeSynth();  // empty when made, else why not
  void ensureSynth();
  void openOutput();
  bool startStream();  // a stream from the sequencer's place, paused unless playing
  void streamReady(uint64_t generation);
  void streamLost(uint64_t generation, bool refused, uint64_t heardUs);
  void retryStream(uint64_t generation);
  void fail(const QString& why);
  void closeFile();
  void stopOutput();
  void setRunning(bool running);
  void ended(uint64_t generation);
  size_t renderInterleaved(float* data, size_t frames);  // with the output's lock held
  static int renderForDriver(void* self, int len, int nfx, float* fx[], int nout, float* out[]);
  void runClock();
  int64_t heardPosition() const;
  bool atEnd() const;
  void requireOpen() const;
  bool serverOutput() const;

  Options options_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::thread preparing_;
  Output output_ = Output::Server;
  PulsePlayback pulse_;
  // FluidSynth's driver and the clock render on threads of theirs, under this lock.
  mutable std::mutex pushLock_;
  fluid_audio_driver_t* driver_ = nullptr;
  std::thread clock_;
  std::condition_variable clockWake_;
  bool clockStop_ = false;
  bool running_ = false;  // the driver or the clock renders (else silence)
  std::optional<MidiFile> file_;
  QString streamName_;
  std::unique_ptr<MidiSequencer> sequencer_;
  Mode mode_ = Mode::Closed;
  int64_t base_ = 0;         // where the stream began in the file
  uint64_t generation_ = 0;  // of the stream; what an older one tells is dropped
  bool playedOut_ = false;   // under the output's lock: all of the file was heard
  bool ended_ = false;       // at the very end, by playing or a seek there
  bool streamed_ = false;    // a stream of this file has been taken by the server
  uint64_t opening_ = 0;     // counts opens: a time-out of an earlier one does nothing
  mutable std::optional<int64_t> held_;
  bool autoRewind_ = true;
};
