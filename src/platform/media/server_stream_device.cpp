// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/server_stream_device.h"

#include <QTimer>
#include <algorithm>

#include "platform/platform_log.h"

namespace {
// How soon a lost stream is asked for again while the server is away.
constexpr int kRetryMs = 250;
}  // namespace

ServerStreamDevice::ServerStreamDevice(int openTimeoutMs, PulsePlayback::Buffering buffering)
    : pulse_(buffering), openTimeoutMs_(openTimeoutMs) {}

void ServerStreamDevice::loaded(int64_t lengthMs) {
  lengthMs_ = lengthMs;
  base_ = 0;
  ended_ = false;
  held_.reset();
  mode_ = Mode::Stopped;
}

bool ServerStreamDevice::openStream() {
  streamed_ = false;
  if (!startStream()) return false;
  const uint64_t opening = ++opening_;
  QTimer::singleShot(openTimeoutMs_, this, [this, opening] {
    if (opening == opening_ && mode_ != Mode::Closed && !streamed_)
      fail(QStringLiteral("the sound server does not answer"));
  });
  return true;
}

bool ServerStreamDevice::startStream() {
  uint64_t generation;
  {
    PulsePlayback::Lock lock(pulse_);
    generation = ++generation_;
    playedOut_ = false;
  }
  // Told on libpulse's thread: the GUI thread hears of it through its queue.
  PulsePlayback::Events events;
  events.ready = [this, generation] {
    QMetaObject::invokeMethod(this, [this, generation] { streamReady(generation); }, Qt::QueuedConnection);
  };
  events.finished = [this, generation] {
    if (generation != generation_) return;
    playedOut_ = true;
    QMetaObject::invokeMethod(this, [this, generation] { playedToEnd(generation); }, Qt::QueuedConnection);
  };
  events.lost = [this, generation](bool refused, uint64_t heardUs) {
    QMetaObject::invokeMethod(
        this, [this, generation, refused, heardUs] { streamLost(generation, refused, heardUs); },
        Qt::QueuedConnection);
  };
  const QString failure = pulse_.start(
      rate_, channels_, mediumName_.toUtf8(), [this](void* data, size_t bytes) { return readSound(data, bytes); },
      std::move(events));
  if (!failure.isEmpty()) {
    qCInfo(lcMedia) << metaObject()->className() << "- the stream of" << mediumName_ << "failed:" << failure;
    return false;
  }
  pulse_.setPaused(mode_ != Mode::Playing);
  return true;
}

void ServerStreamDevice::streamReady(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  streamed_ = true;
}

void ServerStreamDevice::streamLost(uint64_t generation, bool refused, uint64_t heardUs) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (refused && !streamed_) {
    fail(QStringLiteral("the sound server refuses its stream"));
    return;
  }
  // A lost stream is no end: the medium stands where it was heard to, and
  // goes on from there with the next stream.
  int64_t here = held_.value_or(base_);
  if (mode_ == Mode::Playing && !held_) here = withinMedium(base_ + int64_t(heardUs / 1000));
  qCInfo(lcMedia) << metaObject()->className() << "- the stream of" << mediumName_ << "was lost at" << here
                  << "ms; waiting for the sound server";
  moveTo(here);
  base_ = here;
  held_ = here;
  QTimer::singleShot(kRetryMs, this, [this, generation] { retryStream(generation); });
}

void ServerStreamDevice::retryStream(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (!startStream()) QTimer::singleShot(kRetryMs, this, [this, generation = generation_] { retryStream(generation); });
}

void ServerStreamDevice::fail(const QString& why) {
  qCInfo(lcMedia) << metaObject()->className() << "cannot play" << mediumName_ << "-" << why;
  closeMedium();
  announce(State::Failed);
}

void ServerStreamDevice::playedToEnd(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  ended_ = true;
  if (mode_ == Mode::Playing) announce(State::Ended);
}

int64_t ServerStreamDevice::withinMedium(int64_t heard) const {
  return std::clamp<int64_t>(heard, 0, std::max<int64_t>(0, lengthMs_ - 1));
}

int64_t ServerStreamDevice::length() const {
  requireOpen();
  return lengthMs_;
}

bool ServerStreamDevice::atEnd() const {
  PulsePlayback::Lock lock(pulse_);
  return ended_ || playedOut_;
}

int64_t ServerStreamDevice::heardPosition() const {
  return withinMedium(base_ + int64_t(pulse_.heardUs().value_or(0) / 1000));
}

int64_t ServerStreamDevice::position() const {
  requireOpen();
  if (atEnd()) return lengthMs_;
  // A stream not yet started may have been read a little ahead (PipeWire's
  // server does): nothing of it has been heard.
  if (mode_ != Mode::Playing) return held_.value_or(base_);
  if (!held_) return heardPosition();
  const int64_t heard = heardPosition();
  if (heard < *held_) return *held_;
  held_.reset();
  return heard;
}

void ServerStreamDevice::haltForSeek() { pulse_.stop(); }

void ServerStreamDevice::resumeAfterSeek() {
  // A stream the server refuses now plays nothing: the medium counts as run out.
  if (!ended_ && !startStream()) ended_ = true;
}

void ServerStreamDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, lengthMs_);
  haltForSeek();
  ended_ = target >= lengthMs_;
  if (!ended_) moveTo(target);
  base_ = target;
  held_ = target;
  mode_ = Mode::Paused;
  resumeAfterSeek();
  announce(State::Paused);
}

void ServerStreamDevice::setRunning(bool running) { pulse_.setPaused(!running); }

void ServerStreamDevice::play() {
  if (!readyToPlay()) return;
  setRunning(true);
  mode_ = Mode::Playing;
  announce(State::Playing);
}

void ServerStreamDevice::pauseAt(int64_t here) {
  // The stream holds what is in it (a MIDI file's sounding notes) for the resume.
  setRunning(false);
  held_ = here;  // the position stands where the pause found it
}

void ServerStreamDevice::stopOutput() { pulse_.stop(); }

void ServerStreamDevice::close() {
  if (mode_ == Mode::Closed) return;
  closeMedium();
  announce(State::Stopped);
}

void ServerStreamDevice::closeMedium() {
  stopOutput();
  {
    PulsePlayback::Lock lock(pulse_);
    ++generation_;
    releaseMedium();
  }
  held_.reset();
  ended_ = false;
  mode_ = Mode::Closed;
}
