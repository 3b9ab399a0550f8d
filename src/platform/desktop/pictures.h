// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own button and tray pictures, painted in code so that they
// scale and need no image plugin.

#include <QIcon>

namespace pictures {
enum class Picture {
  // main window buttons, 20 x 20
  Play, Pause, Stop, Previous, StepBack, StepForward, Next, Loop, Single, Playlist, Options, About,
  // tray icons, 32 x 32
  TrayPlay, TrayPause, TrayStop, TrayNext,
  // playlist window tool strip
  Load, Save, SaveAs, Insert, Edit, Delete, Find, NewList, Font, MoveUp, MoveDown,
  SortPaths, SortDescriptions, WinAmp,
  // the program itself
  Program,
};

QIcon icon(Picture picture);
QPixmap pixmap(Picture picture, int size);
}  // namespace pictures
