// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five windows of a run, created once in their order, and what they share.

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/outside_commands.h"
#include "app/services.h"
#include "settings/settings_record.h"

class TForm1;
class TForm5;
class TForm3;
class TForm2;
class TAboutBox;
class PlaybackController;
class VolumeControl;
struct MprisTarget;
namespace session_end {
struct Work;
}

// The name under which instances hand files over to each other.
inline constexpr const char* FileNameToOpenMsg = "WM_SendQUORINFileNameToOpen";

class QuorinApp {
 public:
  QuorinApp(Services& services, QStringList arguments);
  ~QuorinApp();
  QuorinApp(const QuorinApp&) = delete;
  QuorinApp& operator=(const QuorinApp&) = delete;

  // Creates the main window, the options dialog, the entry dialog, the
  // playlist window and the about box, in this order. False when this
  // instance handed its arguments to a running one and must end.
  bool createWindows();
  // The first show of the main window, as the event loop starts. What the
  // creation left for later (see afterFirstShow) runs once that window is on
  // the screen, and the playlist window follows it.
  void showMainWindow();

  // Work of the creation that waits until the first window is on the screen:
  // reading the start playlist, opening a media file named on the command line.
  void afterFirstShow(std::function<void()> work);
  // Runs that work now (the show does it by itself); tests call it to finish a start.
  void finishStart();
  bool startPending() const { return !startWork_.empty(); }

  Services& services;
  const QStringList arguments;  // the command-line arguments, without the program
  QString firstArgument() const { return arguments.isEmpty() ? QString() : arguments.first(); }

  SettingsRecord settings;  // the settings record, all zero at start

  // Hand-overs and remote commands, held off while a held move runs.
  OutsideCommands outside;

  // What plays and at what volume, shown and commanded by the windows.
  PlaybackController& playback() const { return *playback_; }
  VolumeControl& volume() const { return *volume_; }

  TForm1* Form1 = nullptr;
  TForm5* Form5 = nullptr;
  TForm3* Form3 = nullptr;
  TForm2* Form2 = nullptr;
  TAboutBox* AboutBox = nullptr;

  // Ends the event loop once the main window's close went ahead (set by
  // program start; tests leave it empty).
  std::function<void()> endRun;

  // What the session's end keeps (once the windows are made).
  session_end::Work sessionWork();
  // The player the desktop's media controls read and command (likewise).
  MprisTarget mprisTarget();

 private:
  std::unique_ptr<PlaybackController> playback_;
  std::unique_ptr<VolumeControl> volume_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm5> form5_;
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TAboutBox> aboutBox_;
  std::vector<std::function<void()>> startWork_;
  bool finishQueued_ = false;
};
