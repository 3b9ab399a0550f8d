// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_accessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include "app/main_window.h"
#include "playlist/entry_dialog.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

namespace {
// Qt asks with the object's class name and then those of its base classes, so a null answer leaves
// other widgets to Qt's own factories. Qt takes over the returned interface.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  // isWidgetType() above is what makes this static_cast valid.
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("TForm1") || className == QLatin1String("TForm2"))
    return new QAccessibleWidget(widget, QAccessible::Window);
  if (className == QLatin1String("TForm3") || className == QLatin1String("TForm5") ||
      className == QLatin1String("TAboutBox"))
    return new QAccessibleWidget(widget, QAccessible::Dialog);
  return nullptr;
}
}  // namespace

void installWindowAccessible() {
  // A function-local static is initialised once, so repeated calls register the factory a single
  // time.
  static const bool installed = [] {
    QAccessible::installFactory(windowFactory);
    return true;
  }();
  (void)installed;
}

// The names are copied from hints and labels as they read now: call this after those texts are
// set, and again if they change.
void nameUnlabelledControls(TForm1& main, TForm2& playlist, TForm3& entryDialog, TForm5& options) {
  playlist.ListBox1->setAccessibleName(QStringLiteral("Полный путь к файлу"));
  playlist.ListBox2->setAccessibleName(QStringLiteral("Комментарии, описание"));
  main.TrackBar1->setAccessibleName(QStringLiteral("Позиция"));
  entryDialog.SpeedButton1->setAccessibleName(entryDialog.SpeedButton1->toolTip());
  const QString playlists = options.Label5->text().trimmed();
  const QString media = options.Label6->text().trimmed();
  // The edit field and its button share the name of the label for their folder.
  for (QWidget* control : std::initializer_list<QWidget*>{options.DirectoryEdit1, options.DirectoryEdit1Button})
    control->setAccessibleName(playlists);
  for (QWidget* control : std::initializer_list<QWidget*>{options.DirectoryEdit2, options.DirectoryEdit2Button})
    control->setAccessibleName(media);
}
