// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/status_notifier_watcher.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMetaObject>
#include <QMutexLocker>
#include <algorithm>

namespace {
// Serves a tray watcher on a private bus from its own thread and lets the test read and click the
// registered items. D-Bus calls reach WatcherAdaptor, which passes registrations to WatcherObject
// and relays that object's signals back to the bus. The item list is shared by the watcher's
// thread and the test's thread, so a mutex guards it. StatusNotifierWatcher owns the thread, the
// connection and the order of setup and teardown.
const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");

// "org.kde.StatusNotifierItem-<pid>-<n>": ordered by pid, then n.
bool madeEarlier(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('-')), y = b.split(QLatin1Char('-'));
  if (x.size() == 3 && y.size() == 3) {
    // The parts are compared as numbers, because as text "10" would sort before "9". Names that do
    // not split into three parts are compared as plain text.
    if (x[1] != y[1]) return x[1].toLongLong() < y[1].toLongLong();
    return x[2].toInt() < y[2].toInt();
  }
  return a < b;
}
}  // namespace

// The watcher's D-Bus object; lives on the watcher's thread.
class WatcherObject : public QObject {
  Q_OBJECT

 public:
  explicit WatcherObject(QDBusConnection bus) : bus_(bus) {}

  QStringList items() const {
    QMutexLocker lock(&mutex_);
    return items_;
  }
  void add(const QString& item) {
    {
      QMutexLocker lock(&mutex_);
      // A repeated registration is dropped here, so it emits no second signal.
      if (items_.contains(item)) return;
      items_ << item;
    }
    // Made on the first add, which arrives over D-Bus on the watcher's thread, so that this child
    // is created on the same thread as its parent.
    if (!owners_) {
      owners_ = new QDBusServiceWatcher(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration, this);
      connect(owners_, &QDBusServiceWatcher::serviceUnregistered, this, &WatcherObject::remove);
    }
    owners_->addWatchedService(item);
    // Emitted after the lock is released: the mutex is not recursive, and a slot that called
    // items() would otherwise deadlock.
    Q_EMIT registered(item);
  }
  void remove(const QString& item) {
    {
      QMutexLocker lock(&mutex_);
      // An unknown name removes nothing and so announces nothing.
      if (!items_.removeAll(item)) return;
    }
    Q_EMIT unregistered(item);
  }

 Q_SIGNALS:
  void registered(const QString& item);
  void unregistered(const QString& item);

 private:
  QDBusConnection bus_;
  QDBusServiceWatcher* owners_ = nullptr;
  mutable QMutex mutex_;
  QStringList items_;
};

namespace {
class WatcherAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  // Listed in the introspection, where Qt reads them.
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  explicit WatcherAdaptor(WatcherObject* watcher) : QDBusAbstractAdaptor(watcher), watcher_(watcher) {
    connect(watcher, &WatcherObject::registered, this, &WatcherAdaptor::StatusNotifierItemRegistered);
    connect(watcher, &WatcherObject::unregistered, this, &WatcherAdaptor::StatusNotifierItemUnregistered);
  }
  QStringList registeredItems() const { return watcher_->items(); }
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }

 public Q_SLOTS:
  // A bus name (the item at /StatusNotifierItem), or an object path of the caller.
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    // An object path does not say whose it is, so the caller's own bus name is stored; the list
    // then holds bus names in both cases.
    watcher_->add(service.startsWith(QLatin1Char('/')) ? message.service() : service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierItemUnregistered(const QString& item);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

 private:
  WatcherObject* watcher_;
};
}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(const QString& busAddress)
    : connectionName_(QStringLiteral("status-notifier-watcher@") + busAddress),
      bus_(QDBusConnection::connectToBus(busAddress, connectionName_)) {
  // Without a connection object_ stays null and running_ false; items() then returns an empty
  // list.
  if (!bus_.isConnected()) return;
  thread_.start();
  object_ = new WatcherObject(bus_);
  // The adaptor becomes a child of object_, so it has to exist before moveToThread to move along
  // with it; it is also deleted with it.
  new WatcherAdaptor(object_);
  object_->moveToThread(&thread_);
  // The object comes before the name, so a program that sees the service appear can already call
  // it.
  running_ = bus_.registerObject(kPath, object_) && bus_.registerService(kService);
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  stop();
  // The object lives on thread_, so its deletion is queued there instead of being done from this
  // thread.
  if (object_) QMetaObject::invokeMethod(object_, &QObject::deleteLater);
  thread_.quit();
  thread_.wait();
  QDBusConnection::disconnectFromBus(connectionName_);
}

QStringList StatusNotifierWatcher::items() const {
  if (!object_) return {};
  QStringList items = object_->items();
  std::sort(items.begin(), items.end(), madeEarlier);
  return items;
}

void StatusNotifierWatcher::click(const QString& item, int times) {
  for (int i = 0; i < times; ++i) {
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 0 << 0;  // where on the screen the click was
    // send() does not wait for a reply, so two clicks leave back to back.
    bus_.send(activate);
  }
}

void StatusNotifierWatcher::stop() {
  // Makes a second call harmless, such as the destructor's after a test has already stopped the
  // watcher.
  if (!running_) return;
  running_ = false;
  bus_.unregisterService(kService);
  bus_.unregisterObject(kPath);
}

#include "status_notifier_watcher.moc"
