// SPDX-License-Identifier: GPL-3.0-or-later
// Placing the video window after each start.
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "app/main_window.h"
#include "playback/video_placement_rule.h"
#include "settings/options_dialog.h"

namespace {
// Titles are looked up in a buffer of 255 characters: longer paths are never found.
constexpr qsizetype kLongestTitle = 254;

QWidget* topLevelWindowTitled(const QString& title) {
  // An empty title would match any untitled window.
  if (title.isEmpty()) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == title) return w;
  return nullptr;
}

// The frame's corner goes to the point. move() alone places the inside of a
// window that the window manager has not framed yet (just shown, as the
// device's window is); the frame position asks the manager for the frame's
// corner instead, and move() keeps the widget's own idea of its place current.
void moveFrameTo(QWidget* window, QPoint corner) {
  window->move(corner);
  if (QWindow* handle = window->windowHandle()) handle->setFramePosition(corner);
}

// The device keeps one video window for the whole run: one that an earlier
// entry maximised is brought back to its normal state before it is moved.
void leaveMaximised(QWidget* window) {
  constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (window->windowState() & kLarge) window->setWindowState(window->windowState() & ~kLarge);
}

void apply(QWidget* window, const video_placement::Placement& p) {
  using Action = video_placement::Placement::Action;
  switch (p.action) {
    case Action::None:
      return;
    case Action::Maximise:
      window->showMaximized();
      break;
    case Action::Move:
      leaveMaximised(window);
      moveFrameTo(window, p.topLeft);
      break;
    case Action::MoveResize:
      leaveMaximised(window);
      // The size is the picture's, inside the frame: the frame of a window not
      // yet mapped is unknown, and the video area should not depend on it.
      window->resize(p.size);
      moveFrameTo(window, p.topLeft);
      window->show();
      break;
  }
  // The placed window comes to the front and becomes active.
  window->raise();
  window->activateWindow();
}
}  // namespace

void TForm1::PlaceVideoWindow(const QString& path) {
  if (path.toUcs4().size() > kLongestTitle) return;
  QWidget* window = topLevelWindowTitled(path);
  if (!window) window = topLevelWindowTitled(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
  if (!window || !windows.options) return;

  // The dialog's controls as they stand now, saved or not.
  const TForm5& options = *windows.options;
  video_placement::Choices choices;
  choices.size = options.screenSizeChoice();
  choices.position = options.screenPositionChoice();
  choices.width = options.userWidth();
  choices.height = options.userHeight();
  choices.x = options.userX();
  choices.y = options.userY();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize();
  apply(window, video_placement::place(choices, screenSize));
}
