// SPDX-License-Identifier: GPL-3.0-or-later
// Position tracking, the end of a medium, and the two step commands.
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/media/media_device.h"
#include "platform/sleeper.h"
#include "playback/playback_controller.h"
#include "playback/playlist_cursor.h"

namespace {
int toBar(int64_t position) { return int(std::clamp<int64_t>(position, INT_MIN, INT_MAX)); }

// A tenth of the length, cut towards zero.
int64_t tenthOf(int64_t length) { return int64_t(std::trunc(0.1 * double(length))); }
}  // namespace

void PlaybackController::Timer1Timer() {
  if (playState_ == ::PlayState::EntryTakenUp) {
    try {
      setBar(toBar(device_.position()), barMaximum_);  // clamped to the bar's range
      ++startTicks_;
      // A medium still at 0 at the second tick gets play once more, and again
      // every second tick until it moves.
      if (startTicks_ == 2 && device_.position() == 0) {
        startTicks_ = 0;
        device_.play();
      }
    } catch (...) {
      // One report, not one per tick: the error box would otherwise stack up
      // under the running timer.
      timer_.stop();
      throw;
    }
  }
  // The end rule works on the bar's values and asks the device nothing.
  if (barMaximum_ - barValue_ < int(endMargin_)) {
    timer_.stop();
    if (single_) {
      // The wait lets the audio output play out the medium's last moments.
      sleeper_.sleepMs(1000);
      StopPlayback();
      return;
    }
    // The second of silence runs from the medium's last sound to the next
    // one's first: the medium plays out what is left of it within the margin,
    // then the next entry opens within the second and starts at its end.
    const int rest = barMaximum_ - barValue_;
    if (rest > 0) sleeper_.sleepMs(rest);
    secondBetweenEntries_.emplace();
    secondBetweenEntries_->start();
    PlayNextEntry();
    // Nothing was taken up (the end of the list): the second passes all the same.
    waitOutTheSecondBetweenEntries();
    return;
  }
  const int next = nextTickMs();
  if (timer_.isActive() && next != timer_.interval()) timer_.setInterval(next);
}

void PlaybackController::startTimer1() { timer_.start(kTickMs); }

void PlaybackController::tickSoon() {
  if (timer_.isActive() && timer_.interval() != kTickMs) timer_.start(kTickMs);
}

// The bar's handle cannot move before the medium has played to the next
// value it shows, nor the end rule fire before the medium is within the
// margin: a tick before either would change nothing the user sees.
int PlaybackController::nextTickMs() const {
  // A medium that has not left 0 by the second tick is given play again.
  if (!nextShown_ || playState_ != ::PlayState::EntryTakenUp || startTicks_ < 2) return kTickMs;
  int64_t until = int64_t(nextShown_(barValue_)) - barValue_;
  if (endMargin_ > 0) until = std::min<int64_t>(until, int64_t(barMaximum_) - endMargin_ + 1 - barValue_);
  return int(std::clamp<int64_t>(until, kTickMs, kLongestTickMs));
}

void PlaybackController::StepBack() {
  if (playlist_->entryCount() == 0 || playState_ != ::PlayState::EntryTakenUp) return;
  const int64_t p = device_.position();
  const int64_t length = device_.length();
  if (double(p) >= 0.101 * double(length))
    device_.seek(device_.position() - tenthOf(length));
  else
    device_.seek(0);
  device_.play();
  Q_EMIT positionJumped(device_.position());
}

void PlaybackController::StepForward() {
  if (playlist_->entryCount() == 0 || playState_ != ::PlayState::EntryTakenUp) return;
  const int64_t p = device_.position();
  const int64_t length = device_.length();
  if (double(p) > 0.899 * double(length))
    device_.seek(length);
  else
    device_.seek(device_.position() + tenthOf(length));
  device_.play();
  Q_EMIT positionJumped(device_.position());
}
