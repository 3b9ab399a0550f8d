// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/local_instance_channel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/instance/local_socket.h"
#include "platform/platform_log.h"
#include "platform/sleeper.h"

namespace instance {
namespace {
const QString kLockName = QStringLiteral("MirtelQuorinSemaphore.lock");
const QString kSocketName = QStringLiteral("mirtel-quorin.socket");
// How long a second instance waits for a first one that holds the lock but
// does not listen yet (it is between taking the lock and listening).
constexpr int kConnectAttempts = 100;
constexpr int kConnectPauseMs = 50;
}  // namespace

bool isPrivateFolder(const QString& path, uid_t uid) {
  struct stat st;
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

namespace {
// No one but uid and root can rename or replace what lies in the folder.
bool isSafeParent(const QString& path, uid_t uid) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != uid && st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}
}  // namespace

QString firstPrivateFolder(const QStringList& candidates, uid_t uid) {
  for (const QString& folder : candidates) {
    if (!folder.startsWith(QLatin1Char('/'))) continue;
    const QString parent = QFileInfo(folder).absolutePath();
    ::mkdir(QFile::encodeName(parent).constData(), 0700);
    // mkdir fails on anything already there; then it must be ours and private.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (isSafeParent(parent, uid) && isPrivateFolder(folder, uid)) return folder;
  }
  return {};
}

bool socketPathFits(const QString& folder) {
  return QFile::encodeName(folder + QLatin1Char('/') + kSocketName).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString defaultFolder() {
  const uid_t uid = ::geteuid();
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime, uid)) {
    if (socketPathFits(runtime)) return runtime;
    // Reached the long way, a socket there would still work; a short name is
    // plainer for every tool that looks at it.
    qCInfo(lcInstance) << "XDG_RUNTIME_DIR" << runtime << "is too long for a socket address of"
                       << sizeof(sockaddr_un::sun_path) << "bytes: meeting in the next folder";
  }
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!cache.startsWith(QLatin1Char('/'))) cache = QDir::homePath() + QStringLiteral("/.cache");
  // Every start of this user walks the same list, so all of them meet in the
  // same folder; another user who takes the /tmp name only moves them on.
  return firstPrivateFolder({QStringLiteral("/tmp/mirtel-quorin-%1").arg(uid), cache + QStringLiteral("/mirtel-quorin")},
                            uid);
}

std::optional<uid_t> peerUid(int socketDescriptor) {
  struct ucred credentials;
  socklen_t size = sizeof credentials;
  if (socketDescriptor < 0 ||
      ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials)
    return std::nullopt;
  return credentials.uid;
}

bool isPeerAllowed(std::optional<uid_t> peer, uid_t ownUid) { return peer && *peer == ownUid; }

QByteArray encodeMessage(MessageKind kind, const QString& text) {
  QByteArray payload;
  {
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint8(kind) << text;
  }
  QByteArray frame(4, Qt::Uninitialized);
  qToBigEndian<quint32>(quint32(payload.size()), frame.data());
  return frame + payload;
}

std::optional<Message> decodeMessage(const QByteArray& payload) {
  QDataStream in(payload);
  in.setVersion(QDataStream::Qt_6_0);
  quint8 kind = 0;
  QString text;
  in >> kind >> text;
  if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
  if (kind != quint8(MessageKind::Restore) && kind != quint8(MessageKind::File)) return std::nullopt;
  return Message{MessageKind(kind), text};
}
}  // namespace instance

using namespace instance;

// An accepted connection: its socket, the start of its next message, and the
// time it has left to finish it.
class LocalInstanceChannel::Peer : public QObject {
 public:
  Peer(int socket, QObject* parent)
      : QObject(parent), fd(socket), reading(new QSocketNotifier(socket, QSocketNotifier::Read, this)),
        deadline(new QTimer(this)) {
    deadline->setSingleShot(true);
    deadline->setInterval(kIdleWaitMs);
    connected_.start();
  }
  ~Peer() override { close(); }
  bool connected() const { return fd >= 0; }
  void send(char byte) {
    if (connected()) local_socket::sendNow(fd, &byte, 1);
  }
  void close() {
    if (!connected()) return;
    reading->setEnabled(false);
    deadline->stop();
    local_socket::closeSocket(fd);
    fd = -1;
  }

