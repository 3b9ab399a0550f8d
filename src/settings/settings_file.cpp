// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/desktop/dialogs.h"
#include "platform/files/file_presence.h"
#include "platform/files/whole_file_save.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/font_size.h"
#include "settings/options_dialog.h"
#include "settings/settings_log.h"
#include "settings/settings_record.h"

namespace settings_file {

QString pathIn(const QString& folder) {
  QString path = folder;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path + QLatin1String(FileName);
}

QString ioErrorText(int code) { return errors::ioErrorText(code); }

QuorinError ioError(int code) { return QuorinError(ioErrorText(code)); }

int ioCodeForErrno(int err) { return errors::ioCodeForErrno(err); }

namespace {
// The code of a failed file operation: the system's error number when it
// left one, else the kind of failure Qt reports.
int failureCode(int err, QFileDevice::FileError kind) {
  // The system's number is the more exact of the two, so Qt's kind counts only when errno stayed
  // 0.
  if (err != 0) return ioCodeForErrno(err);
  switch (kind) {
    case QFileDevice::ReadError: return 100;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: return 101;
    default: return 5;
  }
}
}  // namespace

void readRecord(const QString& path, SettingsRecord& record) {
  // Qt opens a folder without complaint from the system; it is no file.
  if (QFileInfo(path).isDir()) throw ioError(5);
  finishInterruptedSave(path);
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) throw ioError(failureCode(errno, file.error()));
  errno = 0;
  const QByteArray bytes = file.read(SettingsRecord::Size);
  const int readErrno = errno;
  const QFileDevice::FileError readKind = file.error();
  file.close();
  if (readKind != QFileDevice::NoError) {
    record.overwrite(bytes);
    throw ioError(failureCode(readErrno, readKind));
  }
  record.overwrite(bytes);
  if (bytes.size() < SettingsRecord::Size) throw ioError(100);
}

void writeRecord(const QString& path, const SettingsRecord& record) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (QFileInfo(path).isDir()) throw ioError(5);
  if (const std::optional<SaveFailure> failure = saveWholeFile(path, record.bytes()))
    throw QuorinError(saveFailureCause(*failure));
}
}  // namespace settings_file

// --- the options dialog's file operations ---

bool TForm5::ReadSettingsFile() {
  const QString path = settings_file::pathIn(context_.settingsFolder);
  if (!context_.settingsFiles.isPresent(path)) {
    context_.dialogs.message(nullptr, QStringLiteral("Mirtel Quorin"),
                                 QStringLiteral("Файл Mirtel Quorin.INI не существует"), MessageButtons::Ok,
                                 MessageIcon::None);
    return false;
  }
  settings_file::readRecord(path, context_.settings);
  return true;
}

void TForm5::WriteSettingsFile() {
  settings_file::writeRecord(settings_file::pathIn(context_.settingsFolder), context_.settings);
}

void TForm5::MergeRunIntoStoredRecord() {
  SettingsRecord merged = context_.settings;
  try {
    // Whatever part of the stored record can be read is kept.
    settings_file::readRecord(settings_file::pathIn(context_.settingsFolder), merged);
  } catch (const QuorinError& e) {
    qCInfo(lcSettings) << "the stored record was read in part:" << e.text();
  }
  const QFont font = playlist_->ListBox1->font();
  const bool fontChosen =
      font.family() != runStartFont.family() || font_size::points(font) != font_size::points(runStartFont);
  if (fontChosen) {
    merged.setFontName(context_.settings.fontName());
    merged.setFontSize(context_.settings.fontSize());
  }
  // A list loaded or saved in this run names itself; otherwise the stored one stays.
  if (!playlist_->PlaylistFileName.isEmpty()) merged.setLastPlaylist(context_.settings.lastPlaylist());
  context_.settings = merged;
}
