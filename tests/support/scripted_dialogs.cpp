// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {
// Answers dialogs from a queue that the test fills beforehand. The expect methods append steps,
// and each dialog shown takes the front step and returns its scripted answer. A dialog of another
// kind than the front step, or one with nothing queued, fails the test, as do steps left over at
// destruction. Messages, errors and file requests are also recorded for the test to inspect. The
// name table is indexed by the value of Kind, so both have to keep the same order.
const char* kindName(int kind) {
  static const char* names[] = {"message", "error", "open dialog", "save dialog", "font dialog", "folder dialog"};
  return names[kind];
}
}  // namespace

ScriptedDialogs::~ScriptedDialogs() {
  for (const Step& step : script_)
    ADD_FAILURE() << "expected " << kindName(int(step.kind)) << " not shown: " << step.text.toStdString();
}

// A Step is filled by position: kind, text, answer, files, filter, font, folder. The other expect
// methods leave the places they do not use empty.
void ScriptedDialogs::expectMessage(const QString& text, MessageAnswer answer) {
  script_.push_back({Kind::Message, text, answer, {}, {}, {}, {}});
}
void ScriptedDialogs::expectError(const QString& text) { script_.push_back({Kind::Error, text, {}, {}, {}, {}, {}}); }
// An empty file list scripts a cancelled dialog, here and in expectSave.
void ScriptedDialogs::expectOpen(QStringList files, QString selectedFilter) {
  script_.push_back({Kind::Open, {}, {}, std::move(files), std::move(selectedFilter), {}, {}});
}
void ScriptedDialogs::expectSave(QStringList files, QString selectedFilter) {
  script_.push_back({Kind::Save, {}, {}, std::move(files), std::move(selectedFilter), {}, {}});
}
void ScriptedDialogs::expectFont(std::optional<QFont> font) {
  script_.push_back({Kind::Font, {}, {}, {}, {}, std::move(font), {}});
}
void ScriptedDialogs::expectFolder(std::optional<QString> folder) {
  script_.push_back({Kind::Folder, {}, {}, {}, {}, {}, std::move(folder)});
}

ScriptedDialogs::Step ScriptedDialogs::take(Kind kind, const QString& what) {
  // On a mismatch the queued step stays. With a save dialog expected, a stray open dialog fails
  // the test, yet the save dialog still finds its answer afterwards.
  if (script_.empty() || script_.front().kind != kind) {
    ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": " << what.toStdString()
                  << (script_.empty() ? std::string(" (nothing expected)")
                                      : std::string(" (expected ") + kindName(int(script_.front().kind)) +
                                            " " + script_.front().text.toStdString() + ")");
    // Reads as a cancelled dialog of each kind: Cancel, no files, no font, no folder.
    Step none{kind, {}, MessageAnswer::Cancel, {}, {}, {}, {}};
    if (!script_.empty() && script_.front().kind == kind) script_.pop_front();
    return none;
  }
  // Copied before the pop, which destroys the queued step.
  Step step = script_.front();
  script_.pop_front();
  return step;
}

MessageAnswer ScriptedDialogs::message(QWidget*, const QString& title, const QString& text,
                                       MessageButtons buttons, MessageIcon icon) {
  // Recorded before the step is taken, so unexpected messages are listed too.
  messages.push_back({title, text, buttons, icon});
  Step step = take(Kind::Message, text);
  EXPECT_EQ(step.text.toStdString(), text.toStdString());
  return step.answer;
}

void ScriptedDialogs::showError(QWidget*, const QString& text) {
  errors.push_back(text);
  Step step = take(Kind::Error, text);
  EXPECT_EQ(step.text.toStdString(), text.toStdString());
}

FileDialogResult ScriptedDialogs::openFile(QWidget*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  Step step = take(Kind::Open, request.title);
  FileDialogResult result;
  result.accepted = !step.files.isEmpty();
  result.files = step.files;
  // Without a scripted filter the requested one comes back, as if the user had left it alone.
  result.selectedFilter = step.filter.isEmpty() ? request.selectedFilter : step.filter;
  return result;
}

FileDialogResult ScriptedDialogs::saveFile(QWidget*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  Step step = take(Kind::Save, request.title);
  FileDialogResult result;
  result.accepted = !step.files.isEmpty();
  result.files = step.files;
  result.selectedFilter = step.filter.isEmpty() ? request.selectedFilter : step.filter;
  return result;
}

// The font offered is ignored and not recorded; an empty optional stands for a cancelled choice.
std::optional<QFont> ScriptedDialogs::chooseFont(QWidget*, const QFont&) {
  return take(Kind::Font, QStringLiteral("font")).font;
}

std::optional<QString> ScriptedDialogs::chooseFolder(QWidget*, const QString&) {
  return take(Kind::Folder, QStringLiteral("folder")).folder;
}
