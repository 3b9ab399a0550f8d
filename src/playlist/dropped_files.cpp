// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/dropped_files.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace dropped_files {

// Sorts a drop into one of two outcomes: a lone playlist file to open, or a list of paths to
// append. DropFiles asks listKind first and calls mediaFiles when the answer is None, so a folder
// named "old.m3u" fails the isFile test and is expanded instead. Two playlist files dropped
// together also give None and are appended as plain entries.
ListKind listKind(const QStringList& dropped) {
  if (dropped.size() != 1) return ListKind::None;
  const QFileInfo file(dropped.first());
  if (!file.isFile()) return ListKind::None;
  const QString suffix = file.suffix().toLower();
  if (suffix == QLatin1String("qrl")) return ListKind::Quorin;
  if (suffix == QLatin1String("m3u")) return ListKind::WinAmp;
  return ListKind::None;
}

namespace {
bool breaksALine(const QString& path) {
  return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

bool isMedia(const QFileInfo& file, const QMimeDatabase& types) {
  // Matching goes by the file name alone, so no file is opened while a large folder is walked.
  const QMimeType type = types.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
  const QString name = type.name();
  return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ||
         type.inherits(QStringLiteral("audio/midi"));
}

void addFolder(const QString& folder, const QMimeDatabase& types, const QCollator& order, QStringList& into) {
  QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
  // Numeric, case-blind order puts "Track 2" before "track 10"; subfolders are expanded at their
  // own place among the files.
  std::sort(entries.begin(), entries.end(),
            [&order](const QFileInfo& a, const QFileInfo& b) { return order.compare(a.fileName(), b.fileName()) < 0; });
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      if (!entry.isSymLink()) addFolder(entry.filePath(), types, order, into);  // no link loops
    } else if (entry.isFile() && isMedia(entry, types) && !breaksALine(entry.filePath())) {
      into << entry.absoluteFilePath();
    }
  }
}
}  // namespace

QStringList mediaFiles(const QStringList& dropped) {
  const QMimeDatabase types;
  QCollator order;
  order.setNumericMode(true);
  order.setCaseSensitivity(Qt::CaseInsensitive);
  QStringList files;
  for (const QString& path : dropped) {
    const QFileInfo entry(path);
    // A file dropped directly skips the media test that files found in folders must pass.
    if (entry.isDir()) addFolder(entry.absoluteFilePath(), types, order, files);
    else if (!breaksALine(path)) files << entry.absoluteFilePath();
  }
  return files;
}

}  // namespace dropped_files
