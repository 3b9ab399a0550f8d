// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playback controller: which entry plays, the transport commands, the
// position timer and its end rule. It owns the playback state and tells every
// change of it by a signal; the windows show it and send commands.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "playback/play_state.h"
#include "platform/media/media_device.h"

class FilePresence;
class PlaylistCursor;
class Sleeper;

class PlaybackController : public QObject {
  Q_OBJECT

 public:
  PlaybackController(MediaDevice& device, FilePresence& files, Sleeper& sleeper, QObject* parent = nullptr);
  ~PlaybackController() override;

  // Entries are read through the cursor from now on (null: no playlist).
  void setPlaylist(PlaylistCursor* playlist);
  // Runs each open of the device: the device keeps the event loop going while
  // it opens, and what runs from there must not step playback meanwhile.
  using OpenGuard = std::function<void(const std::function<void()>& open)>;
  void setOpenGuard(OpenGuard guard) { openGuard_ = std::move(guard); }
  // The least bar value above the given one that the bar shows apart from it
  // (its handle a pixel on). The timer then waits until the medium can have
  // got there, or to the end margin, instead of ticking every 50 ms for a
  // handle that stands; without it, ticks are 50 ms apart.
  using NextShownValue = std::function<int(int value)>;
  void setNextShownValue(NextShownValue next) { nextShown_ = std::move(next); }

  // What the last take-up took: the command-line file or a playlist entry.
  enum class InPlay { Nothing, Argument, Entry };

  // --- state ---
  ::PlayState PlayState() const { return playState_; }
  int CurrentIndex() const { return currentIndex_; }  // the entry in play or last played
  InPlay inPlay() const { return inPlay_; }
  // The file PlayArgument took up last: the command line's or a handed-over one.
  const QString& argumentInPlay() const { return argumentInPlay_; }
  uint8_t EndMargin() const { return endMargin_; }    // see Timer1Timer
  int StartTicks() const { return startTicks_; }
  // The position and end-of-medium timer: 50 ms, and while a medium plays on
  // as far apart as the bar allows (see setNextShownValue).
  const QTimer* Timer1() const { return &timer_; }
  bool loopMode() const { return loop_; }
  bool singleMode() const { return single_; }
  // The position bar's range and value, on which the end rule works.
  int barMaximum() const { return barMaximum_; }
  int barValue() const { return barValue_; }
  MediaDevice& device() const { return device_; }
  // True while a medium is taken up and open: the condition of the step
  // commands, under which the position may be read and moved.
  bool mediumInPlay() const;

  // --- commands ---
  void PlayCurrentEntry();
  void StopPlayback();
  void PlayNextEntry();
  void play();          // the selected entry, or CurrentIndex
  void pause();         // toggle, while an entry is taken up
  void previous();
  void next();
  void StepBack();
  void StepForward();
  void playEntry(int index);  // a list's double click
  void trayPlayNext();        // tray icons 1 and 4: stop, then next
  void trayPause();
  void Timer1Timer();
  // A media file named on a command line or handed over by another start.
  // Errors of the device come through: the caller tells them or not.
  void PlayArgument(const QString& file);
  // The same where the device opens the file at once (see
  // MediaDevice::openAtOnce); false, with nothing done, where it would wait.
  bool PlayArgumentAtOnce(const QString& file);
  // Before a handed-over file: the medium in play gives way, the title strip
  // names the file.
  void giveWayTo(const QString& file);
  void setLoopMode(bool on);
  void setSingleMode(bool on);
  // Enter, Esc and Space, the transport keys of both windows; false for other keys.
  bool runTransportKey(int key);
  // The title strip loses its text (a new, empty list).
  void clearTitle();

 Q_SIGNALS:
  // Each comes after the change.
  void playStateChanged(::PlayState playState);
  void currentIndexChanged(int index);
  void entryInPlayChanged();  // a medium was taken up: an entry or the command-line file
  void mediaStateChanged(MediaDevice::State state);  // the media device's own
  void positionJumped(qint64 positionMs);  // a step command moved the medium there
  void loopModeChanged(bool on);
  void singleModeChanged(bool on);
  // What the main window shows.
  void barChanged(int value, int maximum);
  void barGreyed();  // for the rest of the run
  void titleChanged(const QString& title);  // text and hint of the title strip
  void titleCleared();                      // the text only; the hint stays
  void trayHintsChanged(const QString& play, const QString& pause, const QString& next);
  void trayPlayHintChanged(const QString& play);
  void stoppingChanged(bool stopping);  // while the medium closes the stop command rests
  void mediumStarted(const QString& path);  // its video window may want placing

 private:
  void openMedium(const QString& path);
  bool takeUpEntry();
  void endOfList();
  bool moveToNextEntry();
  void startArgument(const QString& file);
  void setPlayState(::PlayState state);
  void setCurrentIndex(int index);
  void setInPlay(InPlay what);
  void setBar(int value, int maximum);
  void startTimer1();
  void tickSoon();     // the next tick 50 ms on: the medium may have jumped
  int nextTickMs() const;

  static constexpr int kTickMs = 50;
  // However far off the next visible step, the position is looked at again
  // within this: a medium may end before its length says.
  static constexpr int kLongestTickMs = 1000;

  MediaDevice& device_;
  FilePresence& files_;
  Sleeper& sleeper_;
  PlaylistCursor* playlist_;
  OpenGuard openGuard_;
  NextShownValue nextShown_;
  QTimer timer_;
  ::PlayState playState_ = ::PlayState::Idle;
  int currentIndex_ = 0;
  InPlay inPlay_ = InPlay::Nothing;
  QString argumentInPlay_;
  uint8_t endMargin_ = 0;
  int startTicks_ = 0;
  // Set by the end rule: the second between two entries runs from then, and
  // the next entry, opened within it, starts when it is over.
  std::optional<QElapsedTimer> secondBetweenEntries_;
  void waitOutTheSecondBetweenEntries();
  bool loop_ = false;
  bool single_ = false;
  int barMaximum_ = 1000;
  int barValue_ = 0;
};
