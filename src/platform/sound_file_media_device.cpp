// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_file_media_device.h"

#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/platform_log.h"
#include "platform/text_codec.h"

namespace {
// How long the socket to the server may take to open; the server's answer
// is never waited for.
constexpr int kSocketWaitMs = 250;
// How soon a lost stream is asked for again while the server is away.
constexpr int kRetryMs = 250;

QuorinError refused(const QString& fileName, const QString& why) {
  return QuorinError(QStringLiteral("The sound device cannot play %1: %2").arg(fileName, why));
}

// The first packet of each stream of an Ogg file names its codec.
bool isSoundCodec(const char* packet, size_t size) {
  // The FLAC literal is split because the F would otherwise be read as another digit of the hex
  // escape.
  for (const std::string_view magic : {std::string_view("\x01vorbis", 7), std::string_view("OpusHead", 8),
                                       std::string_view("\x7f" "FLAC", 5), std::string_view("Speex   ", 8)})
    if (size >= magic.size() && std::memcmp(packet, magic.data(), magic.size()) == 0) return true;
  return false;
}
}  // namespace

SoundFileMediaDevice::SoundFileMediaDevice(Options options) : options_(options) {}

SoundFileMediaDevice::~SoundFileMediaDevice() {
  // The stream goes first, so that no callback reads from a file already closed.
  pulse_.stop();
  if (file_) sf_close(file_);
}

bool SoundFileMediaDevice::takesFileNamed(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  for (const char* kind : {"mp3", "wav", "flac", "ogg", "oga", "opus"})
    if (suffix == QLatin1String(kind)) return true;
  return false;
}

bool SoundFileMediaDevice::holdsSoundAlone(const QString& fileName) {
  QFile file;
  if (!file_names::openForReading(file, fileName)) return false;
  // Every stream of an Ogg file begins on one of the first pages.
  const QByteArray head = file.read(64 * 1024);
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
  const size_t size = size_t(head.size());
  if (size < 4 || std::memcmp(bytes, "OggS", 4) != 0) return true;
  size_t page = 0;
  while (page + 27 <= size && std::memcmp(bytes + page, "OggS", 4) == 0 && (bytes[page + 5] & 0x02)) {
    const size_t segments = bytes[page + 26];
    if (page + 27 + segments > size) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[page + 27 + i];
    const size_t start = page + 27 + segments;
    if (start + body > size || !isSoundCodec(head.constData() + start, body)) return false;
    page = start + body;
  }
  return page > 0;
}

void SoundFileMediaDevice::prepare() {
  // The connection is made on libpulse's thread while the caller goes on.
  const QString failure = pulse_.beginConnecting();
  // Not fatal: open connects again and reports the failure to its caller.
  if (!failure.isEmpty()) qCInfo(lcMedia) << "preparing the sound device failed:" << failure;
}

void SoundFileMediaDevice::open(const QString& fileName) {
  close();
  const QByteArray path = text::encodeFileName(fileName);
  struct stat status;
  // Reading a pipe or a device waits for a writer: never read anything but a file.
  if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
    throw refused(fileName, QStringLiteral("not a file"));
  if (!holdsSoundAlone(fileName)) throw refused(fileName, QStringLiteral("it holds more than sound"));
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.constData(), SFM_READ, &info);
  if (!file) throw refused(fileName, QString::fromUtf8(sf_strerror(nullptr)));
  if (info.frames <= 0 || info.frames == SF_COUNT_MAX || info.samplerate <= 0 || info.channels <= 0) {
    sf_close(file);
    throw refused(fileName, QStringLiteral("no length"));
  }
  // No server to be reached at all (none runs): libmpv may have an output
  // of its own. A server that does not answer is waited for, off this thread.
  QString failure = pulse_.beginConnecting();
  if (failure.isEmpty() && !pulse_.reachable(kSocketWaitMs)) failure = QStringLiteral("the sound server cannot be reached");
  if (!failure.isEmpty()) {
    sf_close(file);
    throw refused(fileName, failure);
  }
  {
    PulsePlayback::Lock lock(pulse_);
    file_ = file;
  }
  fileName_ = QFileInfo(fileName).fileName();
  rate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
  lengthMs_ = std::llround(double(frames_) * 1000.0 / rate_);
  base_ = 0;
  ended_ = false;
  streamed_ = false;
  held_.reset();
  mode_ = Mode::Stopped;
  if (!startStream()) {
    const QString why = QStringLiteral("the sound server refuses its stream");
    close();
    throw refused(fileName, why);
  }
  const uint64_t opening = ++opening_;
  QTimer::singleShot(options_.openTimeoutMs, this, [this, opening] {
    if (opening == opening_ && mode_ != Mode::Closed && !streamed_)
      fail(QStringLiteral("the sound server does not answer"));
  });
  announce(State::Stopped);
}

bool SoundFileMediaDevice::startStream() {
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
    QMetaObject::invokeMethod(this, [this, generation] { streamFinished(generation); }, Qt::QueuedConnection);
  };
  events.lost = [this, generation](bool refused, uint64_t heardUs) {
    QMetaObject::invokeMethod(
        this, [this, generation, refused, heardUs] { streamLost(generation, refused, heardUs); },
        Qt::QueuedConnection);
  };
  const QString failure = pulse_.start(
      rate_, channels_, fileName_.toUtf8(), [this](void* data, size_t bytes) { return readSound(data, bytes); },
      std::move(events));
  if (!failure.isEmpty()) {
    qCInfo(lcMedia) << "the sound stream of" << fileName_ << "failed:" << failure;
    return false;
  }
  pulse_.setPaused(mode_ != Mode::Playing);
  return true;
}