  // The first bytes: from now on it has the time of one that is mid-message.
  void heard() {
    if (spoken) return;
    spoken = true;
    deadline->setInterval(kMessageWaitMs);
    if (deadline->isActive()) deadline->start(int(std::max<qint64>(0, kMessageWaitMs - connected_.elapsed())));
  }

  int fd;
  QSocketNotifier* reading;
  QTimer* deadline;
  QByteArray buffer;    // the start of the next message
  int waiting = 0;      // its messages not answered yet
  bool spoken = false;  // it has sent something

 private:
  QElapsedTimer connected_;
};

LocalInstanceChannel::LocalInstanceChannel(Sleeper& sleeper, QString folder)
    : sleeper_(sleeper), folder_(std::move(folder)), folderResolved_(!folder_.isEmpty()) {}

LocalInstanceChannel::~LocalInstanceChannel() {
  if (listenFd_ >= 0) {
    listening_->setEnabled(false);
    local_socket::closeSocket(listenFd_);
    ::unlink(QFile::encodeName(socketPath()).constData());
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

void LocalInstanceChannel::resolveFolder() {
  if (!folderResolved_) folder_ = defaultFolder();
  folderResolved_ = true;
}

QString LocalInstanceChannel::socketPath() const { return folder_ + QLatin1Char('/') + kSocketName; }
QString LocalInstanceChannel::lockPath() const { return folder_ + QLatin1Char('/') + kLockName; }

bool LocalInstanceChannel::claimFirstInstance() {
  resolveFolder();
  // Without a private folder there is no safe place to meet: every start
  // runs on its own.
  if (folder_.isEmpty()) return true;
  if (lockFd_ >= 0) return true;
  const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return true;
  }
  const int error = errno;
  ::close(fd);
  return error != EWOULDBLOCK;
}

void LocalInstanceChannel::serve(HandOverHandlers handlers) {
  handlers_ = std::move(handlers);
  if (lockFd_ < 0 || listenFd_ >= 0) return;  // no lock held: nothing to serve on
  // We hold the lock, so a socket file left there belongs to a dead instance.
  listenFd_ = local_socket::listenAt(socketPath());
  if (listenFd_ < 0) {
    qCInfo(lcInstance) << "cannot listen at" << socketPath() << ::strerror(errno);
    return;
  }
  listening_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, &LocalInstanceChannel::acceptConnections);
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(kConnectPauseMs);
  connect(retry_, &QTimer::timeout, this, &LocalInstanceChannel::processQueue);
  keepAlive_ = new QTimer(this);
  keepAlive_->setInterval(kKeepAliveMs);
  connect(keepAlive_, &QTimer::timeout, this, &LocalInstanceChannel::keepAlive);
}

void LocalInstanceChannel::acceptConnections() {
  // Beyond the cap, connections wait in the listening socket's queue for a free place.
  while (peers_.size() < size_t(kMaxConnections)) {
    const int fd = local_socket::acceptNext(listenFd_);
    if (fd < 0) break;
    if (!isPeerAllowed(peerUid(fd), ::geteuid())) {
      local_socket::closeSocket(fd);
      continue;
    }
    Peer* peer = new Peer(fd, this);
    peers_.push_back(peer);
    connect(peer->deadline, &QTimer::timeout, this, [this, peer] { drop(peer); });
    connect(peer->reading, &QSocketNotifier::activated, this, [this, peer] { readFrom(peer); });
    peer->deadline->start();
  }
  listening_->setEnabled(peers_.size() < size_t(kMaxConnections));
}

void LocalInstanceChannel::drop(Peer* peer) {
  const auto it = std::find(peers_.begin(), peers_.end(), peer);
  if (it == peers_.end()) return;
  peers_.erase(it);
  peer->close();
  peer->deleteLater();
  // A place is free for a connection that waits.
  if (listening_) listening_->setEnabled(true);
}

