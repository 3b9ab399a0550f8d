// SPDX-License-Identifier: GPL-3.0-or-later
// The playback controller: which entry plays, and the transport commands.
#include "playback/playback_controller.h"

#include <Qt>
#include <algorithm>
#include <climits>

#include "platform/errors.h"
#include "platform/files/file_presence.h"
#include "platform/sleeper.h"
#include "playback/end_margin.h"
#include "playback/playback_log.h"
#include "playback/playlist_cursor.h"

namespace {
NoPlaylist noPlaylist;

int barMaximumOf(int64_t length) { return int(std::clamp<int64_t>(length, 0, INT_MAX)); }
}  // namespace

PlaybackController::PlaybackController(MediaDevice& device, FilePresence& files, Sleeper& sleeper, QObject* parent)
    : QObject(parent), device_(device), files_(files), sleeper_(sleeper), playlist_(&noPlaylist) {
  timer_.setObjectName(QStringLiteral("Timer1"));
  timer_.setInterval(kTickMs);
  // A tick is due when the medium gets to the next value the bar shows.
  timer_.setTimerType(Qt::PreciseTimer);
  device_.setStateListener([this](MediaDevice::State state) {
    tickSoon();
    // An open the device could not finish after it returned ends as a failed
    // open does: nothing runs on and the list stays where it is.
    if (state == MediaDevice::State::Failed) {
      timer_.stop();
      setBar(0, barMaximum_);
    }
    Q_EMIT mediaStateChanged(state);
  });
}

PlaybackController::~PlaybackController() {
  timer_.stop();
  // The medium goes with the controller, and its state is told no more.
  device_.setStateListener(nullptr);
  device_.close();
}

void PlaybackController::setPlaylist(PlaylistCursor* playlist) { playlist_ = playlist ? playlist : &noPlaylist; }

bool PlaybackController::mediumInPlay() const {
  return playState_ == ::PlayState::EntryTakenUp && playlist_->entryCount() > 0 && device_.isOpen();
}

void PlaybackController::openMedium(const QString& path) {
  if (openGuard_) openGuard_([&] { device_.open(path); });
  else device_.open(path);
}

// The steps of taking up the entry at CurrentIndex. False when its file is
// missing: the caller goes on to the next entry.
bool PlaybackController::takeUpEntry() {
  const QString path = playlist_->entryPath(currentIndex_);
  endMargin_ = end_margin::forPath(path);
  setPlayState(::PlayState::EntryTakenUp);
  const int count = playlist_->entryCount();
  const QString counter = playlist_->counterFromCaret();  // the tray icon shows it too
  const QString description = playlist_->entryDescription(currentIndex_);
  Q_EMIT titleChanged(description);
  setInPlay(InPlay::Entry);
  if (!files_.isPresent(path)) return false;

  device_.setAutoRewind(false);
  // Opening and starting fail silently; what was done stays done.
  try {
    openMedium(path);
    waitOutTheSecondBetweenEntries();
    setBar(0, barMaximumOf(device_.length()));
    startTimer1();
    startTicks_ = 0;
    QString nextHint;
    if (currentIndex_ + 1 < count)
      nextHint = QStringLiteral("Next - ") + playlist_->entryDescription(currentIndex_ + 1);
    else if (loop_)
      nextHint = playlist_->entryDescription(0);
    else
      nextHint = QStringLiteral("The end of list");
    Q_EMIT trayHintsChanged(description, counter, nextHint);
    device_.play();
    Q_EMIT mediumStarted(path);
  } catch (const QuorinError& e) {
    secondBetweenEntries_.reset();
    qCInfo(lcPlayback) << "taking up" << path << "stopped:" << e.text();
  }
  return true;
}

void PlaybackController::waitOutTheSecondBetweenEntries() {
  if (!secondBetweenEntries_) return;
  const QElapsedTimer since = *secondBetweenEntries_;
  secondBetweenEntries_.reset();
  sleeper_.sleepRestOf(since, 1000);
}

// Nothing more to play: the timer stops and the title strip and bar are cleared.
void PlaybackController::endOfList() {
  timer_.stop();
  Q_EMIT titleCleared();
  setBar(0, barMaximum_);
}

