// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm3, the entry dialog: the path and description of one entry, for the
// insert and edit commands of the playlist window. Not modal; the playlist
// window is disabled while it is open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Dialogs;
class ErrorReport;
class SettingsRecord;
class TForm2;

// What the entry dialog works with.
struct EntryDialogContext {
  Dialogs& dialogs;
  ErrorReport& errors;
  SettingsRecord& settings;  // the media folder the browse starts in
};

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(const EntryDialogContext& context);
  ~TForm3() override;

  int EntryDialogMode = 0;  // 0 idle, 1 insert, 2 edit
  int EditIndex = -1;       // the entry being edited

  void Button1Click();       // OK
  void Button2Click();       // cancel
  void SpeedButton1Click();  // browse

  // The playlist window the dialog fills, made after it (null until then).
  void setPlaylistWindow(TForm2* window) { playlist_ = window; }

  QLabel* Label1;             // "Полный путь к файлу"
  QLineEdit* Edit1;           // path
  QToolButton* SpeedButton1;  // "..." browse
  QLabel* Label2;             // "Комментарии, описание"
  QLineEdit* Edit2;           // description
  QPushButton* Button1;       // "OK"
  QPushButton* Button2;       // "Отказ"

 protected:
  // The close box and Escape cancel, so the playlist window never stays disabled.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void finish();  // back to idle, the playlist window enabled, hidden
  void refuseLineBreaks();  // the message for a text that would break a line of the file

  const EntryDialogContext context_;
  TForm2* playlist_ = nullptr;
};
