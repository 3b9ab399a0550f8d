#pragma once
// One playback stream at a time to the sound server, on libpulse's threaded
// main loop. The sound is pulled from a source on that loop's thread; the
// time of a stream is what has been heard of it (the server's latency
// taken off), and the end is known once the server has played it out.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include <sys/time.h>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

class PulsePlayback {
 public:
  // Fills up to `bytes` at `data` and returns how many it filled (whole
  // frames); fewer than asked means the sound has ended. Runs on libpulse's
  // thread with the loop's lock held.
  using Source = std::function<size_t(void* data, size_t bytes)>;
  // The stream has played out all of its sound, or failed. Runs on
  // libpulse's thread with the lock held.
  using Finished = std::function<void()>;

  PulsePlayback();
  ~PulsePlayback();
  PulsePlayback(const PulsePlayback&) = delete;
  PulsePlayback& operator=(const PulsePlayback&) = delete;

  // Connects to the sound server, once while it stays up. Empty when
  // connected, else the reason.
  QString connect(int timeoutMs);
  // Starts connecting and returns at once; connect waits for it. Empty, or
  // the reason it failed at once.
  QString beginConnecting();
  // Replaces the stream by a new, paused one of 32-bit float frames; empty
  // once it is ready, else the reason.
  QString start(int rate, int channels, const QByteArray& name, Source source, Finished finished, int timeoutMs);
  void stop();  // drops the stream; its callbacks are never called again
  void setPaused(bool paused);
  // Microseconds of the stream heard so far; nullopt before the server has said.
  std::optional<uint64_t> heardUs() const;

  // Holds the loop's lock: what the source reads is safe to change meanwhile.
  class Lock {
   public:
    explicit Lock(const PulsePlayback& playback);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

 private:
  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onWrite(pa_stream* stream, size_t bytes, void* self);
  static void onDrained(pa_stream* stream, int success, void* self);
  bool waitFor(const std::function<bool()>& done, int timeoutMs);  // with the lock held
  void dropStream();  // with the lock held
  void finish();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  Source source_;
  Finished finished_;
  int frameBytes_ = 0;
  bool draining_ = false;
  bool finishedTold_ = false;
  // When the stream was made, paused or resumed: the server's reports from
  // before it do not count.
  timeval playingChanged_{};
  mutable std::optional<uint64_t> heardUs_;
};
