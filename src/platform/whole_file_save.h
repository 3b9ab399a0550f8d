#pragma once
// Replacing a file's contents without ever leaving a broken file: the bytes go
// to a temporary file beside it, which is renamed over it once complete. The
// temporary is hidden and named after the file: ".list.qrl.quorin-XXXXXX".
// One left behind by a killed save is removed at the next save of that file;
// one that a running save holds (it is locked) is left alone. Where the
// folder may not be written but the file may, the file is written in place.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

struct SaveFailure {
  QFileDevice::FileError kind;  // what went wrong, in Qt's terms
  int systemError;              // errno at the failure, 0 when none was left
};

// Nothing on success. The folder must exist. A link is followed: the file it
// names is replaced, the link stays. beforeRename runs once the bytes are on
// disk, just before the rename (tests stop the process there).
std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes,
                                         const std::function<void()>& beforeRename = {});
