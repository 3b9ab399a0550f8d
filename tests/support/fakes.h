// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fakes of the platform pieces for logic tests.

#include <QSet>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/mixer/audio_mixer.h"
#include "platform/files/file_presence.h"
#include "platform/instance/instance_channel.h"
#include "platform/media/media_device.h"
#include "platform/sleeper.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/url_opener.h"

// A media device whose clock the test moves.
class FakeMediaDevice : public MediaDevice {
 public:
  enum class Mode { Closed, Stopped, Playing, Paused };

  void open(const QString& fileName) override;
  bool isOpen() const override { return mode != Mode::Closed; }
  int64_t length() const override;
  int64_t position() const override;
  void seek(int64_t p) override;
  void play() override;
  void pauseToggle() override;
  void close() override;
  void setAutoRewind(bool on) override { autoRewind = on; }
  void prepare() override { ++prepared; }
  bool openAtOnce(const QString& fileName) override;

  // Test controls.
  std::map<QString, int64_t> lengths;  // file -> length; files not listed fail to open
  QSet<QString> failing;               // files whose open fails
  int64_t defaultLength = -1;          // length for unlisted files; -1: they fail
  void advance(int64_t ms);            // a playing medium moves on, stopping at its end
  void failAfterOpen();                // the open medium could not be finished: closed, Failed told

  Mode mode = Mode::Closed;
  QString openFile;
  int64_t currentLength = 0;
  int64_t currentPosition = 0;
  bool autoRewind = true;
  std::vector<QString> calls;  // "open x", "play", "seek 10", "pause", "close"
  // Runs inside open, as a device's own event loop would while it opens.
  std::function<void()> whileOpening;
  int playCount = 0;
  int prepared = 0;
  bool opensAtOnce = false;  // openAtOnce opens (a sound device) or declines (libmpv's)
};

class FakeMixer : public AudioMixer {
 public:
  struct Line {
    QString name;
    int left = 0;
    int right = 0;
    bool mute = false;
    bool hasVolume = true;
  };
  int devices = 1;
  std::vector<Line> lines;  // lines[0] is the destination, the rest its sources
  std::vector<QString> writes;  // "s left right mute" for every setVolume

  int deviceCount() const override { return devices; }
  int destinationCount() const override { return lines.empty() ? 0 : 1; }
  QString destinationName(int) const override { return lines.empty() ? QString() : lines[0].name; }
  int sourceCount(int) const override { return lines.empty() ? 0 : int(lines.size()) - 1; }
  QString sourceName(int, int s) const override;
  MixerVolume readVolume(int d, int s) const override;
  void setVolume(int d, int s, int left, int right, bool mute) override;
  // Another program changed the mixer.
  void changeFromOutside(int s, int left);
  void raiseChange() { controlChanged(); }
  // A mixer that reports its own changes, as a sound card does: each
  // setVolume queues one change notice, and deliverChanges() hands out the
  // queued notices (and those they cause), at most `limit`; it returns how
  // many it delivered.
  bool echoesWrites = false;
  int levelStep = 1;  // the mixer keeps levels rounded down to a multiple of this
  int queuedChanges = 0;
  int deliverChanges(int limit = 1000);
};

class FakeFilePresence : public FilePresence {
 public:
  QSet<QString> present;
  bool allPresent = false;
  bool isPresent(const QString& path) const override { return allPresent || present.contains(path); }
};

class RecordingSleeper : public Sleeper {
 public:
  std::vector<int> sleeps;
  std::function<void(int)> onSleep;  // lets a test act during a wait
  void sleepMs(int ms) override {
    sleeps.push_back(ms);
    if (onSleep) onSleep(ms);
  }
  // Recorded as the whole wait: the time already gone depends on the machine.
  void sleepRestOf(const QElapsedTimer&, int ms) override { sleepMs(ms); }
};

class FakeTrayIcon : public TrayIcon {
 public:
  void setHint(const QString& h) override { hintText = h; }
  QString hint() const override { return hintText; }
  void setActive(bool a) override { active = a; }
  bool isActive() const override { return active; }
  void setMenu(QMenu* m) override { menu = m; }
  QString hintText;
  bool active = false;
  QMenu* menu = nullptr;
  void click() { if (onClick) onClick(); }
  void doubleClick() {
    // The first press of a double click is also a click.
    if (onClick) onClick();
    if (onDoubleClick) onDoubleClick();
  }
};

class FakeTrayIconFactory : public TrayIconFactory {
 public:
  std::unique_ptr<TrayIcon> create(const QIcon&) override;
  bool isTrayAvailable() const override { return available; }
  // The panel ends or comes back.
  void changeAvailability(bool now) {
    available = now;
    if (onAvailabilityChanged) onAvailabilityChanged();
  }
  bool available = true;
  std::vector<FakeTrayIcon*> icons;  // in creation order
};

class RecordingUrlOpener : public UrlOpener {
 public:
  QStringList opened;
  void open(const QString& link) override { opened << link; }
};
