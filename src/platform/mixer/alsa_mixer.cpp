// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/alsa_mixer.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/media/memory_release.h"
#include "platform/files/text_codec.h"

namespace mixer_levels {
namespace {
constexpr long long kTop = 65535;
// a * b / c rounded to nearest, for non-negative a, b and positive c.
long long mulDivRound(long long a, long long b, long long c) { return (2 * a * b + c) / (2 * c); }
}  // namespace

long rawFromLevel(int level, long min, long max) {
  if (max <= min) return min;
  const long long l = std::clamp<long long>(level, 0, kTop);
  return long(min + mulDivRound(l, static_cast<long long>(max) - min, kTop));
}

int levelFromRaw(long raw, long min, long max) {
  if (max <= min) return 0;
  const long long r = std::clamp<long long>(raw, min, max) - min;
  return int(mulDivRound(r, kTop, static_cast<long long>(max) - min));
}
}  // namespace mixer_levels

namespace {
constexpr int kNameLength = 63;
constexpr int kReopenIntervalMs = 1000;

struct SelemIdDeleter {
  void operator()(snd_mixer_selem_id_t* id) const { snd_mixer_selem_id_free(id); }
};
using SelemId = std::unique_ptr<snd_mixer_selem_id_t, SelemIdDeleter>;

SelemId idOf(snd_mixer_elem_t* elem) {
  snd_mixer_selem_id_t* id = nullptr;
  if (snd_mixer_selem_id_malloc(&id) < 0) return nullptr;
  snd_mixer_selem_get_id(elem, id);
  return SelemId(id);
}

bool isPlaybackElement(snd_mixer_elem_t* elem) {
  return snd_mixer_selem_has_playback_volume(elem) || snd_mixer_selem_has_playback_switch(elem);
}

QString elementName(snd_mixer_elem_t* elem) {
  QString name = text::decodeFileText(QByteArray(snd_mixer_selem_get_name(elem)));
  // Elements that share a name differ by their index ("Headphone", "Headphone 1").
  if (const unsigned index = snd_mixer_selem_get_index(elem); index > 0)
    name += QStringLiteral(" %1").arg(index);
  return name.left(kNameLength);
}
}  // namespace

struct AlsaMixer::State {
  snd_mixer_t* handle = nullptr;
  QString deviceName;
  int devices = 0;
  // The lines by element identity, so that an element that goes away is
  // simply not found again; index 0 is the destination line.
  std::vector<SelemId> lines;
  std::vector<QString> names;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  int pendingChanges = 0;
  bool handlingEvents = false;

  ~State() {
    notifiers.clear();
    if (handle) snd_mixer_close(handle);
  }

  snd_mixer_elem_t* element(int d, int s) const {
    if (!handle || d != 0 || s < -1 || s + 1 >= int(lines.size())) return nullptr;
    return snd_mixer_find_selem(handle, lines[size_t(s + 1)].get());
  }
};

namespace {
// Both callbacks only count: they run inside snd_mixer_handle_events, where
// the mixer must not be changed. The private data is the pending-change count.
int elementChanged(snd_mixer_elem_t* elem, unsigned int) {
  if (auto* pending = static_cast<int*>(snd_mixer_elem_get_callback_private(elem))) ++*pending;
  return 0;
}

int mixerChanged(snd_mixer_t* mixer, unsigned int mask, snd_mixer_elem_t* elem) {
  auto* pending = static_cast<int*>(snd_mixer_get_callback_private(mixer));
  if (pending && elem && (mask & SND_CTL_EVENT_MASK_ADD)) {
    snd_mixer_elem_set_callback(elem, elementChanged);
    snd_mixer_elem_set_callback_private(elem, pending);
    ++*pending;
  }
  return 0;
}

snd_mixer_t* openMixer(const QByteArray& device, int* pending) {
  snd_mixer_t* handle = nullptr;
  if (snd_mixer_open(&handle, 0) < 0) return nullptr;
  snd_mixer_set_callback(handle, mixerChanged);
  snd_mixer_set_callback_private(handle, pending);
  if (snd_mixer_attach(handle, device.constData()) < 0 || snd_mixer_selem_register(handle, nullptr, nullptr) < 0 ||
      snd_mixer_load(handle) < 0) {
    snd_mixer_close(handle);
    return nullptr;
  }
  return handle;
}

int soundCardCount(QStringList* names) {
  int count = 0;
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    ++count;
    if (names) *names << QStringLiteral("hw:%1").arg(card);
  }
  return count;
}
}  // namespace

AlsaMixer::AlsaMixer() : AlsaMixer({QStringLiteral("default")}, true) {}

