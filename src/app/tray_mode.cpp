// SPDX-License-Identifier: GPL-3.0-or-later
// Minimising: with the tray option the player hides behind four tray icons;
// without it the main and playlist windows are minimised and come back together.
#include "app/main_window.h"

#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

bool TForm1::MinimizeToTray() {
  // The option is read as the box stands now, saved or not. Without a
  // notification area the icons could not bring the player back.
  if (!windows.options || !windows.options->minimizeToTray() || !context.trayIcons.isTrayAvailable()) return false;
  for (TrayIcon* icon : {RxTrayIcon1.get(), RxTrayIcon2.get(), RxTrayIcon3.get(), RxTrayIcon4.get()})
    icon->setActive(true);
  if (windows.playlist) windows.playlist->hide();
  hide();
  return true;
}

bool TForm1::InTrayMode() const { return RxTrayIcon1->isActive(); }

void TForm1::RestoreFromTray() {
  for (TrayIcon* icon : {RxTrayIcon1.get(), RxTrayIcon2.get(), RxTrayIcon3.get(), RxTrayIcon4.get()})
    icon->setActive(false);
  if (windows.playlist) windows.playlist->hide();
  // The window was hidden while minimised: without clearing that it would
  // come back as an icon.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();  // runs FormShow
  raise();
  activateWindow();
  if (PlaylistShown == 0 && windows.playlist) windows.playlist->hide();
}

void TForm1::TrayAvailabilityChanged() {
  // With the panel gone the icons lead nowhere: the player comes back.
  if (InTrayMode() && !context.trayIcons.isTrayAvailable()) RestoreFromTray();
}

void TForm1::MinimizeTogether() {
  TForm2* playlist = windows.playlist;
  if (!playlist || !playlist->isVisible() || (playlist->windowState() & Qt::WindowMinimized)) return;
  playlistMinimizedWithMain_ = true;
  playlist->setWindowState(playlist->windowState() | Qt::WindowMinimized);
}

void TForm1::RestoreTogether() {
  if (!playlistMinimizedWithMain_) return;
  playlistMinimizedWithMain_ = false;
  TForm2* playlist = windows.playlist;
  if (!playlist || !playlist->isVisible()) return;  // hidden meanwhile: stays hidden
  playlist->setWindowState(playlist->windowState() & ~Qt::WindowMinimized);
  playlist->show();
  // The main window stays in front, as the one the user brought back.
  raise();
}

void TForm1::N1Click() { RestoreFromTray(); }
void TForm1::N2Click() { close(); }
void TForm1::RxTrayIcon1DblClick() { RestoreFromTray(); }
void TForm1::RxTrayIcon2DblClick() { RestoreFromTray(); }
void TForm1::RxTrayIcon3DblClick() { RestoreFromTray(); }
void TForm1::RxTrayIcon4DblClick() { RestoreFromTray(); }
