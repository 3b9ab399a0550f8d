#include "app/mpris_service.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <cmath>

#include "app/main_window.h"
#include "app/mpris_adaptors.h"
#include "app/quorin_app.h"
#include "platform/error_guard.h"
#include "platform/media_device.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

namespace {

// A move of the position bar between two ticks beyond this (or backwards) is a
// jump: a tick is 50 ms of playing.
constexpr int kJumpMs = 500;

}  // namespace

MprisService::MprisService(QuorinApp& app, QDBusConnection bus) : app_(app), bus_(std::move(bus)) {
  new MprisRootAdaptor(this);
  player_ = new MprisPlayerAdaptor(this);
  compareTimer_.setSingleShot(true);
  compareTimer_.setInterval(0);
  connect(&compareTimer_, &QTimer::timeout, this, [this] { compareNow(); });

  published_ = state();
  lastTickBar_ = app_.Form1->TrackBar1->value();
  observeWindows();

  registered_ = bus_.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
  registered_ = registered_ && bus_.registerService(serviceName());
  if (!registered_) bus_.unregisterObject(objectPath());
}

MprisService::~MprisService() {
  if (registered_) {
    bus_.unregisterService(serviceName());
    bus_.unregisterObject(objectPath());
  }
}

MprisState MprisService::state() const { return mpris::readState(app_, paused_); }

qlonglong MprisService::positionUs() const {
  const TForm1& f1 = *app_.Form1;
  if (f1.PlayState != PlayState::EntryTakenUp || !f1.MediaPlayer1.isOpen()) return 0;
  // A property read never reaches the error box.
  try {
    return qlonglong(f1.MediaPlayer1.position()) * 1000;
  } catch (...) {
    return 0;
  }
}

void MprisService::request(Command command) {
  app_.outside.post(this, [this, command] { run(command); });
}

void MprisService::run(Command command) {
  TForm1& f1 = *app_.Form1;
  const MprisState now = state();
  app_.services.errors.run([&] {
    switch (command) {
      case Command::Play:
        if (now.status == MprisStatus::Paused) f1.SpeedButton9Click();
        else if (now.status == MprisStatus::Stopped) f1.SpeedButton8Click();
        setPaused(false);
        break;
      case Command::Pause:
        if (now.status != MprisStatus::Playing) break;
        f1.SpeedButton9Click();
        setPaused(true);
        break;
      case Command::PlayPause:
        if (now.status == MprisStatus::Stopped) f1.SpeedButton8Click();
        else f1.SpeedButton9Click();
        setPaused(now.status == MprisStatus::Playing);
        break;
      case Command::Stop: f1.SpeedButton10Click(); break;
      case Command::Next:
        if (!now.canGoNext) break;
        f1.SpeedButton5Click();
        setPaused(false);
        break;
      case Command::Previous:
        if (!now.canGoPrevious) break;
        f1.SpeedButton4Click();
        setPaused(false);
        break;
      case Command::Raise: f1.BringForward(); break;  // as another start does
      case Command::Quit:
        // As the close box: the close question where the list is changed.
        f1.close();
        break;
    }
  });
  compareNow();
}

void MprisService::requestSeek(qlonglong offsetUs) {
  app_.outside.post(
      this,
      [this, offsetUs] {
        if (!mpris::mediumInPlay(app_)) return;
        MediaDevice& device = app_.Form1->MediaPlayer1;
        bool pastEnd = false;
        int64_t target = 0;
        const bool read = app_.services.errors.run([&] {
          const int64_t length = device.length();
          target = std::max<int64_t>(0, device.position() + offsetUs / 1000);
          pastEnd = target > length;
        });
        if (!read) return;
        if (pastEnd) {
          run(Command::Next);  // beyond the end acts as next
          return;
        }
        seekTo(target);
      });
}

void MprisService::requestSetPosition(const QString& trackId, qlonglong positionUs) {
  app_.outside.post(
      this,
      [this, trackId, positionUs] {
        if (!mpris::mediumInPlay(app_) || positionUs < 0) return;
        // A position meant for another track, or beyond this one, is ignored.
        if (trackId != mpris::trackId(state().track)) return;
        int64_t length = -1;
        if (!app_.services.errors.run([&] { length = app_.Form1->MediaPlayer1.length(); })) return;
        if (positionUs / 1000 > length) return;
        seekTo(positionUs / 1000);
      });
}

void MprisService::seekTo(int64_t targetMs) {
  MediaDevice& device = app_.Form1->MediaPlayer1;
  const bool wasPaused = state().status == MprisStatus::Paused;
  qlonglong reached = -1;
  app_.services.errors.run([&] {
    device.seek(targetMs);
    // The device is paused after a seek; only a paused medium stays so.
    if (!wasPaused) device.play();
    reached = qlonglong(device.position()) * 1000;
  });
  if (reached < 0) return;
  setPaused(wasPaused);
  // The next tick's move of the bar is this seek, not another jump.
  lastTickBar_ = int(std::min<int64_t>(targetMs, app_.Form1->TrackBar1->maximum()));
  barReset_ = false;
  emit player_->Seeked(reached);
  compareNow();
}

void MprisService::requestVolume(double volume) {
  if (std::isnan(volume)) return;
  app_.outside.post(
      this,
      [this, volume] {
        QSlider* bar = app_.Form1->TrackBar2;
        // A disabled bar cannot be moved by the user either: no usable mixer line.
        if (!bar->isEnabled()) return;
        // Moving the bar runs its change handling, which sets the mixer.
        app_.services.errors.run([&] { bar->setValue(mpris::barOfVolume(volume)); });
        compareNow();
      });
}

