// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakes.h"

#include "platform/errors.h"

// Stands in for the media device, the mixer and the tray, with the test moving time and raising
// events. The media device is a state machine over mode: a successful call is logged in calls,
// changes the mode and only then announces the state, so a listener already sees the new values.
// Time passes only through advance. The mixer keeps its levels in lines, where source s sits at
// index s + 1, and its own change notices wait in queuedChanges until deliverChanges hands them
// out.
void FakeMediaDevice::open(const QString& fileName) {
  close();
  calls.push_back(QStringLiteral("open ") + fileName);
  if (whileOpening) whileOpening();
  auto it = lengths.find(fileName);
  // A name in failing fails even when it has a length. The throw comes before any field of the new
  // medium is set.
  if (failing.contains(fileName) || (it == lengths.end() && defaultLength < 0))
    throw QuorinError(QStringLiteral("Cannot open the medium"));
  openFile = fileName;
  currentLength = it != lengths.end() ? it->second : defaultLength;
  currentPosition = 0;
  mode = Mode::Stopped;
  announce(State::Stopped);
}

bool FakeMediaDevice::openAtOnce(const QString& fileName) {
  if (!opensAtOnce) return false;
  try {
    open(fileName);
  } catch (const QuorinError&) {
    return false;  // left to the open that waits
  }
  return true;
}

int64_t FakeMediaDevice::length() const {
  if (mode == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
  return currentLength;
}

int64_t FakeMediaDevice::position() const {
  if (mode == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
  return currentPosition;
}

void FakeMediaDevice::seek(int64_t p) {
  if (mode == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
  calls.push_back(QStringLiteral("seek %1").arg(p));
  // With a length of 2000, a seek to 2500 lands on 2000 and one to -5 on 0, while calls keeps the
  // number asked for.
  currentPosition = std::clamp<int64_t>(p, 0, currentLength);
  mode = Mode::Paused;
  announce(State::Paused);
}

void FakeMediaDevice::play() {
  if (mode == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
  calls.push_back(QStringLiteral("play"));
  ++playCount;
  if (currentPosition >= currentLength && !autoRewind) {
    mode = Mode::Stopped;
    announce(State::Ended);
    return;
  }
  mode = Mode::Playing;
  announce(State::Playing);
}

void FakeMediaDevice::pauseToggle() {
  if (mode == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
  calls.push_back(QStringLiteral("pause"));
  if (mode == Mode::Playing) {
    mode = Mode::Paused;
    announce(State::Paused);
  } else if (mode == Mode::Paused) {
    mode = Mode::Playing;
    announce(State::Playing);
  }
}

void FakeMediaDevice::close() {
  // Closing twice logs and announces nothing, so the first open of a fresh device leaves no
  // "close" in calls.
  if (mode == Mode::Closed) return;
  calls.push_back(QStringLiteral("close"));
  mode = Mode::Closed;
  openFile.clear();
  announce(State::Stopped);
}

void FakeMediaDevice::failAfterOpen() {
  calls.push_back(QStringLiteral("failed"));
  mode = Mode::Closed;
  openFile.clear();
  announce(State::Failed);
}

void FakeMediaDevice::advance(int64_t ms) {
  if (mode != Mode::Playing) return;
  // From 1900 of 2000, advance(300) stops at 2000 and tells Ended once; the mode is then Stopped,
  // so further calls do nothing.
  currentPosition = std::min(currentLength, currentPosition + ms);
  if (currentPosition == currentLength) {
    mode = Mode::Stopped;
    announce(State::Ended);
  }
}

QString FakeMixer::sourceName(int, int s) const {
  return s + 1 < int(lines.size()) ? lines[static_cast<size_t>(s + 1)].name : QString();
}

MixerVolume FakeMixer::readVolume(int, int s) const {
  MixerVolume v;
  if (s + 1 >= int(lines.size()) || !lines[static_cast<size_t>(s + 1)].hasVolume) return v;
  const Line& line = lines[static_cast<size_t>(s + 1)];
  v.left = line.left;
  v.right = line.right;
  v.mute = line.mute;
  v.volumeDisabled = false;
  v.muteDisabled = false;
  return v;
}

void FakeMixer::setVolume(int, int s, int left, int right, bool mute) {
  // Logged before the range check and before rounding, so a test sees the values as they were
  // asked for.
  writes.push_back(QStringLiteral("%1 %2 %3 %4").arg(s).arg(left).arg(right).arg(mute ? 1 : 0));
  if (s + 1 >= int(lines.size())) return;
  Line& line = lines[static_cast<size_t>(s + 1)];
  // With levelStep 10, a left of 57 is kept as 50. A negative right means "same as left" and takes
  // the rounded value.
  line.left = left - left % levelStep;
  line.right = right < 0 ? line.left : right - right % levelStep;
  line.mute = mute;
  if (echoesWrites) ++queuedChanges;
}

int FakeMixer::deliverChanges(int limit) {
  int delivered = 0;
  while (queuedChanges > 0 && delivered < limit) {
    // Counted down before the notice goes out, since a listener may call setVolume and queue
    // another, which this same loop delivers. The limit ends the loop when every notice causes a
    // new write.
    --queuedChanges;
    ++delivered;
    controlChanged();
  }
  return delivered;
}

void FakeMixer::changeFromOutside(int s, int left) {
  if (s + 1 < int(lines.size())) {
    lines[static_cast<size_t>(s + 1)].left = left;
    lines[static_cast<size_t>(s + 1)].right = left;
  }
  controlChanged();
}

std::unique_ptr<TrayIcon> FakeTrayIconFactory::create(const QIcon&) {
  auto icon = std::make_unique<FakeTrayIcon>();
  // The caller owns the icon; icons holds a plain pointer, to be used only while the caller keeps
  // the icon.
  icons.push_back(icon.get());
  return icon;
}
