#include "platform/local_instance_channel.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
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

QString defaultFolder() {
  const uid_t uid = ::geteuid();
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime, uid)) return runtime;
  const QString fallback = QStringLiteral("/tmp/mirtel-quorin-%1").arg(uid);
  // mkdir fails on anything already there; then it must be ours and private.
  ::mkdir(QFile::encodeName(fallback).constData(), 0700);
  return isPrivateFolder(fallback, uid) ? fallback : QString();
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

LocalInstanceChannel::LocalInstanceChannel(Sleeper& sleeper, QString folder)
    : sleeper_(sleeper), folder_(std::move(folder)), folderResolved_(!folder_.isEmpty()) {}

LocalInstanceChannel::~LocalInstanceChannel() {
  if (server_) server_->close();  // removes the socket file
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
  if (lockFd_ < 0 || server_) return;  // no lock held: nothing to serve on
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock, so a socket file left there belongs to a dead instance.
  QLocalServer::removeServer(socketPath());
  if (!server_->listen(socketPath())) {
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &LocalInstanceChannel::acceptConnections);
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(kConnectPauseMs);
  connect(retry_, &QTimer::timeout, this, &LocalInstanceChannel::processQueue);
}

void LocalInstanceChannel::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!isPeerAllowed(peerUid(int(socket->socketDescriptor())), ::geteuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    buffers_[socket];
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      buffers_.erase(socket);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) readFrom(socket);
  }
}

void LocalInstanceChannel::readFrom(QLocalSocket* socket) {
  auto it = buffers_.find(socket);
  if (it == buffers_.end()) return;
  QByteArray& buffer = it->second;
  buffer += socket->readAll();
  qsizetype used = 0;
  while (buffer.size() - used >= 4) {
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + used);
    if (length > quint32(kMaxMessageBytes)) {
      // Oversized: nothing of this peer can be trusted to line up any more.
      buffers_.erase(it);
      socket->abort();
      return;
    }
    if (buffer.size() - used - 4 < qsizetype(length)) break;
    queue_.push_back(Pending{socket, decodeMessage(buffer.mid(used + 4, length))});
    used += 4 + length;
  }
  buffer.remove(0, used);
  processQueue();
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
    if (pending.from && pending.from->state() == QLocalSocket::ConnectedState) {
      pending.from->write(&answer, 1);
      pending.from->flush();
    }
  }
}

void LocalInstanceChannel::handOver(const QStringList& arguments) {
  resolveFolder();
  if (folder_.isEmpty()) return;
  QLocalSocket socket;
  bool connected = false;
  for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt) {
    if (attempt > 0) sleeper_.sleepMs(kConnectPauseMs);
    socket.connectToServer(socketPath());
    connected = socket.waitForConnected(1000);
    if (!connected) socket.abort();
  }
  if (!connected) return;

  // The synchronous send: each message waits for its answer, without a
  // time-out; a receiver that goes away ends the wait.
  auto send = [&socket](MessageKind kind, const QString& text) {
    const QByteArray frame = encodeMessage(kind, text);
    if (frame.size() - 4 > kMaxMessageBytes) return true;  // cannot be sent; go on with the next
    if (socket.write(frame) != frame.size()) return false;
    while (socket.bytesToWrite() > 0)
      if (!socket.waitForBytesWritten(-1)) return false;
    while (socket.bytesAvailable() < 1)
      if (!socket.waitForReadyRead(-1)) return false;
    char answer = 0;
    return socket.getChar(&answer);
  };
  if (!send(MessageKind::Restore, QString())) return;
  for (const QString& argument : arguments)
    if (!send(MessageKind::File, argument)) return;
  socket.disconnectFromServer();
}