void LocalInstanceChannel::readFrom(Peer* peer) {
  if (std::find(peers_.begin(), peers_.end(), peer) == peers_.end()) return;
  QByteArray& buffer = peer->buffer;
  const bool open = local_socket::readAvailable(peer->fd, buffer);
  if (!buffer.isEmpty()) peer->heard();
  qsizetype used = 0;
  while (buffer.size() - used >= 4) {
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + used);
    if (length > quint32(kMaxMessageBytes)) {
      // Oversized: nothing of this peer can be trusted to line up any more.
      drop(peer);
      return;
    }
    if (buffer.size() - used - 4 < qsizetype(length)) break;
    queue_.push_back(Pending{peer, decodeMessage(buffer.mid(used + 4, length))});
    ++peer->waiting;
    peer->deadline->stop();  // the wait is ours now
    used += 4 + length;
  }
  buffer.remove(0, used);
  if (!open) drop(peer);
  processQueue();
}

void LocalInstanceChannel::answered(Peer* peer) {
  if (std::find(peers_.begin(), peers_.end(), peer) == peers_.end()) return;
  // From its answer on, the peer has the same few seconds for its next message.
  if (--peer->waiting == 0) peer->deadline->start();
}

void LocalInstanceChannel::keepAlive() {
  for (Peer* peer : peers_)
    if (peer->waiting > 0) peer->send(kStillWorking);
}

void LocalInstanceChannel::processQueue() {
  // One message at a time: a handler that opens a dialog runs a nested event
  // loop, and messages arriving meanwhile wait for it to finish.
  if (busy_) return;
  busy_ = true;
  // Whatever a handler throws, the next message is not held up for ever.
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  if (!keepAlive_->isActive()) keepAlive_->start();
  while (!queue_.empty()) {
    if (handlers_.ready && !handlers_.ready()) {
      retry_->start();
      break;
    }
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    char answer = 'N';
    if (pending.message) {
      answer = 'A';
      try {
        if (pending.message->kind == MessageKind::Restore) {
          if (handlers_.restore) handlers_.restore();
        } else if (handlers_.openFile) {
          handlers_.openFile(pending.message->text);
        }
      } catch (const QuorinError& e) {
        // The handlers report their own failures; the sender is answered all the same.
        qCInfo(lcInstance) << "a hand-over failed:" << e.text();
      }
    }
    if (pending.from) {
      pending.from->send(answer);
      answered(pending.from);
    }
  }
  if (queue_.empty()) keepAlive_->stop();
}

bool LocalInstanceChannel::handOver(const QStringList& arguments) {
  resolveFolder();
  if (folder_.isEmpty()) return true;
  // The first instance may still be between taking the lock and listening.
  const QDeadlineTimer connectBy(kAnswerWaitMs);
  int fd = -1;
  for (int attempt = 0; attempt < kConnectAttempts && fd < 0; ++attempt) {
    if (attempt > 0) {
      if (connectBy.hasExpired()) break;
      sleeper_.sleepMs(kConnectPauseMs);
    }
    fd = local_socket::connectTo(socketPath());
  }
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { local_socket::closeSocket(fd); }
  } closer{fd};

  // The synchronous send: each message waits for its answer. The receiver
  // says every second that it is still at it; a few seconds of silence mean
  // it is stopped or hung. One that goes away ends the hand-over quietly.
  using local_socket::Wait;
  auto send = [&](MessageKind kind, const QString& text) {
    const QByteArray frame = encodeMessage(kind, text);
    if (frame.size() - 4 > kMaxMessageBytes) return Wait::Done;  // cannot be sent; go on with the next
    QDeadlineTimer answerBy(kAnswerWaitMs);
    if (const Wait written = local_socket::writeAll(fd, frame, answerBy); written != Wait::Done) return written;
    for (;;) {
      char answer = 0;
      if (const Wait read = local_socket::readByte(fd, answer, answerBy); read != Wait::Done) return read;
      if (answer != kStillWorking) return Wait::Done;
      answerBy.setRemainingTime(kAnswerWaitMs);
    }
  };
  Wait sent = send(MessageKind::Restore, QString());
  for (qsizetype i = 0; i < arguments.size() && sent == Wait::Done; ++i) sent = send(MessageKind::File, arguments[i]);
  return sent != Wait::TimedOut;
}
