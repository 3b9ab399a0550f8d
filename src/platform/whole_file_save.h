#pragma once
// Replacing a file's contents without ever leaving a broken file: the bytes go
// to a temporary file beside it, which is renamed over it once complete.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

struct SaveFailure {
  QFileDevice::FileError kind;  // what Qt saw
  int systemError;              // errno at the failure, 0 when none was left
};

// Nothing on success. The folder must exist.
std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes);