// PlayNextEntry up to the entry it takes up. True when CurrentIndex now names
// the entry to take up.
bool PlaybackController::moveToNextEntry() {
  StopPlayback();
  const int count = playlist_->entryCount();
  if (count == 0) return false;
  const std::vector<int> selected = playlist_->selectedEntries();
  if (!selected.empty()) setCurrentIndex(selected.back());
  if (currentIndex_ < count - 1) {
    playlist_->selectOnlyEntry(currentIndex_ + 1);
    setCurrentIndex(currentIndex_ + 1);
    return true;
  }
  if (currentIndex_ == count - 1) {
    if (!loop_) {
      endOfList();
      return false;
    }
    playlist_->selectOnlyEntry(0);
    setCurrentIndex(0);
    return true;
  }
  return false;  // beyond the last entry
}

void PlaybackController::PlayCurrentEntry() {
  // Missing files are skipped in a loop, not by nested calls, so that a long
  // run of them cannot exhaust the stack. After the first skip the entries
  // follow one by one; in loop mode, coming back to the first of them means a
  // whole round held nothing to play, and the search ends there.
  int roundStart = -1;
  while (!takeUpEntry()) {
    if (!moveToNextEntry()) return;
    if (roundStart < 0) {
      roundStart = currentIndex_;
    } else if (currentIndex_ == roundStart) {
      endOfList();
      return;
    }
  }
}

void PlaybackController::StopPlayback() {
  Q_EMIT titleCleared();  // the hint stays
  if (playlist_->entryCount() == 0) return;
  if (playState_ == ::PlayState::EntryTakenUp) {
    Q_EMIT stoppingChanged(true);
    struct Reenable {
      PlaybackController* controller;
      ~Reenable() { Q_EMIT controller->stoppingChanged(false); }
    } reenable{this};
    device_.close();
    setBar(0, barMaximum_);
    timer_.stop();
    Q_EMIT barGreyed();
  }
  setPlayState(::PlayState::Idle);
}

void PlaybackController::PlayNextEntry() {
  if (moveToNextEntry()) PlayCurrentEntry();
}

void PlaybackController::play() {
  StopPlayback();
  if (playlist_->entryCount() == 0) return;
  const std::vector<int> selected = playlist_->selectedEntries();
  if (!selected.empty()) setCurrentIndex(selected.front());
  PlayCurrentEntry();
}

void PlaybackController::pause() {
  if (playState_ == ::PlayState::EntryTakenUp) device_.pauseToggle();
}

void PlaybackController::previous() {
  StopPlayback();
  // No wrap to the last entry, in loop mode neither.
  if (currentIndex_ == 0) return;
  playlist_->moveSelectedStep(currentIndex_, currentIndex_ - 1);
  setCurrentIndex(currentIndex_ - 1);
  PlayCurrentEntry();
}

void PlaybackController::next() {
  StopPlayback();
  PlayNextEntry();
}

void PlaybackController::playEntry(int index) {
  StopPlayback();
  setCurrentIndex(index);
  PlayCurrentEntry();
}

void PlaybackController::trayPlayNext() {
  StopPlayback();
  if (playlist_->entryCount() > 0) PlayNextEntry();
}

void PlaybackController::trayPause() {
  if (playlist_->entryCount() > 0 && playState_ == ::PlayState::EntryTakenUp) device_.pauseToggle();
}

void PlaybackController::PlayArgument(const QString& file) {
  // A failure ends the sequence; the steps done so far stay done. EndMargin
  // is not set, so this medium plays to its end without the end rule.
  device_.setAutoRewind(false);
  openMedium(file);
  startArgument(file);
}

bool PlaybackController::PlayArgumentAtOnce(const QString& file) {
  device_.setAutoRewind(false);
  if (!device_.openAtOnce(file)) return false;
  startArgument(file);
  return true;
}

void PlaybackController::startArgument(const QString& file) {
  setBar(0, barMaximumOf(device_.length()));
  startTimer1();
  startTicks_ = 0;
  Q_EMIT trayPlayHintChanged(file);
  setPlayState(::PlayState::EntryTakenUp);
  argumentInPlay_ = file;
  setInPlay(InPlay::Argument);
  device_.play();
}

void PlaybackController::giveWayTo(const QString& file) {
  timer_.stop();
  setPlayState(::PlayState::Idle);
  endMargin_ = 0;
  Q_EMIT titleChanged(file);
}

bool PlaybackController::runTransportKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: play(); return true;
    case Qt::Key_Escape: StopPlayback(); return true;
    case Qt::Key_Space: pause(); return true;
    default: return false;
  }
}

void PlaybackController::clearTitle() { Q_EMIT titleCleared(); }
