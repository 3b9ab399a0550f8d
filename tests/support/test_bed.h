// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh set of windows on fakes, with temporary XDG folders, for one test.

#include <QTemporaryDir>
#include <memory>

#include "app/quorin_app.h"
#include "app/services.h"
#include "platform/error_guard.h"
#include "support/fakes.h"
#include "support/scripted_dialogs.h"

class TestBed {
 public:
  TestBed();
  ~TestBed();

  // Builds the windows with these arguments and finishes the start at once,
  // without showing anything. False when creation handed over.
  bool create(QStringList arguments = {});
  // Builds the windows and shows the main window as the program does; the
  // start finishes once that window is exposed.
  bool start(QStringList arguments = {});

  QString tempPath(const QString& name) const { return dir.filePath(name); }
  // Puts a settings file of all-zero fields in place, so a start without
  // arguments finds one and asks nothing.
  void writeZeroSettingsFile() const;
  QString settingsFilePath() const;
  // Writes bytes into a file under the temporary folder and returns its path.
  QString writeFile(const QString& name, const QByteArray& bytes) const;

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  ErrorReport errors{dialogs};
  FakeMediaDevice media;
  FakeMixer mixer;
  FakeFilePresence files;
  LstatFilePresence settingsFiles;  // the settings file is real
  RecordingSleeper sleeper;
  FakeTrayIconFactory trayIcons;
  RecordingUrlOpener urls;
  std::unique_ptr<Services> services;
  std::unique_ptr<QuorinApp> app;

  TForm1* form1() const { return app->Form1; }
  TForm2* form2() const { return app->Form2; }
  TForm3* form3() const { return app->Form3; }
  TForm5* form5() const { return app->Form5; }
  TAboutBox* aboutBox() const { return app->AboutBox; }

 private:
  QByteArray savedEnv_[5];
};

// Fills the playlist with entries (path, description) and no selection.
void fillPlaylist(TForm2* form, const std::vector<std::pair<QString, QString>>& entries);
// Fills it with n entries, entry i being ("p<i>", "d<i>"), so that every
// description shows where it belongs.
void fillNumbered(TForm2* form, int n);
// Selects exactly these rows through both lists.
void selectInBothLists(TForm2* form, const std::vector<int>& rows);
// The selected rows, checked to be the same in both lists.
std::vector<int> selectedInBothLists(const TForm2* form);
