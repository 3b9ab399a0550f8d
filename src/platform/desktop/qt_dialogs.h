// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs on Qt's message boxes and file, font and folder dialogs.

#include "platform/desktop/dialogs.h"

// Puts the Dialogs interface on Qt, so that callers can ask for messages, files, fonts and folders
// through the base class. The font and folder choices come back as optionals, which a caller must
// check before using the value.
class QtDialogs : public Dialogs {
 public:
  MessageAnswer message(QWidget* parent, const QString& title, const QString& text,
                        MessageButtons buttons, MessageIcon icon) override;
  void showError(QWidget* parent, const QString& text) override;
  FileDialogResult openFile(QWidget* parent, const FileDialogRequest& request) override;
  FileDialogResult saveFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
  std::optional<QString> chooseFolder(QWidget* parent, const QString& start) override;
};
