// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/open_dialog.h"

#include "platform/desktop/dialogs.h"
#include "playlist/playlist_window.h"

// Builds the dialog request from the folder, name and filter remembered in the form, and writes
// the chosen name and filter back there for the next call.
QString showPlaylistOpenDialog(TForm2& form) {
  FileDialogRequest request;
  request.folder = form.OpenDialogFolder;
  request.fileName = form.OpenDialogFileName;
  request.filters = QStringList{QStringLiteral("Quorin listbox files (*.qrl)"),
                                QStringLiteral("WinAmp listbox files (*.m3u)"), QStringLiteral("All files (*)")};
  request.selectedFilter = form.OpenDialogFilter.isEmpty() ? request.filters.first() : form.OpenDialogFilter;
  const FileDialogResult result = form.context.dialogs.openFile(&form, request);
  // Stored before the test for cancelling, so a filter switched in a cancelled dialog is kept too.
  if (!result.selectedFilter.isEmpty()) form.OpenDialogFilter = result.selectedFilter;
  if (!result.accepted || result.files.isEmpty()) return {};
  form.OpenDialogFileName = result.files.first();
  return form.OpenDialogFileName;
}
