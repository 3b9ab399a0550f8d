// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm1, the main (transport) window. Its logic is spread over the files of
// the subsystems, one file per job:
//   app/main_window.cpp         layout, creation steps, show, the three window buttons
//   app/file_association.cpp    creation step 1
//   app/single_instance.cpp     creation step 2, receiving hand-overs
//   app/volume_control.cpp      creation step 4 and the volume bar
//   app/command_line_start.cpp  creation step 5
//   app/tray_mode.cpp           minimise to tray and back
//   app/main_window_close.cpp   closing the main window
//   app/transport_commands.cpp  the transport buttons and tray clicks, forwarded
//                               to the playback controller, and how the window shows it
//   app/keyboard_control.cpp    the volume bar's keys
//   app/video_placement.cpp     placing a medium's video window

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/start_mode.h"
#include "platform/desktop/tray_icon.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QSlider;
class QToolButton;
class AudioMixer;
class PlaybackController;
class VolumeControl;
class Dialogs;
class ErrorReport;
class FilePresence;
class SettingsRecord;
class OutsideCommands;
class InstanceChannel;
class AssociationStore;
class TForm2;
class TForm5;
class TAboutBox;

// What the main window works with.
struct MainWindowContext {
  Dialogs& dialogs;
  ErrorReport& errors;
  FilePresence& files;  // whether a handed-over playlist is there
  TrayIconFactory& trayIcons;
  AudioMixer& mixer;
  PlaybackController& playback;
  VolumeControl& volume;
  SettingsRecord& settings;         // written at the close
  OutsideCommands& outside;         // hand-overs wait while it is held
  InstanceChannel* instance;        // null: every start is a first instance
  AssociationStore* association;    // null: no association check
  QString programPath;              // full path of the program file
  const QStringList& arguments;     // the command-line arguments, without the program
  // Whether work of the start still waits for the first show, and a way to add to it.
  std::function<bool()> startWorkWaits;
  std::function<void(std::function<void()>)> holdUntilFirstShow;
  const std::function<void()>& endRun;  // ends the event loop after a close (may be empty)
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(const MainWindowContext& context);
  ~TForm1() override;

  // --- creation (app/main_window.cpp) ---
  // The five creation steps; false when this instance handed over and must end.
  bool FormCreate();
  void FormShow();
  void SpeedButton2Click();   // show or hide the playlist window
  void SpeedButton11Click();  // the options dialog, modeless
  void SpeedButton3Click();   // the about box, modal
  // Normal or always on top. Qt re-creates the native window for it; the
  // window comes back where it was, and that is no show of the program's.
  void SetStayOnTopStyle(bool onTop);

  // The creation steps, each owned by its own file.
  void CheckFileAssociation();    // step 1
  bool CheckSingleInstance();     // step 2; false: handed over, end now
  void SetAppDir();               // step 3
  void SetUpMixer();              // step 4
  void StartFromCommandLine();    // step 5
  // The opening and playing of a media file named on a command line.
  void PlayArgument(const QString& file);

  // --- run-time state ---
  ::StartMode StartMode = ::StartMode::Normal;
  int PlaylistShown = 1;  // 1 while the playlist window is meant to be visible
  QString AppDir;         // the program's folder, with a trailing '/'

  // --- playback, forwarded to the controller (app/transport_commands.cpp) ---
  void PlayCurrentEntry();
  void StopPlayback();
  void PlayNextEntry();
  void SpeedButton8Click();   // play
  void SpeedButton9Click();   // pause
  void SpeedButton10Click();  // stop
  void SpeedButton4Click();   // previous
  void SpeedButton5Click();   // next
  void SpeedButton6Click();   // step back
  void SpeedButton7Click();   // step forward
  void StepBack();
  void StepForward();
  void Timer1Timer();
  void PlaceVideoWindow(const QString& path);
  void RxTrayIcon1Click();  // tray icons 1 and 4: stop, then next
  void RxTrayIcon2Click();  // pause toggle
  void RxTrayIcon3Click();  // stop
  // Part of the keyboard map; returns nothing, the key goes on to the bar.
  void TrackBar2KeyDown(int key, Qt::KeyboardModifiers modifiers);