AlsaMixer::AlsaMixer(QStringList deviceNames) : AlsaMixer(std::move(deviceNames), false) {}

AlsaMixer::AlsaMixer(QStringList deviceNames, bool scanCards) : context_(std::make_unique<QObject>()) {
  // Connecting to a sound server takes tens of milliseconds: it happens
  // beside the building of the windows, and the first query waits for it.
  opener_ = std::thread([this, names = std::move(deviceNames), scanCards] { state_ = openDevice(names, scanCards); });
  retry_ = new QTimer(context_.get());
  retry_->setInterval(kReopenIntervalMs);
  QObject::connect(retry_, &QTimer::timeout, context_.get(), [this] { tryReopen(); });
}

AlsaMixer::~AlsaMixer() {
  if (opener_.joinable()) opener_.join();
  if (reopener_.joinable()) reopener_.join();
  // Drops a hand-back still queued.
  context_.reset();
}

std::unique_ptr<AlsaMixer::State> AlsaMixer::openDevice(QStringList names, bool scanCards) {
  auto state = std::make_unique<State>();
  State& st = *state;
  const int cards = scanCards ? soundCardCount(&names) : 0;
  for (const QString& name : names) {
    st.handle = openMixer(text::encodeFileText(name), &st.pendingChanges);
    if (st.handle) {
      st.deviceName = name;
      break;
    }
  }
  if (st.handle) {
    st.devices = std::max(cards, 1);
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(st.handle); elem; elem = snd_mixer_elem_next(elem)) {
      if (!isPlaybackElement(elem)) continue;
      if (st.lines.empty() && !snd_mixer_selem_has_playback_volume(elem)) continue;
      if (SelemId id = idOf(elem)) {
        st.lines.push_back(std::move(id));
        st.names.push_back(elementName(elem));
      }
    }
    st.pendingChanges = 0;  // the elements' arrival during the load is no change
  }
  // The next open reads ALSA's configuration afresh, failed or not: it is
  // evaluated as it is parsed, and the pulse plugin's files take part only
  // while a sound server runs, so a tree kept from a moment without one
  // would never name the server's mixer again. The open mixer keeps what it
  // needs of it; the parsed files are some 70 kB.
  snd_config_update_free_global();
  memory::releaseFreedMemory();
  return state;
}

AlsaMixer::State& AlsaMixer::state() const {
  if (!opener_.joinable()) return *state_;
  opener_.join();
  watch(*state_);
  return *state_;
}

void AlsaMixer::watch(State& st) const {
  if (!st.handle) return;
  // Notifiers belong to the GUI thread, so they are made here, not by the opener.
  const int count = snd_mixer_poll_descriptors_count(st.handle);
  if (count <= 0) return;
  std::vector<pollfd> fds(static_cast<size_t>(count));
  const int filled = snd_mixer_poll_descriptors(st.handle, fds.data(), unsigned(count));
  for (int i = 0; i < filled; ++i) {
    if (!(fds[size_t(i)].events & POLLIN)) continue;
    auto notifier = std::make_unique<QSocketNotifier>(fds[size_t(i)].fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     // The first query is a const one; the events change this
                     // mixer's state.
                     [self = const_cast<AlsaMixer*>(this)] { self->handleEvents(); });
    st.notifiers.push_back(std::move(notifier));
  }
}

void AlsaMixer::handleEvents() {
  State& st = *state_;
  if (!st.handle || st.handlingEvents) return;
  const int count = snd_mixer_poll_descriptors_count(st.handle);
  if (count <= 0) return;
  std::vector<pollfd> fds(static_cast<size_t>(count));
  const int filled = snd_mixer_poll_descriptors(st.handle, fds.data(), unsigned(count));
  if (filled <= 0) return;
  ::poll(fds.data(), nfds_t(filled), 0);
  unsigned short revents = 0;
  if (snd_mixer_poll_descriptors_revents(st.handle, fds.data(), unsigned(filled), &revents) < 0 ||
      (revents & (POLLERR | POLLHUP | POLLNVAL))) {
    lose();
    return;
  }
  if (!(revents & POLLIN)) return;
  st.handlingEvents = true;
  const int handled = snd_mixer_handle_events(st.handle);
  st.handlingEvents = false;
  // The pulse plugin reports an ended server as an I/O error here.
  if (handled < 0 && handled != -EAGAIN) {
    lose();
    return;
  }
  // Raised after ALSA's event handling has returned, so the handler may read
  // and set the mixer freely.
  int changes = std::exchange(st.pendingChanges, 0);
  while (changes-- > 0) controlChanged();
}

