// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/pulse_playback.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

namespace {
// What is read in one go before it goes out to the server. The stream starts
// playing once it holds that much, so the first sound waits for one step,
// not for the whole buffer; between steps the loop's lock is free.
constexpr uint64_t kStepUs = 250000;

QString pulseError(pa_context* context, const char* what) {
  return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(pa_strerror(pa_context_errno(context))));
}

const QString kNotStarted = QStringLiteral("the sound server's client cannot be started");
}  // namespace

PulsePlayback::Lock::Lock(const PulsePlayback& playback) : loop_(playback.loop_) {
  if (loop_) pa_threaded_mainloop_lock(loop_);
}

PulsePlayback::Lock::~Lock() {
  if (loop_) pa_threaded_mainloop_unlock(loop_);
}

PulsePlayback::PulsePlayback(Buffering buffering) : buffering_(buffering) {}

PulsePlayback::~PulsePlayback() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  dropContext();
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulsePlayback::waitFor(const std::function<bool()>& done, int timeoutMs) {
  struct Deadline {
    pa_threaded_mainloop* loop;
    bool passed = false;
  } deadline{loop_};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when;
  pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC);
  pa_time_event* timer = api->time_new(
      api, &when,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        auto* d = static_cast<Deadline*>(data);
        d->passed = true;
        pa_threaded_mainloop_signal(d->loop, 0);
      },
      &deadline);
  while (!done() && !deadline.passed) pa_threaded_mainloop_wait(loop_);
  api->time_free(timer);
  return done();
}

void PulsePlayback::onContextState(pa_context* context, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  if (context == playback->context_) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && playback->wanted_) playback->connectStream();
    else if (!PA_CONTEXT_IS_GOOD(state) && (playback->wanted_ || playback->stream_)) playback->lose(false);
  }
  pa_threaded_mainloop_signal(playback->loop_, 0);
}

QString PulsePlayback::beginConnecting() {
  if (!loop_) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return kNotStarted;
    pa_threaded_mainloop_set_name(loop_, "quorin-sound");
    if (pa_threaded_mainloop_start(loop_) < 0) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
      return kNotStarted;
    }
  }
  Lock lock(*this);
  return connectContext();
}

QString PulsePlayback::connectContext() {
  // Connected or on the way, unless a stream the server never answered may
  // still be made there: a new connection, and the server drops everything
  // of the old one with it.
  if (context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && !abandonedUnanswered_) return {};
  dropContext();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Quorin");
  if (!context_) return kNotStarted;
  pa_context_set_state_callback(context_, &PulsePlayback::onContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return pulseError(context_, "the sound server cannot be reached");
  return {};
}

void PulsePlayback::dropContext() {
  dropStream();
  wanted_ = false;
  abandonedUnanswered_ = false;
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

bool PulsePlayback::reachable(int timeoutMs) {
  if (!loop_ || !context_) return false;
  Lock lock(*this);
  // Past connecting, the socket is open and the rest is the server's answer.
  waitFor([this] { return pa_context_get_state(context_) > PA_CONTEXT_CONNECTING; }, timeoutMs);
  return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

void PulsePlayback::onStreamState(pa_stream* stream, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  if (stream == playback->stream_) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
      playback->applyPaused();
      if (playback->events_.ready) playback->events_.ready();
    } else if (!PA_STREAM_IS_GOOD(state)) {
      // A server that still answers has said no; otherwise it went away.
      playback->lose(pa_context_get_state(playback->context_) == PA_CONTEXT_READY);
    }
  }
  pa_threaded_mainloop_signal(playback->loop_, 0);
}

void PulsePlayback::onAbandonedState(pa_stream* stream, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_READY) {
    pa_stream_disconnect(stream);  // told again as terminated
  } else if (!PA_STREAM_IS_GOOD(state)) {
    // libpulse gave up waiting while the connection stands: the server may
    // still make the stream once it answers.
    if (state == PA_STREAM_FAILED && pa_stream_get_context(stream) == playback->context_ &&
        pa_context_get_state(playback->context_) == PA_CONTEXT_READY)
      playback->abandonedUnanswered_ = true;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
  }
}

