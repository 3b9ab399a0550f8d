// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/whole_file_save.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"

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

// Writes all of bytes at offset; 0 or the error number.
int writeAllAt(int fd, const char* data, qsizetype size, off_t offset) {
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, data, size_t(size), offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return done < 0 ? errno : ENOSPC;
    data += done;
    size -= done;
    offset += done;
  }
  return 0;
}

int writeAll(int fd, const QByteArray& bytes) {
  if (const int err = writeAllAt(fd, bytes.constData(), bytes.size(), 0)) return err;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The whole content of an open file; false when it cannot be read.
bool readAll(int fd, QByteArray* into) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  into->resize(qsizetype(info.st_size));
  qsizetype used = 0;
  while (used < into->size()) {
    const ssize_t got = ::pread(fd, into->data() + used, size_t(into->size() - used), off_t(used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    used += got;
  }
  into->truncate(used);
  return true;
}

// Replaces the contents of an open file by bytes and syncs them; 0 or the
// error number. Without a reservation the write may fail half-way.
int overwrite(int fd, const QByteArray& bytes) {
  if (const int err = writeAllAt(fd, bytes.constData(), bytes.size(), 0)) return err;
  if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

// --- the copy of the old contents while a file is written in place ---

const QByteArray kUndoMagic = QByteArrayLiteral("quorin unfinished save 1\n");

QByteArray undoFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!state.startsWith(QLatin1Char('/'))) state = QDir::homePath() + QStringLiteral("/.local/state");
  return QFile::encodeName(state + QStringLiteral("/mirtel-quorin/unfinished-saves"));
}

QByteArray digest(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// Named after the file it stands for, so that every start finds it.
QByteArray undoPathFor(const QByteArray& target) { return undoFolder() + '/' + digest(target); }

// The copy: the magic line, the file's path and its length, the digest of
// the new contents, then the old contents.
QByteArray undoRecord(const QByteArray& target, const QByteArray& newBytes, const QByteArray& oldBytes) {
  return kUndoMagic + QByteArray::number(target.size()) + '\n' + target + '\n' + digest(newBytes) + '\n' + oldBytes;
}

struct UndoRecord {
  QByteArray newDigest;
  QByteArray oldBytes;
};

std::optional<UndoRecord> parseUndoRecord(const QByteArray& record, const QByteArray& target) {
  if (!record.startsWith(kUndoMagic)) return std::nullopt;
  qsizetype at = kUndoMagic.size();
  const qsizetype lengthEnd = record.indexOf('\n', at);
  if (lengthEnd < 0) return std::nullopt;
  bool ok = false;
  const qsizetype length = record.mid(at, lengthEnd - at).toLongLong(&ok);
  at = lengthEnd + 1;
  if (!ok || length != target.size() || record.size() < at + length + 1) return std::nullopt;
  if (QByteArrayView(record).sliced(at, length) != target || record.at(at + length) != '\n') return std::nullopt;
  at += length + 1;
  const qsizetype digestEnd = record.indexOf('\n', at);
  if (digestEnd < 0) return std::nullopt;
  return UndoRecord{record.mid(at, digestEnd - at), record.mid(digestEnd + 1)};
}

std::optional<SaveFailure> saveByRename(const QByteArray& target, const QByteArray& bytes,
                                        const std::function<void()>& beforeRename, Descriptor* keptOpen);

// Puts the old contents back where a save in place was killed; keeps the new
// ones when they are whole. The copy goes once the file is settled.
void finishUndo(const QByteArray& target) {
  const QByteArray undoPath = undoPathFor(target);
  const Descriptor undo(::open(undoPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (undo.get() < 0) return;
  if (::flock(undo.get(), LOCK_EX | LOCK_NB) != 0) return;  // the save is still at it
  struct stat info {};
  if (::fstat(undo.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink == 0) return;  // just finished
  QByteArray record;
  if (!readAll(undo.get(), &record)) return;
  const std::optional<UndoRecord> parsed = parseUndoRecord(record, target);
  if (!parsed) return;
  const Descriptor file(::open(target.constData(), O_RDWR | O_CLOEXEC));
  if (file.get() < 0) return;
  QByteArray now;
  if (!readAll(file.get(), &now)) return;
  if (digest(now) != parsed->newDigest && overwrite(file.get(), parsed->oldBytes) != 0) return;
  ::unlink(undoPath.constData());
}

// Writing over the file itself, for a file in a folder that may not be written.
std::optional<SaveFailure> writeInPlace(const QByteArray& target, const QByteArray& bytes,
                                        const std::function<void()>& halfWay) {
  const Descriptor fd(::open(target.constData(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return SaveFailure{QFileDevice::OpenError, errno};
  QByteArray old;
  if (!readAll(fd.get(), &old)) return SaveFailure{QFileDevice::ReadError, errno};
  // The space first: a full disk fails here, before any byte of the file
  // changes. Where the file system cannot reserve, a write that fails puts
  // the old bytes back.
  if (bytes.size() > old.size() && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return SaveFailure{QFileDevice::ResourceError, errno};
  // The old contents where a kill cannot touch them.
  const QByteArray folder = undoFolder();
  QDir().mkpath(QFile::decodeName(folder));
  ::chmod(folder.constData(), 0700);
  const QByteArray undoPath = undoPathFor(target);
  Descriptor undo;
  if (const std::optional<SaveFailure> failure = saveByRename(undoPath, undoRecord(target, bytes, old), {}, &undo))
    return failure;

  const qsizetype half = bytes.size() / 2;
  int err = writeAllAt(fd.get(), bytes.constData(), half, 0);
  if (!err && halfWay) halfWay();
  if (!err) err = writeAllAt(fd.get(), bytes.constData() + half, bytes.size() - half, off_t(half));
  if (!err && (::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0)) err = errno;
  if (err) {
    // The old bytes fit where they stood.
    if (overwrite(fd.get(), old) == 0) ::unlink(undoPath.constData());
    return SaveFailure{QFileDevice::WriteError, err};
  }
  ::unlink(undoPath.constData());
  return std::nullopt;
}

// The target's full name, a link followed; empty when it cannot be named.
QByteArray resolvedTarget(const QString& path, bool* exists) {
  const QFileInfo info(path);
  *exists = info.exists();
  QByteArray target = QFile::encodeName(*exists ? info.canonicalFilePath() : path);
  if (target.contains('\0')) target.clear();
  return target;
}

std::optional<SaveFailure> saveByRename(const QByteArray& target, const QByteArray& bytes,
                                        const std::function<void()>& beforeRename, Descriptor* keptOpen) {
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
    if (exists && !keptOpen && (err == EACCES || err == EPERM)) return writeInPlace(target, bytes, beforeRename);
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
    if (!keptOpen && (err == EACCES || err == EPERM)) {
      ::unlink(temporary.constData());
      return writeInPlace(target, bytes, beforeRename);
    }
    return fail(QFileDevice::RenameError, err);
  }
  // The lock goes on with the file, for as long as the caller holds it.
  if (keptOpen) keptOpen->reset(fd.release());
  return std::nullopt;
}
}  // namespace

std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes,
                                         const std::function<void()>& atWorstMoment) {
  if (QFileInfo(path).isDir()) return SaveFailure{QFileDevice::OpenError, EISDIR};
  bool exists = false;
  const QByteArray target = resolvedTarget(path, &exists);
  if (target.isEmpty()) return SaveFailure{QFileDevice::OpenError, EINVAL};
  if (exists) finishUndo(target);
  return saveByRename(target, bytes, atWorstMoment, nullptr);
}

void finishInterruptedSave(const QString& path) {
  bool exists = false;
  const QByteArray target = resolvedTarget(path, &exists);
  if (exists && !target.isEmpty()) finishUndo(target);
}

QString saveFailureCause(const SaveFailure& failure) {
  if (failure.systemError != 0) return errors::ioErrorText(errors::ioCodeForErrno(failure.systemError));
  switch (failure.kind) {
    case QFileDevice::ReadError: return errors::ioErrorText(100);
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: return errors::ioErrorText(101);
    default: return errors::ioErrorText(5);
  }
}