void AlsaMixer::lose() {
  State& st = *state_;
  // The line names stay; without a handle every line reads as having no
  // volume and nothing is set. One of the notifiers is the caller: they go
  // once it has returned.
  for (auto& notifier : st.notifiers) {
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
  }
  st.notifiers.clear();
  snd_mixer_close(st.handle);
  st.handle = nullptr;
  st.pendingChanges = 0;
  retry_->start();
  controlChanged();
}

void AlsaMixer::tryReopen() {
  if (reopening_) return;
  reopening_ = true;
  if (reopener_.joinable()) reopener_.join();
  reopener_ = std::thread([this, name = state_->deviceName] {
    reopened_ = openDevice({name}, false);
    QMetaObject::invokeMethod(context_.get(), [this] { adoptReopened(); }, Qt::QueuedConnection);
  });
}

void AlsaMixer::adoptReopened() {
  reopener_.join();
  reopening_ = false;
  std::unique_ptr<State> fresh = std::move(reopened_);
  if (!fresh || !fresh->handle || fresh->lines.empty()) {
    ++failedReopenings_;
    return;  // the timer tries again
  }
  retry_->stop();
  fresh->devices = state_->devices;
  state_ = std::move(fresh);
  watch(*state_);
  controlChanged();
}

QString AlsaMixer::openDeviceName() const { return state().deviceName; }

bool AlsaMixer::isConnected() const { return state().handle != nullptr; }

int AlsaMixer::failedReopenings() const { return failedReopenings_; }

int AlsaMixer::deviceCount() const { return state().devices; }

int AlsaMixer::destinationCount() const { return state().lines.empty() ? 0 : 1; }

QString AlsaMixer::destinationName(int d) const {
  const State& st = state();
  return d == 0 && !st.names.empty() ? st.names[0] : QString();
}

int AlsaMixer::sourceCount(int d) const {
  const State& st = state();
  return d == 0 && !st.lines.empty() ? int(st.lines.size()) - 1 : 0;
}

QString AlsaMixer::sourceName(int d, int s) const {
  const State& st = state();
  return d == 0 && s >= 0 && s + 1 < int(st.names.size()) ? st.names[size_t(s + 1)] : QString();
}

MixerVolume AlsaMixer::readVolume(int d, int s) const {
  MixerVolume v;
  snd_mixer_elem_t* elem = state().element(d, s);
  if (!elem || !snd_mixer_selem_is_active(elem)) return v;

  if (snd_mixer_selem_has_playback_switch(elem)) {
    int on = 1;
    if (snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on) == 0) {
      v.mute = on == 0;
      v.muteDisabled = false;
    }
  }

  long min = 0, max = 0;
  if (!snd_mixer_selem_has_playback_volume(elem) ||
      snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0 || max <= min)
    return v;
  long left = 0;
  if (snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0) return v;
  long right = left;
  if (!snd_mixer_selem_is_playback_mono(elem) &&
      snd_mixer_selem_has_playback_channel(elem, SND_MIXER_SCHN_FRONT_RIGHT) &&
      snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
    right = left;
  v.left = mixer_levels::levelFromRaw(left, min, max);
  v.right = mixer_levels::levelFromRaw(right, min, max);
  v.volumeDisabled = false;
  return v;
}

void AlsaMixer::setVolume(int d, int s, int left, int right, bool mute) {
  snd_mixer_elem_t* elem = state().element(d, s);
  if (!elem || !snd_mixer_selem_is_active(elem)) return;
  if (right < 0) right = left;

  long min = 0, max = 0;
  if (snd_mixer_selem_has_playback_volume(elem) &&
      snd_mixer_selem_get_playback_volume_range(elem, &min, &max) == 0 && max > min) {
    const long rawLeft = mixer_levels::rawFromLevel(left, min, max);
    const long rawRight = mixer_levels::rawFromLevel(right, min, max);
    if (snd_mixer_selem_is_playback_mono(elem)) {
      snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_MONO, rawLeft);
    } else {
      snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, rawLeft);
      if (snd_mixer_selem_has_playback_channel(elem, SND_MIXER_SCHN_FRONT_RIGHT))
        snd_mixer_selem_set_playback_volume(elem, SND_MIXER_SCHN_FRONT_RIGHT, rawRight);
    }
  }
  // A line without a switch of its own cannot be muted, so it is already unmuted.
  if (snd_mixer_selem_has_playback_switch(elem)) snd_mixer_selem_set_playback_switch_all(elem, mute ? 0 : 1);
}
