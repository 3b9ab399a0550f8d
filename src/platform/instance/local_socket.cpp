// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/local_socket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace local_socket {
namespace {
// An open folder, for as long as an address through it is in use.
struct FolderHandle {
  int fd = -1;
  FolderHandle() = default;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle() {
    // Stays -1 when the path fitted directly and no folder was opened. Otherwise the descriptor
    // must outlive the bind or connect, because /proc/self/fd/N resolves only while N is open.
    if (fd >= 0) ::close(fd);
  }
};

bool fillAddress(const QByteArray& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The name must be shorter than the array: with 108 bytes, 107 fit, and the zeroed byte after
  // them ends the string for calls that take sun_path as a path.
  if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  return true;
}

// The address of path. One longer than sun_path holds (108 bytes) is reached
// through a descriptor of its folder, /proc/self/fd/N/name, which the kernel
// follows to the folder itself. False with errno set when neither fits.
bool addressOf(const QString& path, sockaddr_un& address, FolderHandle& folder) {
  const QByteArray name = QFile::encodeName(path);
  if (fillAddress(name, address)) return true;
  const qsizetype slash = name.lastIndexOf('/');
  if (name.isEmpty() || slash < 0) {
    errno = ENAMETOOLONG;
    return false;
  }
  // O_PATH gives a handle for path lookup only, so the folder need not be readable. A slash at
  // index 0 means the root folder, whose name left(0) would lose.
  folder.fd = ::open(slash == 0 ? "/" : name.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) return false;
  // mid(slash) keeps the slash: for /a/b/s with descriptor 7, slash is 4, /a/b is opened and the
  // address becomes /proc/self/fd/7/s.
  if (fillAddress("/proc/self/fd/" + QByteArray::number(folder.fd) + name.mid(slash), address)) return true;
  errno = ENAMETOOLONG;
  return false;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

int msLeft(const QDeadlineTimer& deadline) {
  // An expired deadline gives 0, which makes poll look once without blocking; the upper bound of
  // an hour keeps the value within an int.
  return int(std::clamp<qint64>(deadline.remainingTime(), 0, 60 * 60 * 1000));
}

// Waits until fd is ready for events; false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // The time left is worked out anew each round, so interrupting signals cannot stretch the
    // wait.
    const int ready = ::poll(&entry, 1, msLeft(deadline));
    // poll also reports a hang-up or error here, so true does not promise data or room; the
    // caller's next read or send finds out which it was.
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}
}  // namespace

int listenAt(const QString& path) {
  sockaddr_un address;
  FolderHandle folder;
  if (!addressOf(path, address, folder)) return -1;
  const int fd = newSocket();
  if (fd < 0) return -1;
  ::unlink(address.sun_path);
  // The folder is private already; the file is the owner's alone as well.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // Kept because close may overwrite errno, which the caller is to see from the step that
    // failed.
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int acceptNext(int listener) {
  for (;;) {
    // On Linux an accepted socket does not inherit these flags from the listener, so they are
    // asked for again.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int connectTo(const QString& path) {
  sockaddr_un address;
  FolderHandle folder;
  if (!addressOf(path, address, folder)) return -1;
  const int fd = newSocket();
  if (fd < 0) return -1;
  int result;
  do {
    // A Unix-domain connect succeeds or fails at once even on a non-blocking socket, so there is
    // no pending state to poll for.
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void closeSocket(int fd) {
  if (fd >= 0) ::close(fd);
}

bool readAvailable(int fd, QByteArray& into) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, qsizetype(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // An empty socket means the peer is still there; a read of 0 is the end of the stream and
    // gives false.
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

bool sendNow(int fd, const char* bytes, qsizetype size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, bytes, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    // Bytes taken by earlier rounds are not withdrawn, so after false the peer may hold part of
    // the data.
    if (sent <= 0) return false;
    bytes += sent;
    size -= sent;
  }
  return true;
}

Wait writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  const char* next = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t sent = ::send(fd, next, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      next += sent;
      left -= sent;
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The deadline spans the whole write but is consulted only when the socket is full; on
      // TimedOut part of the bytes may have gone.
      if (!waitFor(fd, POLLOUT, deadline)) return Wait::TimedOut;
    } else {
      return Wait::Closed;
    }
  }
  return Wait::Done;
}

Wait readByte(int fd, char& byte, const QDeadlineTimer& deadline) {
  for (;;) {
    // Takes a single byte, leaving later ones in the socket for the next call.
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) return Wait::Done;
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 is tested first because read sets errno only when it fails.
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Wait::Closed;
    if (!waitFor(fd, POLLIN, deadline)) return Wait::TimedOut;
  }
}
}  // namespace local_socket
