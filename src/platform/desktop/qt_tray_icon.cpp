// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/qt_tray_icon.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <functional>

#include "platform/desktop/click_pairing.h"

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Qt's own test for its D-Bus tray under X11, made the same way (the
// property is read through introspection).
bool statusNotifierHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusInterface watcher(kWatcherService, kWatcherPath, kWatcherService, bus);
  return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

int64_t steadyMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

// The QSystemTrayIcon is made the first time the icon goes into the tray:
// until then the program needs neither the session bus nor the tray.
class QtTrayIcon : public TrayIcon {
 public:
  QtTrayIcon(const QIcon& picture, std::function<bool()> pairsClicks)
      : picture_(picture), pairsClicks_(std::move(pairsClicks)),
        pairing_(steadyMs, [] { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }) {}
  void setHint(const QString& hint) override {
    hint_ = hint;
    if (icon_) icon_->setToolTip(hint);
  }
  QString hint() const override { return hint_; }
  void setActive(bool active) override {
    if (!icon_ && !active) return;
    if (!icon_) make();
    icon_->setVisible(active);
  }
  bool isActive() const override { return icon_ && icon_->isVisible(); }
  void setMenu(QMenu* menu) override {
    menu_ = menu;
    if (icon_) icon_->setContextMenu(menu);
  }

 private:
  void make() {
    pairClicks_ = pairsClicks_();
    icon_ = std::make_unique<QSystemTrayIcon>(picture_);
    icon_->setToolTip(hint_);
    if (menu_) icon_->setContextMenu(menu_);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::Trigger) {
        if (pairClicks_ && pairing_.click() == ClickPairing::Click::Double) {
          if (onDoubleClick) onDoubleClick();
        } else if (onClick) {
          onClick();
        }
      }
      if (why == QSystemTrayIcon::DoubleClick && onDoubleClick) onDoubleClick();
    });
  }

  const QIcon picture_;
  const std::function<bool()> pairsClicks_;
  QString hint_;
  QPointer<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  bool pairClicks_ = false;
  ClickPairing pairing_;
};
}  // namespace

// Tells the factory when a tray may have come or gone: the D-Bus watcher or
// its host, or the XEmbed tray's manager window.
struct QtTrayIconFactory::Watch : QObject {
  Q_OBJECT

 public:
  explicit Watch(QtTrayIconFactory& factory) : factory_(factory) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      auto* service = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
      connect(service, &QDBusServiceWatcher::serviceOwnerChanged, this, &Watch::changed);
      for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(signal), this, SLOT(changed()));
    }
    // A signal of the xcb platform plugin's native interface, a QObject whose
    // class is not public (hence the cast); other platforms have none.
    if (auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
        native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
      connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(changed()));
  }

 public Q_SLOTS:
  void changed() {
    if (factory_.onAvailabilityChanged) factory_.onAvailabilityChanged();
  }

 private:
  QtTrayIconFactory& factory_;
};

QtTrayIconFactory::QtTrayIconFactory() = default;

QtTrayIconFactory::~QtTrayIconFactory() = default;

std::unique_ptr<TrayIcon> QtTrayIconFactory::create(const QIcon& picture) {
  return std::make_unique<QtTrayIcon>(picture, [this] { return firstIconMade(); });
}

bool QtTrayIconFactory::firstIconMade() {
  // A tray that comes or goes matters once an icon is in it.
  if (!watch_) watch_ = std::make_unique<Watch>(*this);
  // Qt chooses its D-Bus tray once, with its first icon: on X11 when a
  // host is registered, elsewhere always.
  if (usesStatusNotifier_ < 0)
    usesStatusNotifier_ = QGuiApplication::platformName() != QLatin1String("xcb") || statusNotifierHostRegistered();
  return usesStatusNotifier_ == 1;
}

bool QtTrayIconFactory::isTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

#include "qt_tray_icon.moc"
