// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media device for every kind but MIDI: one libmpv core for the whole
// run, created at the first open. Video shows in a top-level window of the
// device's own, titled with the file's full path.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "platform/media_device_base.h"
#include "platform/video_output_memory.h"

struct mpv_handle;
struct mpv_event;
class QWidget;

class MpvMediaDevice : public QObject, public MediaDeviceBase {
  Q_OBJECT
 public:
  struct Options {
    QString audioOutput;  // mpv "ao"; empty: the sound server's, then ALSA
    QString videoOutput;  // mpv "vo"; empty: gpu with a hardware renderer, else x11
    int openTimeoutMs = 10000;
    // Shared by the run's devices; null: this device remembers for itself.
    std::shared_ptr<VideoOutputMemory> videoOutputs;
  };
  explicit MpvMediaDevice(Options options);
  ~MpvMediaDevice() override;

  void open(const QString& fileName) override;
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t position) override;
  void play() override;
  void close() override;
  // Creates the core (paused and idle) with its threads and outputs chosen.
  void prepare() override;

  // The window video plays in; null until the first video was opened.
  QWidget* videoWindow() const { return videoWindow_.get(); }

 private:
  // What the events have told about the file being opened or played.
  struct Entry {
    int64_t id = -1;
    bool started = false;
    bool loaded = false;
    bool restarted = false;
    bool ended = false;
    int error = 0;           // mpv error code of an end by failure
    bool redirected = false;  // a playlist or folder
  };

  void ensureCore();
  void drainEvents();
  void handleEvent(const mpv_event& event);
  void waitForLoad(const QString& fileName);
  void failOpen(const QString& text);
  void inspectTracks(bool& audio, bool& video, bool& picture) const;
  void showVideoWindow(const QString& title);
  void chooseVideoOutput();
  void keepWorkingVideoOutput();
  bool readFlag(const char* name) const;
  bool videoTrackSelected() const;
  std::optional<double> readDouble(const char* name) const;
  void setPause(bool pause);
  bool atEnd() const override;
  void pauseAt(int64_t here) override;
  bool stalledAtTheEndOfItsData(int64_t now) const;

  Options options_;
  mpv_handle* mpv_ = nullptr;
  std::unique_ptr<QWidget> videoWindow_;
  std::atomic<bool> drainQueued_{false};
  Entry entry_;
  int64_t lengthMs_ = 0;
  bool eofReached_ = false;
  mutable bool ranOut_ = false;  // stood still at the end of its data
  struct Stall {
    int64_t position = -1;  // where the medium last stood
    bool moved = false;     // it moved since play was given
    QElapsedTimer since;
  };
  mutable Stall stall_;
  bool seekPending_ = false;
  mutable std::optional<int64_t> seekTarget_;  // stands while paused after a seek or a pause
  bool audioWanted_ = false;
  bool videoOutputSettled_ = false;
  bool chooseVideoOutput_ = false;  // the first video picks the output
};
