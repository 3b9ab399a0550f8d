// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One playback stream at a time to the sound server, on libpulse's threaded
// main loop. The sound is pulled from a source on that loop's thread; the
// time of a stream is what has been heard of it (the server's latency
// taken off), and the end is known once the server has played it out.
// Nothing here waits for the server's answer: a server that hangs holds
// only the loop's thread, and what it answers later is told through the
// stream's events.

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
struct pa_mainloop_api;
struct pa_time_event;

// How much sound the server holds ahead of what is heard, and how much is
// read at a time when it asks for more: the loop's thread wakes once a
// top-up. The server asks its sink for the latency of the buffer less two
// top-ups: with less left over, it runs the sink at its shortest period.
struct PulseBuffering {
  uint64_t bufferUs = 500000;
  uint64_t topUpUs = 125000;
};

class PulsePlayback {
 public:
  // Fills up to `bytes` at `data` and returns how many it filled (whole
  // frames); fewer than asked means the sound has ended. Runs on libpulse's
  // thread with the loop's lock held.
  using Source = std::function<size_t(void* data, size_t bytes)>;
  // What becomes of a stream, told once each on libpulse's thread with the
  // lock held. Ready: the server plays it (or holds it paused). Finished: it
  // has played out all of its sound. Lost: the server refused it or went
  // away before it played out; refused is true when a server that answers
  // said no to it (no sink, a format it cannot take).
  struct Events {
    std::function<void()> ready;
    std::function<void()> finished;
    std::function<void(bool refused, uint64_t heardUs)> lost;  // what had been heard of it
  };

  using Buffering = PulseBuffering;

  explicit PulsePlayback(Buffering buffering = {});
  ~PulsePlayback();
  PulsePlayback(const PulsePlayback&) = delete;
  PulsePlayback& operator=(const PulsePlayback&) = delete;

  // Starts connecting unless connected or on the way, and returns at once.
  // Empty, or the reason it failed at once.
  QString beginConnecting();
  // Waits at most timeoutMs for the connection's socket, which is local and
  // never waits for the server's answer. False when the server cannot be
  // reached at all.
  bool reachable(int timeoutMs);
  // Replaces the stream by a new one of 32-bit float frames and returns at
  // once; the stream is made as soon as the server answers, and plays once
  // it is ready unless paused. Empty, or the reason it cannot be made.
  QString start(int rate, int channels, const QByteArray& name, Source source, Events events);
  void stop();  // drops the stream; its events are never told again
  // Holds or plays the stream; before it is ready, what it does once ready.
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
  static void onAbandonedState(pa_stream* stream, void* self);
  static void onFillStep(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);
  // With the lock held, all of them.
  bool waitFor(const std::function<bool()>& done, int timeoutMs);
  QString connectContext();
  void dropContext();
  void dropStream();
  void connectStream();
  void fill(size_t bytes);
  void dropFillStep();
  void lose(bool refused);
  void finish();
  void applyPaused();
  std::optional<uint64_t> estimateHeardUs() const;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  // Reads the rest of what the server asked for once the last step has gone out.
  pa_time_event* fillStep_ = nullptr;
  Buffering buffering_;
  size_t stepBytes_ = 0;
  // A stream asked for and not yet made, waiting for the connection.
  bool wanted_ = false;
  // A stream dropped before its server answered stays until the answer, and
  // is dropped then; one whose answer never came may stay on the server.
  bool abandonedUnanswered_ = false;
  int rate_ = 0;
  int channels_ = 0;
  QByteArray name_;
  Source source_;
  Events events_;
  int frameBytes_ = 0;
  bool paused_ = true;
  bool draining_ = false;
  bool told_ = false;  // finished or lost has been told
  // When the stream was made, paused or resumed: the server's reports from
  // before it do not count.
  timeval playingChanged_{};
  mutable std::optional<uint64_t> heardUs_;
};
