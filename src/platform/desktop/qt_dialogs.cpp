// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <memory>

#include "platform/desktop/name_bytes_file_list.h"

namespace {
// Answers the program's requests for messages, files, fonts and folders with modal Qt dialogs,
// translating between the interface's types and Qt's. Opening and saving each set up a QFileDialog
// and pass it to one shared runner, which applies the request, waits for the user and collects the
// result. A cancelled font or folder dialog gives an empty optional, a cancelled file dialog a
// result that is not accepted and has no files.
QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The caller must have set the accept mode already, since it decides whether the extra file list
// is added.
FileDialogResult runFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  // The detail view's size and date columns are as wide as their longest
  // texts ("25 байт" is wider than "25 bytes").
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    // Sections 1 and 3 are the size and the date in Qt's file model. The view is found only when
    // Qt has built its own dialog widgets.
    details->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  }
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  if (!request.filters.isEmpty()) dialog.setNameFilters(request.filters);
  if (!request.selectedFilter.isEmpty()) dialog.selectNameFilter(request.selectedFilter);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // Made after the folder and filter are set, because its constructor fills the list from both,
  // and before exec() so that it is on show. It holds a reference to the dialog, which the caller
  // keeps alive beyond it.
  std::unique_ptr<NameBytesFileList> nameBytes;
  if (dialog.acceptMode() == QFileDialog::AcceptOpen)
    nameBytes = std::make_unique<NameBytesFileList>(dialog, request.multiple);
  FileDialogResult result;
  result.accepted = dialog.exec() == QDialog::Accepted;
  result.selectedFilter = dialog.selectedNameFilter();
  // Files activated in the extra list come first: pick() closes the dialog as accepted while the
  // dialog's own selection knows nothing of them.
  if (result.accepted) result.files = nameBytes && nameBytes->chosen() ? *nameBytes->chosen() : dialog.selectedFiles();
  return result;
}
}  // namespace

MessageAnswer QtDialogs::message(QWidget* parent, const QString& title, const QString& text,
                                 MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(toQtIcon(icon), title, text, QMessageBox::NoButton, parent);
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Ok: return MessageAnswer::Ok;
    default: break;
  }
  // Escape or the close box.
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok
         : buttons == MessageButtons::YesNo ? MessageAnswer::No
                                            : MessageAnswer::Cancel;
}

void QtDialogs::showError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Mirtel Quorin"), text);
}

FileDialogResult QtDialogs::openFile(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a typed name that does not exist, so a single choice may name a missing
  // file; ExistingFiles does not.
  dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
  return runFileDialog(dialog, request);
}

FileDialogResult QtDialogs::saveFile(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt asks before replacing a file by default, so only the silent case needs an option.
  if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  return runFileDialog(dialog, request);
}

std::optional<QFont> QtDialogs::chooseFont(QWidget* parent, const QFont& initial) {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, initial, parent);
  // On cancel getFont still returns a font, the initial one, so only the flag tells the two
  // outcomes apart.
  if (!ok) return std::nullopt;
  return font;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent, const QString& start) {
  QString folder = QFileDialog::getExistingDirectory(parent, QString(), start);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}
