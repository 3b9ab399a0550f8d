// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/file_bytes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files/text_codec.h"
#include "platform/files/whole_file_save.h"

namespace {
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

QuorinError cannotOpenBecause(const QString& path, const QString& reason) {
  return QuorinError(errors::cannotOpenFile(path).text() + QStringLiteral(": ") + reason);
}

QuorinError tooLarge(const QString& path) {
  return cannotOpenBecause(path, QStringLiteral("larger than %1 MB, too large for a playlist").arg(kMaxListFileBytes >> 20));
}
}  // namespace

QByteArray readFileBytes(const QString& path) {
  const QByteArray name = text::encodeFileName(path);
  if (name.isEmpty() || name.contains('\0')) throw errors::cannotOpenFile(path);
  // A save in place that was killed half-way is settled first.
  finishInterruptedSave(path);
  // Without blocking, so that a FIFO is refused below instead of waiting for a writer.
  const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) throw errors::cannotOpenFile(path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw errors::cannotOpenFile(path);
  if (!S_ISREG(info.st_mode)) throw cannotOpenBecause(path, QStringLiteral("not a regular file"));
  if (info.st_size > kMaxListFileBytes) throw tooLarge(path);

  // The size is only a hint: the file may grow while it is read.
  QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
  qsizetype used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > kMaxListFileBytes) throw tooLarge(path);
      bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, kMaxListFileBytes + 1));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + used, size_t(bytes.size() - used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw errors::cannotOpenFile(path);
    if (got == 0) break;
    used += got;
  }
  bytes.truncate(used);
  return bytes;
}
