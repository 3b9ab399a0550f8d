// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/xdg_association_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>

#include "platform/errors.h"
#include "platform/desktop/png_image.h"
#include "platform/files/text_codec.h"
#include "platform/files/whole_file_save.h"
#include "platform/desktop/xdg_key_files.h"

namespace xdg {
namespace {
// Reads and writes the desktop's association for *.qrl files. Reading goes from a file name to a
// MIME type through the glob lists, from the type to a desktop entry id through the default lists
// and caches, and from the id to the entry's Exec value; a step that finds nothing ends in the
// caller's fallback. Writing saves four files in the user's data and config folders and then runs
// the database updates. The lookups walk dataDirs() and configDirs() in order, the user's own
// folder first.
const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kEntryGroup = QStringLiteral("Desktop Entry");

QString mimeType() { return QString::fromLatin1(kMimeType); }

std::optional<QString> readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return text::decodeFileText(file.readAll());
}

// The first item of a ";"-separated list.
QString firstItem(const QString& list) { return list.section(QLatin1Char(';'), 0, 0).trimmed(); }

// mimeapps.list files in the order of the XDG rules: desktop-specific first.
QStringList mimeappsLists(const QString& folder) {
  QStringList lists;
  // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME" the order is ubuntu-mimeapps.list,
  // gnome-mimeapps.list, mimeapps.list; when it is unset, the last one stands alone.
  for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    lists << folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
  lists << folder + QStringLiteral("/mimeapps.list");
  return lists;
}

// A failed save throws, which ends writeEntries there: files saved before it stay, and the updates
// are not run.
void saveFile(const QString& path, const QByteArray& bytes) {
  // Where the folder cannot be made, the save says why.
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (const std::optional<SaveFailure> failure = saveWholeFile(path, bytes))
    throw errors::cannotCreateFile(path, saveFailureCause(*failure));
}
}  // namespace

QString mimeTypeForName(const QString& fileName) {
  // In each folder a readable globs2 is used alone, even when nothing in it matches; globs has no
  // weights, so its matches count as 50. A later folder must have a strictly greater weight to
  // replace an earlier match.
  std::optional<GlobMatch> best;
  for (const QString& dir : dataDirs()) {
    std::optional<GlobMatch> match;
    if (auto globs2 = readText(dir + QStringLiteral("/mime/globs2")))
      match = matchGlobs(*globs2, true, fileName);
    else if (auto globs = readText(dir + QStringLiteral("/mime/globs")))
      match = matchGlobs(*globs, false, fileName);
    // Earlier folders win ties.
    if (match && (!best || match->weight > best->weight)) best = match;
  }
  return best ? best->type : QString();
}

QString desktopEntryPath(const QString& desktopId) {
  // Ids spell subfolders with dashes, so one with a slash is refused instead of being used as a
  // path.
  if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) return QString();
  for (const QString& dir : dataDirs()) {
    // "vendor-name.desktop" may also live at "vendor/name.desktop".
    QString relative = desktopId;
    for (;;) {
      const QString path = dir + QStringLiteral("/applications/") + relative;
      if (QFileInfo(path).isFile()) return path;
      // Each round turns the leftmost dash left into a slash: "a-b-c.desktop" is tried first, then
      // "a/b-c.desktop", then "a/b/c.desktop". The loop ends when no dash is left.
      const qsizetype dash = relative.indexOf(QLatin1Char('-'));
      if (dash < 0) break;
      relative[dash] = QLatin1Char('/');
    }
  }
  return QString();
}

QString defaultDesktopId(const QString& type) {
  const QString key = type;
  // The order decides the result: config folders come before data folders, and the first usable
  // default wins.
  QStringList lists;
  for (const QString& dir : configDirs()) lists << mimeappsLists(dir);
  for (const QString& dir : dataDirs()) lists << mimeappsLists(dir + QStringLiteral("/applications"));
  for (const QString& list : lists) {
    const auto text = readText(list);
    if (!text) continue;
    const auto value = keyValue(*text, kDefaultGroup, key);
    if (!value) continue;
    const QString id = firstItem(*value);
    // A default whose entry is not installed is passed over, and the search goes on with the next
    // list.
    if (!desktopEntryPath(id).isEmpty()) return id;
  }
  // The older caches name a default without any check.
  for (const QString& dir : dataDirs()) {
    for (const QString& name : {QStringLiteral("defaults.list"), QStringLiteral("mimeinfo.cache")}) {
      const auto text = readText(dir + QStringLiteral("/applications/") + name);
      if (!text) continue;
      for (const QString& group : {kDefaultGroup, QStringLiteral("MIME Cache")}) {
        const auto value = keyValue(*text, group, key);
        if (value && !firstItem(*value).isEmpty()) return firstItem(*value);
      }
    }
  }
  // Last, any installed entry that lists the type, the highest preference first.
  QString bestId;
  // Below zero, so that an entry with a missing or unreadable InitialPreference, which counts as
  // 0, can still be chosen. Equal preferences keep the entry found first.
  int bestPreference = -1;
  for (const QString& dir : dataDirs()) {
    const QString applications = dir + QStringLiteral("/applications");
    QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const auto text = readText(path);
      if (!text) continue;
      const auto types = keyValue(*text, kEntryGroup, QStringLiteral("MimeType"));
      if (!types || !types->split(QLatin1Char(';')).contains(type)) continue;
      const int preference = keyValue(*text, kEntryGroup, QStringLiteral("InitialPreference")).value_or(QString()).toInt();
      if (preference > bestPreference) {
        bestPreference = preference;
        // The reverse of the search in desktopEntryPath: "kde/foo.desktop" below applications gets
        // the id "kde-foo.desktop".
        bestId = QDir(applications).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
      }
    }
  }
  return bestId;
}

