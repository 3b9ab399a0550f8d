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

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fluidsynth/types.h>

#include "platform/media/midi_file.h"
#include "platform/media/server_stream_device.h"

class MidiSequencer;

class FluidSynthMediaDevice : public ServerStreamDevice {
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
  // Loads FluidSynth and the soundfont on a thread of its own and begins to
  // connect to the sound server.
  void prepare() override;

  // Where the installed soundfont is looked for, in order.
  static QString defaultSoundFont();

 private:
  enum class Output { Server, Driver, Clock };
  QString makeSynth();  // empty when made, else why not
  void ensureSynth();
  void openOutput();
  size_t renderInterleaved(float* data, size_t frames);  // with the output's lock held
  static int renderForDriver(void* self, int len, int nfx, float* fx[], int nout, float* out[]);
  void runClock();
  bool serverOutput() const;

  // The server's stream is the base's; FluidSynth's drivers and the clock are ours.
  size_t readSound(void* data, size_t bytes) override;
  void moveTo(int64_t ms) override;
  void releaseMedium() override;
  void setRunning(bool running) override;
  void stopOutput() override;
  void haltForSeek() override;
  void resumeAfterSeek() override;
  int64_t heardPosition() const override;
  bool atEnd() const override;

  Options options_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::thread preparing_;
  Output output_ = Output::Server;
  // FluidSynth's driver and the clock render on threads of theirs, under this lock.
  mutable std::mutex pushLock_;
  fluid_audio_driver_t* driver_ = nullptr;
  std::thread clock_;
  std::condition_variable clockWake_;
  bool clockStop_ = false;
  bool running_ = false;  // the driver or the clock renders (else silence)
  std::optional<MidiFile> file_;
  std::unique_ptr<MidiSequencer> sequencer_;
};