void SoundFileMediaDevice::streamReady(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  streamed_ = true;
}

void SoundFileMediaDevice::streamLost(uint64_t generation, bool refused, uint64_t heardUs) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (refused && !streamed_) {
    fail(QStringLiteral("the sound server refuses its stream"));
    return;
  }
  // A lost stream is no end: the medium stands where it was heard to, and
  // goes on from there with the next stream.
  int64_t here = held_.value_or(base_);
  if (mode_ == Mode::Playing && !held_)
    here = std::clamp<int64_t>(base_ + int64_t(heardUs / 1000), 0, std::max<int64_t>(0, lengthMs_ - 1));
  qCInfo(lcMedia) << "the sound stream of" << fileName_ << "was lost at" << here << "ms; waiting for the sound server";
  {
    PulsePlayback::Lock lock(pulse_);
    const auto frame = std::min<sf_count_t>(std::llround(double(here) * rate_ / 1000.0), frames_);
    if (sf_seek(file_, frame, SEEK_SET) < 0) qCInfo(lcMedia) << "seeking in" << fileName_ << "failed";
  }
  base_ = here;
  held_ = here;
  QTimer::singleShot(kRetryMs, this, [this, generation] { retryStream(generation); });
}

void SoundFileMediaDevice::retryStream(uint64_t generation) {
  if (generation != generation_ || mode_ == Mode::Closed) return;
  if (!startStream()) QTimer::singleShot(kRetryMs, this, [this, generation = generation_] { retryStream(generation); });
}

void SoundFileMediaDevice::fail(const QString& why) {
  qCInfo(lcMedia) << "the sound device cannot play" << fileName_ << "-" << why;
  closeFile();
  announce(State::Failed);
}

size_t SoundFileMediaDevice::readSound(void* data, size_t bytes) {
  const size_t frameBytes = sizeof(float) * size_t(channels_);
  if (!file_) return 0;
  // Counts whole frames, not samples: 4096 bytes of stereo hold 512 frames of 8 bytes. A short
  // count is passed on as it is and marks the end of the sound.
  const sf_count_t frames = sf_readf_float(file_, static_cast<float*>(data), sf_count_t(bytes / frameBytes));
  return frames > 0 ? size_t(frames) * frameBytes : 0;
}

void SoundFileMediaDevice::streamFinished(uint64_t generation) {
  // Checked again here, since a seek or close may have come while the call was queued.
  if (generation != generation_ || mode_ == Mode::Closed) return;
  ended_ = true;
  if (mode_ == Mode::Playing) announce(State::Ended);
}

int64_t SoundFileMediaDevice::length() const {
  requireOpen();
  return lengthMs_;
}

bool SoundFileMediaDevice::atEnd() const {
  PulsePlayback::Lock lock(pulse_);
  return ended_ || playedOut_;
}

int64_t SoundFileMediaDevice::heardPosition() const {
  // Adds what was heard to the stream's start: a base of 60000 ms and 2500000 microseconds heard
  // give 62500. Until the server has reported, it is the base itself.
  const int64_t heard = base_ + int64_t(pulse_.heardUs().value_or(0) / 1000);
  // The last moment counts as heard once the server has played it out.
  return std::clamp<int64_t>(heard, 0, std::max<int64_t>(0, lengthMs_ - 1));
}

int64_t SoundFileMediaDevice::position() const {
  requireOpen();
  if (atEnd()) return lengthMs_;
  // A stream not yet started may have been read a little ahead (PipeWire's
  // server does): nothing of it has been heard.
  if (mode_ != Mode::Playing) return held_.value_or(base_);
  // After a resume the clock may lag behind the held position. With 62500 held and 62480 heard the
  // answer stays 62500; at 62510 the hold is dropped, so the position does not step back.
  if (!held_) return heardPosition();
  const int64_t heard = heardPosition();
  if (heard < *held_) return *held_;
  held_.reset();
  return heard;
}

void SoundFileMediaDevice::seek(int64_t position) {
  requireOpen();
  const int64_t target = std::clamp<int64_t>(position, 0, lengthMs_);
  pulse_.stop();  // nothing reads the file meanwhile
  ended_ = target >= lengthMs_;
  if (!ended_) {
    // Milliseconds to frames: 1500 ms at 44100 a second is frame 66150.
    const auto frame = std::min<sf_count_t>(std::llround(double(target) * rate_ / 1000.0), frames_);
    PulsePlayback::Lock lock(pulse_);
    if (sf_seek(file_, frame, SEEK_SET) < 0) qCInfo(lcMedia) << "seeking in" << fileName_ << "failed";
  }
  base_ = target;
  held_ = target;
  mode_ = Mode::Paused;
  // A stream the server refuses now plays nothing: the medium counts as run out.
  if (!ended_ && !startStream()) ended_ = true;
  announce(State::Paused);
}

void SoundFileMediaDevice::play() {
  if (!readyToPlay()) return;
  pulse_.setPaused(false);
  mode_ = Mode::Playing;
  announce(State::Playing);
}

void SoundFileMediaDevice::pauseAt(int64_t here) {
  pulse_.setPaused(true);
  held_ = here;  // the position stands where the pause found it
}

void SoundFileMediaDevice::close() {
  if (mode_ == Mode::Closed) return;
  closeFile();
  announce(State::Stopped);
}

void SoundFileMediaDevice::closeFile() {
  pulse_.stop();
  {
    PulsePlayback::Lock lock(pulse_);
    sf_close(file_);
    file_ = nullptr;
    ++generation_;
  }
  mode_ = Mode::Closed;
  held_.reset();
  ended_ = false;
}
