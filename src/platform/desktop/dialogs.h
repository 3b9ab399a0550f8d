// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box and common dialog of the program goes through this
// interface, so tests can answer them from a script.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Question, Information, Warning, Error };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct FileDialogRequest {
  QString title;
  QString folder;          // starting folder; empty leaves it to the platform
  QString fileName;        // preset file name
  QStringList filters;     // "Name (*.ext)" entries
  QString selectedFilter;  // the entry to preselect
  bool multiple = false;   // open: several files may be chosen
  bool confirmOverwrite = false;  // save: ask before replacing a file
  QString defaultSuffix;          // save: added to a typed name without one, before that question
};

struct FileDialogResult {
  bool accepted = false;
  QStringList files;       // full paths, in the dialog's order
  QString selectedFilter;  // the filter entry chosen last
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer message(QWidget* parent, const QString& title, const QString& text,
                                MessageButtons buttons, MessageIcon icon) = 0;
  // The application's standard error box for an error that escaped a handler.
  virtual void showError(QWidget* parent, const QString& text) = 0;
  virtual FileDialogResult openFile(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual FileDialogResult saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
  virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& start) = 0;
};
