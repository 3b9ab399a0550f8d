// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sound_file_media_device.h"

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
#include "platform/files/file_names.h"
#include "platform/platform_log.h"
#include "platform/files/text_codec.h"

namespace {
// How long the socket to the server may take to open; the server's answer
// is never waited for.
constexpr int kSocketWaitMs = 250;

QuorinError refused(const QString& fileName, const QString& why) {
  return QuorinError(QStringLiteral("The sound device cannot play %1: %2").arg(fileName, why));
}

// The first packet of each stream of an Ogg file names its codec.
bool isSoundCodec(const char* packet, size_t size) {
  for (const std::string_view magic : {std::string_view("\x01vorbis", 7), std::string_view("OpusHead", 8),
                                       std::string_view("\x7f" "FLAC", 5), std::string_view("Speex   ", 8)})
    if (size >= magic.size() && std::memcmp(packet, magic.data(), magic.size()) == 0) return true;
  return false;
}
}  // namespace

namespace {
// Two and a half seconds held at the server, read a second at a time: a
// file's sound is all there ahead of time, and nothing waits on what the
// server holds (a pause holds the stream there, a seek or a stop drops it),
// so the sound thread wakes about once a second. What is held beyond two
// top-ups is the latency the server's sink is asked for (half a second):
// the server too wakes seldom.
constexpr PulsePlayback::Buffering kBuffering{2500000, 1000000};
}  // namespace

SoundFileMediaDevice::SoundFileMediaDevice(Options options)
    : ServerStreamDevice(options.openTimeoutMs, kBuffering) {}

SoundFileMediaDevice::~SoundFileMediaDevice() {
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
  mediumName_ = QFileInfo(fileName).fileName();
  rate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
  loaded(std::llround(double(frames_) * 1000.0 / rate_));
  if (!openStream()) {
    const QString why = QStringLiteral("the sound server refuses its stream");
    close();
    throw refused(fileName, why);
  }
  announce(State::Stopped);
}

size_t SoundFileMediaDevice::readSound(void* data, size_t bytes) {
  const size_t frameBytes = sizeof(float) * size_t(channels_);
  if (!file_) return 0;
  const sf_count_t frames = sf_readf_float(file_, static_cast<float*>(data), sf_count_t(bytes / frameBytes));
  return frames > 0 ? size_t(frames) * frameBytes : 0;
}

void SoundFileMediaDevice::moveTo(int64_t ms) {
  const auto frame = std::min<sf_count_t>(std::llround(double(ms) * rate_ / 1000.0), frames_);
  PulsePlayback::Lock lock(pulse_);
  if (sf_seek(file_, frame, SEEK_SET) < 0) qCInfo(lcMedia) << "seeking in" << mediumName_ << "failed";
}

void SoundFileMediaDevice::releaseMedium() {
  sf_close(file_);
  file_ = nullptr;
}
