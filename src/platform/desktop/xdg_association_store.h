// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ".qrl" association as XDG files:
//   $XDG_DATA_HOME/mime/packages/mirtel-quorin.xml   *.qrl -> kMimeType
//   $XDG_DATA_HOME/applications/Mirtel_Quorin_File.desktop  Exec=P %f, our icon
//   $XDG_DATA_HOME/icons/hicolor/128x128/apps/mirtel-quorin.png
//   $XDG_CONFIG_HOME/mimeapps.list                   the default for kMimeType
// The class that ".qrl" names is the desktop entry that is the default for
// the type of *.qrl, looked up as xdg-mime does; its command is that entry's
// Exec value as it stands in the file.

#include <QPixmap>
#include <functional>

#include "platform/desktop/association_store.h"

namespace xdg {
inline constexpr const char* kMimeType = "application/x-mirtel-quorin-playlist";
inline constexpr const char* kDesktopId = "Mirtel_Quorin_File.desktop";
inline constexpr const char* kIconName = "mirtel-quorin";

// The MIME type of a file name by the glob lists of the MIME database.
QString mimeTypeForName(const QString& fileName);
// The desktop entry that is the default for type; empty when none.
QString defaultDesktopId(const QString& mimeType);
// The path of an installed desktop entry; empty when there is none.
QString desktopEntryPath(const QString& desktopId);
// The texts this program writes.
QString mimePackageText();
QString desktopEntryText(const QString& programPath);
}  // namespace xdg

class XdgAssociationStore : public AssociationStore {
 public:
  // Runs after the entries are written, with the MIME folder to compile.
  using MimeUpdate = std::function<void(const QString& mimeFolder)>;
  // Runs after the entries are written, with the applications folder whose
  // desktop database ("Open with" lists) to refresh.
  using DesktopUpdate = std::function<void(const QString& applicationsFolder)>;
  // The program's picture, painted only when the entries are written.
  using Picture = std::function<QPixmap()>;
  // The default updates start update-mime-database and update-desktop-database
  // detached, so the start is not held up.
  explicit XdgAssociationStore(Picture icon, MimeUpdate update = startMimeUpdate,
                               DesktopUpdate desktopUpdate = startDesktopUpdate);

  QString readFileClass(const QString& fallback) override;
  QString readOpenCommand(const QString& fileClass, const QString& fallback) override;
  QString expectedCommand(const QString& programPath) const override;
  // The command's program, found on PATH when it names no folder, is the same
  // file as programPath, and it takes one file ("%f" or "%F").
  bool runsProgram(const QString& command, const QString& programPath) const override;
  void writeEntries(const QString& programPath) override;

  static void startMimeUpdate(const QString& mimeFolder);
  // Nothing when update-desktop-database is not installed.
  static void startDesktopUpdate(const QString& applicationsFolder);

 private:
  Picture icon_;
  MimeUpdate update_;
  DesktopUpdate desktopUpdate_;
};
