// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm5, the options dialog. Modeless, no title-bar buttons; while the
// program runs its controls are the live store of the options, which the
// other windows read through the accessors below.
//   options_dialog.cpp   layout and the dialog's handlers
//   apply_settings.cpp   ApplySettings and CollectSettings
//   language_tables.cpp  ApplyLanguage and the two text tables
//   settings_file.cpp    reading and writing the record
//   set_from_code.cpp    the rule for changes made from code

#include <QDialog>
#include <QFont>
#include <QSet>

#include "settings/number_field.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Dialogs;
class ErrorReport;
class FilePresence;
class SettingsRecord;
class TForm1;
class TForm2;

// What the options dialog works with.
struct OptionsDialogContext {
  Dialogs& dialogs;
  ErrorReport& errors;
  SettingsRecord& settings;     // the record it applies, collects, reads and writes
  FilePresence& settingsFiles;  // the presence test of the settings file
  QString settingsFolder;       // holds the settings file
};

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  // The main window's style and texts follow the options.
  TForm5(const OptionsDialogContext& context, TForm1& mainWindow);
  ~TForm5() override;

  // --- what other windows read, as the controls stand now ---
  bool minimizeToTray() const;   // CheckBox1
  bool alwaysOnTop() const;      // CheckBox2
  int screenSizeChoice() const;  // RadioGroup1: 0 standard, 1 full, 2 user
  int screenPositionChoice() const;  // RadioGroup2: 0 left top, 1 centre, 2 user
  int languageChoice() const;    // RadioGroup3: 0 Russian, 1 English
  int userWidth() const;         // SpinEdit1
  int userHeight() const;        // SpinEdit2
  int userX() const;             // SpinEdit3
  int userY() const;             // SpinEdit4

  // --- the settings record and its file (settings_file.cpp) ---
  // False when the file does not exist (its message has been shown); file
  // failures are thrown as input/output errors.
  bool ReadSettingsFile();
  void WriteSettingsFile();
  // The close of a run that never read the record: the stored record with
  // only this run's changes of the playlist font and the last playlist.
  void MergeRunIntoStoredRecord();

  // --- record and windows (apply_settings.cpp) ---
  void ApplySettings();    // record to windows
  void CollectSettings();  // windows to record; "Range check error" on a value out of range
  // After a setter of a text field: where the value did not fit (stored is
  // false), the user is told why, once per value and run.
  void TellIfNotStored(bool stored, const QString& value);

  // --- language (language_tables.cpp) ---
  void ApplyLanguage();

  // --- handlers (options_dialog.cpp) ---
  void FormShow();
  void CheckBox2Click();     // always on top
  void RadioGroup1Click();   // video size
  void RadioGroup2Click();   // video position
  void RadioGroup3Click();   // language
  void Button1Click();       // save
  void Button3Click();       // close, undoing unsaved changes
  void DirectoryEdit1ButtonClick();
  void DirectoryEdit2ButtonClick();
  // The main window's stay-on-top style from CheckBox2.
  void ApplyStayOnTop();

  // A run started with a playlist or media argument never reads the record;
  // until a Save stores it, the close keeps what the file holds.
  bool keepStoredRecord = false;
  QFont runStartFont;  // the playlist font as the run started

  // The playlist window, made after this dialog, whose font, last playlist
  // and texts the options hold.
  void setPlaylistWindow(TForm2* window) { playlist_ = window; }

  // --- controls ---
  QCheckBox* CheckBox1;        // to tray
  QCheckBox* CheckBox2;        // always on top
  QGroupBox* RadioGroup3;      // language
  QButtonGroup* RadioGroup3Buttons;
  QGroupBox* RadioGroup1;      // video size
  QButtonGroup* RadioGroup1Buttons;
  NumberField* SpinEdit1;        // user width
  QLabel* Label1;              // "Hor"
  NumberField* SpinEdit2;        // user height
  QLabel* Label2;              // "Vert"
  QGroupBox* RadioGroup2;      // video position
  QButtonGroup* RadioGroup2Buttons;
  NumberField* SpinEdit3;        // user x
  QLabel* Label3;              // "X"
  NumberField* SpinEdit4;        // user y
  QLabel* Label4;              // "Y"
  QLabel* Label5;              // playlist folder caption
  QLineEdit* DirectoryEdit1;   // playlist folder
  QToolButton* DirectoryEdit1Button;
  QLabel* Label6;              // media folder caption
  QLineEdit* DirectoryEdit2;   // media folder
  QToolButton* DirectoryEdit2Button;
  QPushButton* Button1;        // "Сохранить"
  QPushButton* Button3;        // "Закрыть"
  QFrame* Bevel1;              // frame of the two check boxes
  QFrame* Bevel2;              // frame of the size group and its fields
  QFrame* Bevel3;              // frame of the position group and its fields
  QFrame* Bevel4;              // frame of the folder fields
  QFrame* Bevel5;              // frame of the two buttons

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window manager's close box: the Close button, undo and all.
  void reject() override;
  // Enter clicks only a focused button: in a field it means nothing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls();
  void bindControls();
  QSet<QString> toldNotStored_;
  const OptionsDialogContext context_;
  TForm1& main_;
  TForm2* playlist_ = nullptr;
};