void PulsePlayback::onWrite(pa_stream* stream, size_t bytes, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  if (stream != playback->stream_) return;
  playback->fill(bytes);
}

void PulsePlayback::onFillStep(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  api->time_free(event);
  playback->fillStep_ = nullptr;
  if (playback->stream_ && pa_stream_get_state(playback->stream_) == PA_STREAM_READY)
    playback->fill(pa_stream_writable_size(playback->stream_));
}

void PulsePlayback::fill(size_t bytes) {
  if (draining_) return;
  const auto frame = size_t(frameBytes_);
  size_t step = std::min(bytes, stepBytes_);
  while (step >= frame) {
    void* data = nullptr;
    size_t room = step;
    if (pa_stream_begin_write(stream_, &data, &room) < 0 || !data) return;
    room -= room % frame;
    if (room == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    const size_t filled = std::min(source_(data, room), room);
    if (filled > 0) pa_stream_write(stream_, data, filled, nullptr, 0, PA_SEEK_RELATIVE);
    else pa_stream_cancel_write(stream_);
    if (filled < room) {
      // The sound has ended: what is buffered plays out, however short.
      draining_ = true;
      drain_ = pa_stream_drain(stream_, &PulsePlayback::onDrained, this);
      return;
    }
    step -= filled;
  }
  // The rest in a later turn of the loop: a time event runs only after the
  // turn that sends what was written.
  if (bytes > stepBytes_ && !fillStep_) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval now;
    fillStep_ = api->time_new(api, pa_gettimeofday(&now), &PulsePlayback::onFillStep, this);
  }
}

void PulsePlayback::dropFillStep() {
  if (!fillStep_) return;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  api->time_free(fillStep_);
  fillStep_ = nullptr;
}

void PulsePlayback::onDrained(pa_stream* stream, int success, void* self) {
  auto* playback = static_cast<PulsePlayback*>(self);
  if (stream != playback->stream_) return;
  // A drain fails with its stream, which is told as lost: its sound has not
  // been heard to the end.
  if (success || pa_stream_get_state(stream) == PA_STREAM_READY) playback->finish();
}

void PulsePlayback::finish() {
  if (told_) return;
  told_ = true;
  if (events_.finished) events_.finished();
}

void PulsePlayback::lose(bool refused) {
  if (told_) return;
  told_ = true;
  const uint64_t heard = estimateHeardUs().value_or(0);
  const auto lost = std::move(events_.lost);
  dropStream();
  wanted_ = false;
  if (lost) lost(refused, heard);
}

QString PulsePlayback::start(int rate, int channels, const QByteArray& name, Source source, Events events) {
  pa_sample_spec sound;
  sound.format = PA_SAMPLE_FLOAT32NE;
  sound.rate = uint32_t(rate);
  sound.channels = uint8_t(channels);
  if (channels <= 0 || channels > int(PA_CHANNELS_MAX) || rate <= 0 || !pa_sample_spec_valid(&sound))
    return QStringLiteral("the sound server cannot play %1 channels at %2 Hz").arg(channels).arg(rate);
  if (const QString failure = beginConnecting(); !failure.isEmpty()) return failure;
  Lock lock(*this);
  dropStream();
  if (const QString failure = connectContext(); !failure.isEmpty()) return failure;
  rate_ = rate;
  channels_ = channels;
  name_ = name;
  source_ = std::move(source);
  events_ = std::move(events);
  frameBytes_ = int(pa_frame_size(&sound));
  paused_ = true;
  draining_ = false;
  told_ = false;
  heardUs_.reset();
  wanted_ = true;
  const pa_context_state_t state = pa_context_get_state(context_);
  if (state == PA_CONTEXT_READY) connectStream();
  else if (!PA_CONTEXT_IS_GOOD(state)) lose(false);
  // Otherwise the stream is made once the connection is ready.
  return {};
}