QString mimePackageText() {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>Mirtel Quorin PlayList File</comment>\n"
             "    <icon name=\"%2\"/>\n"
             // Above the usual 50, so that this program's type wins over a
             // package of another program that claims *.qrl too.
             "    <glob pattern=\"*.qrl\" weight=\"80\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(mimeType(), QString::fromLatin1(kIconName));
}

// The values go into one arg() call, which fills the places in a single pass. With chained calls,
// a "%2" within the program path would be taken for a place to fill.
QString desktopEntryText(const QString& programPath) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Mirtel Quorin\n"
             "Comment=Mirtel Quorin PlayList File\n"
             "Exec=%1\n"
             "Icon=%2\n"
             "MimeType=%3;\n"
             // Only for opening lists: the menus show the installed entry.
             "NoDisplay=true\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Player;\n")
      .arg(execValue(programPath), QString::fromLatin1(kIconName), mimeType());
}
}  // namespace xdg

using namespace xdg;

// Keeps the three functions without calling them; they run in writeEntries.
XdgAssociationStore::XdgAssociationStore(Picture icon, MimeUpdate update, DesktopUpdate desktopUpdate)
    : icon_(std::move(icon)), update_(std::move(update)), desktopUpdate_(std::move(desktopUpdate)) {}

// The name is a sample to match against the globs; no such file has to exist.
QString XdgAssociationStore::readFileClass(const QString& fallback) {
  const QString type = mimeTypeForName(QStringLiteral("playlist.qrl"));
  if (type.isEmpty()) return fallback;
  const QString id = defaultDesktopId(type);
  return id.isEmpty() ? fallback : id;
}

// Takes the desktop entry id that readFileClass returns. The Exec value keeps its escapes, as
// runsProgram expects to decode them itself.
QString XdgAssociationStore::readOpenCommand(const QString& fileClass, const QString& fallback) {
  const QString path = desktopEntryPath(fileClass);
  if (path.isEmpty()) return fallback;
  const auto text = readText(path);
  if (!text) return fallback;
  return keyValue(*text, kEntryGroup, QStringLiteral("Exec")).value_or(fallback);
}

// The same text that desktopEntryText puts after "Exec=", escapes included, so it compares
// directly with what readOpenCommand returns.
QString XdgAssociationStore::expectedCommand(const QString& programPath) const { return execValue(programPath); }

bool XdgAssociationStore::runsProgram(const QString& command, const QString& programPath) const {
  const std::optional<QStringList> arguments = execArguments(command);
  // Exactly a program and one file code: a command with an extra option, or with no file code,
  // does not count.
  if (!arguments || arguments->size() != 2) return false;
  if (arguments->at(1) != QLatin1String("%f") && arguments->at(1) != QLatin1String("%F")) return false;
  QString program = arguments->at(0);
  if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
  if (program.isEmpty()) return false;
  // Canonical paths resolve symbolic links, so a link to the program counts as the program. The
  // path is empty for a file that does not exist, and the check keeps two missing files from
  // comparing equal.
  const QString canonical = QFileInfo(program).canonicalFilePath();
  return !canonical.isEmpty() && canonical == QFileInfo(programPath).canonicalFilePath();
}

void XdgAssociationStore::writeEntries(const QString& programPath) {
  const QString data = dataHome();
  // The four entries in their order: the type of *.qrl with its comment, the
  // icon, the open command; then the default.
  saveFile(data + QStringLiteral("/mime/packages/mirtel-quorin.xml"), text::encodeFileText(mimePackageText()));

  // Without a picture function the icon file is still written, with no bytes.
  saveFile(data + QStringLiteral("/icons/hicolor/128x128/apps/") + QString::fromLatin1(kIconName) +
               QStringLiteral(".png"),
           icon_ ? png::encode(icon_().toImage()) : QByteArray());

  saveFile(data + QStringLiteral("/applications/") + QString::fromLatin1(kDesktopId),
           text::encodeFileText(desktopEntryText(programPath)));

  const QString mimeapps = configHome() + QStringLiteral("/mimeapps.list");
  QByteArray old;
  {
    // This file also holds the user's other defaults. One that exists but cannot be opened
    // therefore throws, as going on with empty bytes would overwrite them; a missing file leaves
    // the bytes empty and is created. The block closes the file before the save replaces it.
    QFile file(mimeapps);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) throw errors::cannotOpenFile(mimeapps);
    if (file.isOpen()) old = file.readAll();
  }
  saveFile(mimeapps, withKeyValue(old, QByteArrayLiteral("Default Applications"), QByteArray(kMimeType),
                                  QByteArray(kDesktopId)));

  // Run last, because the tools read the files saved above. An empty function skips its update.
  if (update_) update_(data + QStringLiteral("/mime"));
  if (desktopUpdate_) desktopUpdate_(data + QStringLiteral("/applications"));
}

void XdgAssociationStore::startMimeUpdate(const QString& mimeFolder) {
  // Detached: the database is compiled while the start goes on.
  QProcess::startDetached(QStringLiteral("update-mime-database"), {mimeFolder});
}

void XdgAssociationStore::startDesktopUpdate(const QString& applicationsFolder) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (!tool.isEmpty()) QProcess::startDetached(tool, {applicationsFolder});
}
