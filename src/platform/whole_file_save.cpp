#include "platform/whole_file_save.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
const QByteArray kMark = QByteArrayLiteral(".quorin-");
constexpr qsizetype kSuffixLength = 6;
// Long names are cut in the temporary's name, which must stay within the
// system's 255 bytes.
constexpr qsizetype kMaxStemBytes = 200;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool isSuffix(QByteArrayView text) {
  if (text.size() != kSuffixLength) return false;
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

QByteArray randomSuffix() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray suffix(kSuffixLength, Qt::Uninitialized);
  for (char& c : suffix) c = kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
  return suffix;
}

// Our own temporaries of this file that no save holds any more: a kill between
// writing and renaming leaves them. Others' files are never touched.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& prefix) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArrayView name(entry->d_name);
    if (!name.startsWith(prefix) || !isSuffix(name.sliced(prefix.size()))) continue;
    const Descriptor fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new temporary, locked for as long as it is open; -1 with errno set when
// none can be made.
int createTemporary(const QByteArray& folder, const QByteArray& prefix, QByteArray* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = folder + '/' + prefix + randomSuffix();
    Descriptor fd(::open(path->constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    ::flock(fd.get(), LOCK_EX);
    // Another save may have taken it for a stale one before the lock was ours.
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_nlink == 0) continue;
    return fd.release();
  }
  errno = EEXIST;
  return -1;
}

int writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t done = ::write(fd, data, size_t(left));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return done < 0 ? errno : ENOSPC;
    data += done;
    left -= done;
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Writing over the file itself, for a file in a folder that may not be written.
std::optional<SaveFailure> writeInPlace(const QByteArray& path, const QByteArray& bytes) {
  Descriptor fd(::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0) return SaveFailure{QFileDevice::OpenError, errno};
  if (const int err = writeAll(fd.get(), bytes)) return SaveFailure{QFileDevice::WriteError, err};
  if (::close(fd.release()) != 0) return SaveFailure{QFileDevice::WriteError, errno};
  return std::nullopt;
}
}  // namespace

std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes,
                                         const std::function<void()>& beforeRename) {
  const QFileInfo info(path);
  if (info.isDir()) return SaveFailure{QFileDevice::OpenError, EISDIR};
  const QByteArray target = QFile::encodeName(info.exists() ? info.canonicalFilePath() : path);
  if (target.isEmpty() || target.contains('\0')) return SaveFailure{QFileDevice::OpenError, EINVAL};
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
  const QByteArray prefix = '.' + target.mid(slash + 1).left(kMaxStemBytes) + kMark;

  struct stat existing {};
  const bool exists = ::stat(target.constData(), &existing) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0) return SaveFailure{QFileDevice::OpenError, errno};

  removeStaleTemporaries(folder, prefix);
  QByteArray temporary;
  Descriptor fd(createTemporary(folder, prefix, &temporary));
  if (fd.get() < 0) {
    const int err = errno;
    if (exists && (err == EACCES || err == EPERM)) return writeInPlace(target, bytes);
    return SaveFailure{QFileDevice::OpenError, err};
  }
  auto fail = [&](QFileDevice::FileError kind, int err) {
    ::unlink(temporary.constData());
    return SaveFailure{kind, err};
  };
  if (exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(QFileDevice::PermissionsError, errno);
  if (const int err = writeAll(fd.get(), bytes)) return fail(QFileDevice::WriteError, err);
  if (beforeRename) beforeRename();
  // The lock is held until the rename is done.
  if (::rename(temporary.constData(), target.constData()) != 0) {
    const int err = errno;
    // A sticky folder keeps others' files from being replaced, not from being written.
    if (err == EACCES || err == EPERM) {
      ::unlink(temporary.constData());
      return writeInPlace(target, bytes);
    }
    return fail(QFileDevice::RenameError, err);
  }
  return std::nullopt;
}