void PulsePlayback::connectStream() {
  wanted_ = false;
  pa_sample_spec sound;
  sound.format = PA_SAMPLE_FLOAT32NE;
  sound.rate = uint32_t(rate_);
  sound.channels = uint8_t(channels_);
  pa_channel_map map;
  if (!pa_channel_map_init_extend(&map, sound.channels, PA_CHANNEL_MAP_DEFAULT)) return lose(true);
  stream_ = pa_stream_new(context_, name_.constData(), &sound, &map);
  if (!stream_) return lose(true);
  pa_gettimeofday(&playingChanged_);
  pa_stream_set_state_callback(stream_, &PulsePlayback::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulsePlayback::onWrite, this);
  stepBytes_ = pa_usec_to_bytes(kStepUs, &sound);
  pa_buffer_attr buffer;
  std::memset(&buffer, 0xff, sizeof buffer);  // the server's choice for everything else
  buffer.tlength = uint32_t(pa_usec_to_bytes(buffering_.bufferUs, &sound));
  buffer.minreq = uint32_t(pa_usec_to_bytes(buffering_.topUpUs, &sound));
  buffer.prebuf = uint32_t(std::min<size_t>(stepBytes_, buffer.tlength));
  const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) lose(true);
}

void PulsePlayback::dropStream() {
  dropFillStep();
  if (drain_) {
    pa_operation_cancel(drain_);  // its callback never comes
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  wanted_ = false;
  if (stream_) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_CREATING &&
        pa_context_get_state(context_) == PA_CONTEXT_READY) {
      // Not yet answered, so it cannot be disconnected: once the server has
      // made it, it is dropped there (else it would stand there paused).
      pa_stream_set_state_callback(stream_, &PulsePlayback::onAbandonedState, this);
    } else {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    stream_ = nullptr;
  }
  source_ = nullptr;
  events_ = {};
  heardUs_.reset();
}

void PulsePlayback::stop() {
  if (!loop_) return;
  Lock lock(*this);
  dropStream();
}

void PulsePlayback::applyPaused() {
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  if (pa_operation* o = pa_stream_cork(stream_, paused_ ? 1 : 0, nullptr, nullptr)) pa_operation_unref(o);
  pa_gettimeofday(&playingChanged_);  // what the server said before is out of date
}

void PulsePlayback::setPaused(bool paused) {
  if (!loop_) return;
  Lock lock(*this);
  if (paused == paused_) return;
  paused_ = paused;
  applyPaused();
}

std::optional<uint64_t> PulsePlayback::heardUs() const {
  if (!loop_) return std::nullopt;
  Lock lock(*this);
  return estimateHeardUs();
}

std::optional<uint64_t> PulsePlayback::estimateHeardUs() const {
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return heardUs_;
  // libpulse's own interpolation runs from the uncork even while the server
  // has not started the stream (a sink with sound queued ahead starts it
  // late) and then stands until what is heard catches up. The server's read
  // index less what the sink still holds is what has been heard; it moves on
  // between the server's reports only while the server says it plays.
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (!timing || timing->read_index_corrupt || timing->read_index < 0 ||
      pa_timeval_cmp(&timing->timestamp, &playingChanged_) < 0)
    return heardUs_;
  const pa_sample_spec* format = pa_stream_get_sample_spec(stream_);
  int64_t heard = int64_t(pa_bytes_to_usec(uint64_t(timing->read_index), format)) - int64_t(timing->sink_usec);
  if (timing->playing) heard += int64_t(pa_timeval_age(&timing->timestamp));
  if (!timing->write_index_corrupt && timing->write_index >= 0)
    heard = std::min<int64_t>(heard, int64_t(pa_bytes_to_usec(uint64_t(timing->write_index), format)));
  // Never back: a report that comes in below the estimate holds it.
  heardUs_ = std::max<uint64_t>(uint64_t(std::max<int64_t>(heard, 0)), heardUs_.value_or(0));
  return heardUs_;
}
