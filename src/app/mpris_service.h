#pragma once
// The player's MPRIS service on the session bus, through which media keys and
// desktop widgets drive it. Commands map onto the main window's own handlers.
//
// The media device does not report whether it is paused, and nothing in the
// windows signals a change of PlayState, so the service keeps a snapshot of
// what it publishes and compares it after every D-Bus call and after every
// signal that may come with a change: the position and volume bars, the
// playlist's model and selection, the transport buttons, the keys and tray
// icons that run commands, and each tick of Timer1 (which runs only while a
// medium is taken up). Pause toggles are known from those same places.

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <memory>

#include "app/mpris_state.h"

class QuorinApp;
class MprisPlayerAdaptor;

class MprisService : public QObject {
  Q_OBJECT

 public:
  static QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.quorin"); }
  static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

  MprisService(QuorinApp& app, QDBusConnection bus);
  ~MprisService() override;

  // False when the name could not be taken on the bus.
  bool isRegistered() const { return registered_; }

  enum class Command { Play, Pause, PlayPause, Stop, Next, Previous, Raise, Quit };
  // D-Bus calls answer at once; the command runs from the event loop, so that
  // a question or an error box it shows never holds up the caller's reply
  // (and not while a held move runs: app.outside).
  void request(Command command);
  void requestSeek(qlonglong offsetUs);
  void requestSetPosition(const QString& trackId, qlonglong positionUs);
  void requestVolume(double volume);

  MprisState state() const;
  qlonglong positionUs() const;

 private:
  void run(Command command);
  void seekTo(int64_t targetMs);
  void observeWindows();
  void setPaused(bool paused);
  void scheduleCompare();
  void compareNow();
  void onTick();
  // A pause toggle ran outside the service; it acted when a medium was up.
  void noteToggle(bool needsEntries);
  // A command ran that starts a medium or ends a step with play.
  void noteRestart();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QuorinApp& app_;
  QDBusConnection bus_;
  MprisPlayerAdaptor* player_ = nullptr;
  bool registered_ = false;
  bool paused_ = false;
  MprisState published_;
  QTimer compareTimer_;
  int lastTickBar_ = 0;
  int movingTicks_ = 0;
  bool barReset_ = false;  // the bar went back to 0 since the last tick: a start, not a jump
};

// The service on the session bus, or null when there is no session bus.
std::unique_ptr<MprisService> startMprisService(QuorinApp& app);
