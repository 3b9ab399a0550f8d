#pragma once
// The MIDI sequencer: FluidSynth playing .mid and .rmi files through a
// General MIDI soundfont. Our MIDI reader checks each file and gives its
// length, since FluidSynth checks nothing on open and knows no length.

#include <QString>
#include <memory>
#include <optional>

#include <fluidsynth/types.h>

#include "platform/media_device_base.h"
#include "platform/midi_file.h"


class FluidSynthMediaDevice : public MediaDeviceBase {
 public:
  struct Options {
    QString audioOutput;  // "null", "pulse", "alsa", another FluidSynth driver; empty: pulse, else alsa
    QString soundFont;    // empty: the first installed General MIDI soundfont
  };
  explicit FluidSynthMediaDevice(Options options);
  ~FluidSynthMediaDevice() override;

  void open(const QString& fileName) override;
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void close() override;

  // Where the installed soundfont is looked for, in order.
  static QString defaultSoundFont();

 private:
  void ensureSynth();
  void startAudio();
  bool makePlayer(const QByteArray& smf);
  void rewindToStart();
  bool atEnd() const override;
  void pauseAt(int64_t here) override;
  bool seekPending() const;

  Options options_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::optional<MidiFile> file_;
  mutable std::optional<int64_t> seekTarget_;  // ms; FluidSynth applies a seek only while playing
  int tickAtSeek_ = 0;
  int seekTick_ = 0;
  mutable bool ended_ = false;
  bool playerStarted_ = false;  // the player has played since it was made
};
