// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs answered from a script. A dialog the test did not expect fails the test.

#include <deque>
#include <functional>

#include "platform/desktop/dialogs.h"

struct ShownMessage {
  QString title;
  QString text;
  MessageButtons buttons;
  MessageIcon icon;
};

class ScriptedDialogs : public Dialogs {
 public:
  ~ScriptedDialogs() override;

  // The next message box must show `text`; it is answered with `answer`.
  void expectMessage(const QString& text, MessageAnswer answer = MessageAnswer::Ok);
  // The next error box must show `text`.
  void expectError(const QString& text);
  // The next open or save dialog is answered with these files (none: cancelled).
  void expectOpen(QStringList files, QString selectedFilter = {});
  void expectSave(QStringList files, QString selectedFilter = {});
  void expectFont(std::optional<QFont> font);
  void expectFolder(std::optional<QString> folder);

  // Every dialog that was shown, in order.
  std::vector<ShownMessage> messages;
  std::vector<QString> errors;
  std::vector<FileDialogRequest> fileRequests;

  // True when every expected dialog has been shown.
  bool allShown() const { return script_.empty(); }

  MessageAnswer message(QWidget* parent, const QString& title, const QString& text,
                        MessageButtons buttons, MessageIcon icon) override;
  void showError(QWidget* parent, const QString& text) override;
  FileDialogResult openFile(QWidget* parent, const FileDialogRequest& request) override;
  FileDialogResult saveFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
  std::optional<QString> chooseFolder(QWidget* parent, const QString& start) override;

 private:
  enum class Kind { Message, Error, Open, Save, Font, Folder };
  struct Step {
    Kind kind;
    QString text;
    MessageAnswer answer = MessageAnswer::Ok;
    QStringList files;
    QString filter;
    std::optional<QFont> font;
    std::optional<QString> folder;
  };
  Step take(Kind kind, const QString& what);
  std::deque<Step> script_;
};
