// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/qt_tray_icon.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QSystemTrayIcon>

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

class QtTrayIcon : public TrayIcon {
 public:
  QtTrayIcon(const QIcon& picture, bool pairClicks)
      : icon_(picture), pairClicks_(pairClicks),
        pairing_(steadyMs, [] { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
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
  void setHint(const QString& hint) override { icon_.setToolTip(hint); }
  QString hint() const override { return icon_.toolTip(); }
  void setActive(bool active) override { icon_.setVisible(active); }
  bool isActive() const override { return icon_.isVisible(); }
  void setMenu(QMenu* menu) override { icon_.setContextMenu(menu); }

 private:
  QSystemTrayIcon icon_;
  const bool pairClicks_;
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

QtTrayIconFactory::QtTrayIconFactory() : watch_(std::make_unique<Watch>(*this)) {}

QtTrayIconFactory::~QtTrayIconFactory() = default;

std::unique_ptr<TrayIcon> QtTrayIconFactory::create(const QIcon& picture) {
  // Qt chooses its D-Bus tray once, with its first icon: on X11 when a
  // host is registered, elsewhere always.
  if (usesStatusNotifier_ < 0)
    usesStatusNotifier_ = QGuiApplication::platformName() != QLatin1String("xcb") || statusNotifierHostRegistered();
  return std::make_unique<QtTrayIcon>(picture, usesStatusNotifier_ == 1);
}

bool QtTrayIconFactory::isTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

#include "qt_tray_icon.moc"