  // --- volume (app/volume_control.cpp) ---
  void ComboBox1Change();
  void ComboBox2Change();
  void AudioMixer1ControlChange();
  void TrackBar2Change();

  // --- single instance, tray, close (app/) ---
  void OpenHandedOverFile(const QString& name);
  // What another start of the program does to the running one: un-minimise and raise.
  void BringForward();
  void RestoreFromTray();
  bool InTrayMode() const;  // hidden behind the tray icons
  // The notification area came or went; without one the player leaves the tray.
  void TrayAvailabilityChanged();
  void N1Click();  // tray menu "Восстановить"
  void N2Click();  // tray menu "Закрыть"
  void RxTrayIcon1DblClick();
  void RxTrayIcon2DblClick();
  void RxTrayIcon3DblClick();
  void RxTrayIcon4DblClick();
  bool FormClose();  // false: the close is refused

  const MainWindowContext context;
  // The windows made after this one, each null until it is made.
  struct LaterWindows {
    TForm5* options = nullptr;
    TForm2* playlist = nullptr;
    TAboutBox* about = nullptr;
  } windows;

  PlaybackController& Playback;  // owns the playback state
  VolumeControl& Volume;         // the mixer line and level the volume bar shows
  AudioMixer& AudioMixer1;    // the system mixer, device 0

  // --- controls ---
  QToolButton* SpeedButton8;   // play
  QToolButton* SpeedButton9;   // pause
  QToolButton* SpeedButton10;  // stop
  QToolButton* SpeedButton4;   // previous entry
  QToolButton* SpeedButton6;   // step back
  QToolButton* SpeedButton7;   // step forward
  QToolButton* SpeedButton5;   // next entry
  QToolButton* SpeedButton1;   // loop mode toggle
  QToolButton* SpeedButton12;  // single mode toggle
  QToolButton* SpeedButton2;   // show/hide the playlist window
  QToolButton* SpeedButton11;  // options
  QToolButton* SpeedButton3;   // about
  QSlider* TrackBar1;          // medium position, shows only
  QSlider* TrackBar2;          // volume, top is loudest
  QFrame* Bevel1;              // frame of the title strip
  QLabel* Label1;              // title strip: description of the playing entry
  QComboBox* ComboBox1;        // mixer destination (never seen)
  QComboBox* ComboBox2;        // mixer lines (never seen)
  std::unique_ptr<TrayIcon> RxTrayIcon1;  // play
  std::unique_ptr<TrayIcon> RxTrayIcon2;  // pause
  std::unique_ptr<TrayIcon> RxTrayIcon3;  // stop
  std::unique_ptr<TrayIcon> RxTrayIcon4;  // next
  QMenu* PopupMenu1;                      // the tray icons' menu
  QAction* N1;                            // "Восстановить"
  QAction* N2;                            // "Закрыть"

  // True once the mixer handlers are bound (a mixer device was found).
  bool mixerBound = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString firstArgument() const { return context.arguments.isEmpty() ? QString() : context.arguments.first(); }
  void buildControls();
  void buildTrayIcons();  // the four tray icons and their menu
  void bindControls();
  void bindPlaybackView();  // app/transport_commands.cpp
  void bindVolumeView();    // app/volume_control.cpp
  // Tray mode's reaction to a minimise (app/tray_mode.cpp): true when handled.
  bool MinimizeToTray();
  // An ordinary minimise takes the playlist window along, and the restore
  // brings it back (app/tray_mode.cpp).
  void MinimizeTogether();
  void RestoreTogether();
  bool playlistMinimizedWithMain_ = false;
  bool focusPlaced_ = false;
  bool restyling_ = false;  // re-showing after a style change
};
