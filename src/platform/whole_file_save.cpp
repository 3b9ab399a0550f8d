#include "platform/whole_file_save.h"

#include <QSaveFile>
#include <cerrno>

std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  errno = 0;
  // Unbuffered, so that a short write is seen here: Qt 6.4's buffered flush
  // may drop what the system refused and still commit the shortened file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return SaveFailure{file.error(), errno};
  errno = 0;
  if (file.write(bytes) != bytes.size()) {
    const SaveFailure failure{QFileDevice::WriteError, errno};
    file.cancelWriting();
    return failure;
  }
  errno = 0;
  if (!file.commit()) return SaveFailure{file.error(), errno};
  return std::nullopt;
}
