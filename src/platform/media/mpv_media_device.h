// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media device for every kind but MIDI: one libmpv core for the whole
// run, created at the first open. Video shows in a top-level window of the
// device's own, titled with the file's full path.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "platform/media/media_device_base.h"
#include "platform/media/video_output_memory.h"

struct mpv_handle;
struct mpv_event;
struct mpv_node;
class QEventLoop;
class QTimer;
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
    // Read while mpv waits in the preloaded hook, where reading cannot block.
    bool inspected = false;
    bool audio = false, video = false, picture = false;
    std::optional<double> duration;
  };
  // What the open waits for once the file has restarted, asked without
  // blocking: a core stuck on a hung sound server never answers.
  struct Readiness {
    int pending = 0;  // answers still to come; -1: not asked
    bool audioOutput = false;
    int64_t width = 0;
    bool videoSelected = false;
    bool eof = false;
    bool noAudioOutput = false;  // only the null output took the sound
  };

  void ensureCore();
  void drainEvents();
  void handleEvent(const mpv_event& event);
  void waitForLoad(const QString& fileName);
  void askReadiness();
  void takeAnswer(const mpv_event& event);
  void takeLoadReply(const mpv_event& event);
  void inspectLoading(const mpv_node* tracks, bool selectedOnly);
  void failOpen(const QString& text);
  static void inspectTracks(const mpv_node& tracks, bool& audio, bool& video, bool& picture, bool selectedOnly);
  void showVideoWindow(const QString& title);
  void chooseVideoOutput(const mpv_node* video);
  void fitDecoderThreads(const mpv_node* video);
  void keepWorkingVideoOutput();
  bool readFlag(const char* name) const;
  std::optional<double> readDouble(const char* name) const;
  void setPause(bool pause);
  // Sends a request whose reply is counted; status is what sending returned.
  void request(int status, const char* what, const char* name);
  bool coreBusy() const { return unanswered_ > 0; }
  bool atEnd() const override;
  void pauseAt(int64_t here) override;
  bool stalledAtTheEndOfItsData(int64_t now) const;
  void takeAudioOutput(const char* name);
  bool playsToARealOutput() const;

  Options options_;
  mpv_handle* mpv_ = nullptr;
  std::unique_ptr<QWidget> videoWindow_;
  std::atomic<bool> drainQueued_{false};
  Entry entry_;
  Readiness readiness_;
  uint64_t generation_ = 0;  // of the open in progress, tags its requests
  int64_t unclaimedStart_ = -1;  // a file that started before its load's reply
  // The open waits in an event loop of its own, the window live; a close
  // meanwhile cancels it, a second open is refused.
  QPointer<QEventLoop> waitLoop_;
  bool opening_ = false;
  bool openCancelled_ = false;
  int64_t lengthMs_ = 0;
  bool eofReached_ = false;
  bool empty_ = false;  // decodes to nothing: stands at its end, length 0
  int unanswered_ = 0;  // requests the core has not answered yet
  mutable int64_t lastPosition_ = 0;  // where a busy core's medium was last seen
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
  // A sound server that goes away leaves mpv on its null output: the medium
  // holds where it stood while the real outputs are tried again.
  bool nullIsFallback_ = false;
  std::optional<int64_t> heldAt_;
  QTimer* audioRetry_ = nullptr;
};