void MprisService::observeWindows() {
  TForm1& f1 = *app_.Form1;
  TForm2& f2 = *app_.Form2;
  // These run after the windows' own handlers, which were connected first.
  connect(f1.Timer1, &QTimer::timeout, this, [this] { onTick(); });
  connect(f1.TrackBar1, &QSlider::valueChanged, this, [this](int value) {
    if (value == 0) barReset_ = true;
    scheduleCompare();
  });
  connect(f1.TrackBar1, &QSlider::rangeChanged, this, [this] { scheduleCompare(); });
  connect(f1.TrackBar2, &QSlider::valueChanged, this, [this] { scheduleCompare(); });
  for (QToolButton* b : {f1.SpeedButton8, f1.SpeedButton4, f1.SpeedButton5, f1.SpeedButton6, f1.SpeedButton7})
    connect(b, &QToolButton::clicked, this, [this] { noteRestart(); });
  connect(f1.SpeedButton9, &QToolButton::clicked, this, [this] { noteToggle(false); });
  for (QToolButton* b : {f1.SpeedButton1, f1.SpeedButton12})
    connect(b, &QToolButton::toggled, this, [this] { scheduleCompare(); });
  connect(f1.SpeedButton10, &QToolButton::clicked, this, [this] { scheduleCompare(); });

  for (ListBox* list : {f2.ListBox1, f2.ListBox2}) {
    QAbstractItemModel* model = &list->listModel();
    connect(model, &QAbstractItemModel::modelReset, this, [this] { scheduleCompare(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { scheduleCompare(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleCompare(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { scheduleCompare(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { scheduleCompare(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { scheduleCompare(); });
    connect(list, &ListBox::doubleClickedItem, this, [this] { noteRestart(); });
    list->installEventFilter(this);
  }
  connect(f2.ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { scheduleCompare(); });
  f1.TrackBar2->installEventFilter(this);
  f1.Label1->installEventFilter(this);

  // The tray icons' clicks run commands; follow them without changing them.
  auto follow = [](TrayIcon& icon, std::function<void()> after) {
    icon.onClick = [before = icon.onClick, after = std::move(after)] {
      if (before) before();
      after();
    };
  };
  follow(*f1.RxTrayIcon1, [this] { noteRestart(); });
  follow(*f1.RxTrayIcon4, [this] { noteRestart(); });
  follow(*f1.RxTrayIcon2, [this] { noteToggle(true); });
  follow(*f1.RxTrayIcon3, [this] { scheduleCompare(); });
}

bool MprisService::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTipChange) {
    scheduleCompare();
  } else if (event->type() == QEvent::KeyPress) {
    // The key handlers run after this filter: look at the result from the event loop.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool volumeBar = watched == app_.Form1->TrackBar2;
    if (key == Qt::Key_Space) {
      QMetaObject::invokeMethod(this, [this] { noteToggle(false); }, Qt::QueuedConnection);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter ||
               (volumeBar && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Left ||
                              key == Qt::Key_Right))) {
      QMetaObject::invokeMethod(this, [this] { noteRestart(); }, Qt::QueuedConnection);
    } else {
      scheduleCompare();
    }
  }
  return QObject::eventFilter(watched, event);
}

void MprisService::noteToggle(bool needsEntries) {
  const TForm1& f1 = *app_.Form1;
  const bool acted = f1.PlayState == PlayState::EntryTakenUp && f1.MediaPlayer1.isOpen() &&
                     (!needsEntries || app_.Form2->entryCount() > 0);
  if (acted) setPaused(!paused_);
  compareNow();
}

void MprisService::noteRestart() {
  // With an empty list these commands start nothing.
  if (app_.Form2->entryCount() > 0) setPaused(false);
  compareNow();
}

void MprisService::onTick() {
  const QSlider* bar = app_.Form1->TrackBar1;
  const int value = bar->value();
  const int delta = value - lastTickBar_;
  const MprisTrack trackBefore = published_.track;
  // A bar that moves on two ticks in a row means the medium plays, whoever
  // resumed it; one move may be playing that went on just before a pause.
  movingTicks_ = delta != 0 && !barReset_ ? movingTicks_ + 1 : 0;
  if (movingTicks_ >= 2) paused_ = false;
  const bool jumped = !barReset_ && (delta < 0 || delta > kJumpMs);
  barReset_ = false;
  lastTickBar_ = value;
  compareNow();
  if (jumped && published_.track == trackBefore && published_.status != MprisStatus::Stopped)
    emit player_->Seeked(positionUs());
}

void MprisService::setPaused(bool paused) {
  paused_ = paused;
  // Moves the bar shows from now on are of the new state.
  movingTicks_ = 0;
}

void MprisService::scheduleCompare() {
  if (!compareTimer_.isActive()) compareTimer_.start();
}

void MprisService::compareNow() {
  compareTimer_.stop();
  const TForm1& f1 = *app_.Form1;
  // Nothing taken up or open: the next medium starts unpaused.
  if (f1.PlayState != PlayState::EntryTakenUp || !f1.MediaPlayer1.isOpen()) setPaused(false);
  const MprisState now = state();
  const QVariantMap changed = mpris::changedProperties(published_, now);
  published_ = now;
  if (changed.isEmpty() || !registered_) return;
  QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  bus_.send(signal);
}

std::unique_ptr<MprisService> startMprisService(QuorinApp& app) {
  // Without a bus address libdbus would try to launch a bus of its own; a
  // program started outside a desktop session simply goes without the service.
  const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
      (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(runtimeBus)))
    return nullptr;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  auto service = std::make_unique<MprisService>(app, bus);
  if (!service->isRegistered()) return nullptr;
  return service;
}
