/*
 * Implements TrayIcon on QSystemTrayIcon: the factory hands out the wrapper, calls pass straight
 * to the Qt icon, and its clicks come back through onClick and onDoubleClick.
 */
#include "platform/qt_tray_icon.h"

#include <QSystemTrayIcon>

namespace {
class QtTrayIcon : public TrayIcon {
 public:
  explicit QtTrayIcon(const QIcon& picture) : icon_(picture) {
    // The callbacks are looked up at each click, so they may be set after construction; an empty
    // one is skipped, as are other reasons.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::Trigger && onClick) onClick();
      if (why == QSystemTrayIcon::DoubleClick && onDoubleClick) onDoubleClick();
    });
  }
  void setHint(const QString& hint) override { icon_.setToolTip(hint); }
  QString hint() const override { return icon_.toolTip(); }
  void setActive(bool active) override { icon_.setVisible(active); }
  bool isActive() const override { return icon_.isVisible(); }
  // Qt does not take ownership of the menu.
  void setMenu(QMenu* menu) override { icon_.setContextMenu(menu); }

 private:
  QSystemTrayIcon icon_;
};
}  // namespace

std::unique_ptr<TrayIcon> QtTrayIconFactory::create(const QIcon& picture) {
  return std::make_unique<QtTrayIcon>(picture);
}

bool QtTrayIconFactory::isTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
