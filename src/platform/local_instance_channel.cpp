#include "platform/local_instance_channel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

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

QString defaultFolder() {
  const uid_t uid = ::geteuid();
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime, uid)) return runtime;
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
  keepAlive_ = new QTimer(this);
  keepAlive_->setInterval(kKeepAliveMs);
  connect(keepAlive_, &QTimer::timeout, this, &LocalInstanceChannel::keepAlive);
}

void LocalInstanceChannel::acceptConnections() {
  // Beyond the cap, connections wait in the server's queue for a free place.
  while (connections_.size() < size_t(kMaxConnections) && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    if (!isPeerAllowed(peerUid(int(socket->socketDescriptor())), ::geteuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    Connection& connection = connections_[socket];
    connection.deadline = new QTimer(socket);
    connection.deadline->setSingleShot(true);
    connection.deadline->setInterval(kMessageWaitMs);
    connect(connection.deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
    connection.deadline->start();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    if (socket->bytesAvailable() > 0) readFrom(socket);
  }
}

void LocalInstanceChannel::drop(QLocalSocket* socket) {
  if (connections_.erase(socket) == 0) return;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  // A place is free for a connection that waits.
  QTimer::singleShot(0, this, [this] {
    if (server_) acceptConnections();
  });
}

void LocalInstanceChannel::readFrom(QLocalSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  Connection& connection = it->second;
  QByteArray& buffer = connection.buffer;
  buffer += socket->readAll();
  qsizetype used = 0;
  while (buffer.size() - used >= 4) {
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + used);
    if (length > quint32(kMaxMessageBytes)) {
      // Oversized: nothing of this peer can be trusted to line up any more.
      drop(socket);
      return;
    }
    if (buffer.size() - used - 4 < qsizetype(length)) break;
    queue_.push_back(Pending{socket, decodeMessage(buffer.mid(used + 4, length))});
    ++connection.waiting;
    connection.deadline->stop();  // the wait is ours now
    used += 4 + length;
  }
  buffer.remove(0, used);
  processQueue();
}

void LocalInstanceChannel::answered(QLocalSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  // From its answer on, the peer has the same few seconds for its next message.
  if (--it->second.waiting == 0) it->second.deadline->start();
}

void LocalInstanceChannel::keepAlive() {
  for (auto& [socket, connection] : connections_)
    if (connection.waiting > 0 && socket->state() == QLocalSocket::ConnectedState) {
      socket->write(&kStillWorking, 1);
      socket->flush();
    }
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
    if (pending.from && pending.from->state() == QLocalSocket::ConnectedState) {
      pending.from->write(&answer, 1);
      pending.from->flush();
    }
    if (pending.from) answered(pending.from);
  }
  if (queue_.empty()) keepAlive_->stop();
}

bool LocalInstanceChannel::handOver(const QStringList& arguments) {
  resolveFolder();
  if (folder_.isEmpty()) return true;
  QLocalSocket socket;
  auto msLeft = [](const QDeadlineTimer& deadline) { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
  // The first instance may still be between taking the lock and listening.
  const QDeadlineTimer connectBy(kAnswerWaitMs);
  bool connected = false;
  for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt) {
    if (attempt > 0) {
      if (connectBy.hasExpired()) break;
      sleeper_.sleepMs(kConnectPauseMs);
    }
    socket.connectToServer(socketPath());
    connected = socket.waitForConnected(std::clamp(msLeft(connectBy), 1, 1000));
    if (!connected) socket.abort();
  }
  if (!connected) return false;

  // The synchronous send: each message waits for its answer. The receiver
  // says every second that it is still at it; a few seconds of silence mean
  // it is stopped or hung. One that goes away ends the hand-over quietly.
  enum class Sent { Answered, Gone, Silent };
  auto send = [&](MessageKind kind, const QString& text) {
    const QByteArray frame = encodeMessage(kind, text);
    if (frame.size() - 4 > kMaxMessageBytes) return Sent::Answered;  // cannot be sent; go on with the next
    QDeadlineTimer answerBy(kAnswerWaitMs);
    auto failed = [&] { return socket.state() == QLocalSocket::ConnectedState ? Sent::Silent : Sent::Gone; };
    if (socket.write(frame) != frame.size()) return failed();
    while (socket.bytesToWrite() > 0)
      if (answerBy.hasExpired() || !socket.waitForBytesWritten(msLeft(answerBy))) return failed();
    for (;;) {
      while (socket.bytesAvailable() < 1)
        if (answerBy.hasExpired() || !socket.waitForReadyRead(msLeft(answerBy))) return failed();
      char answer = 0;
      if (!socket.getChar(&answer)) return failed();
      if (answer != kStillWorking) return Sent::Answered;
      answerBy.setRemainingTime(kAnswerWaitMs);
    }
  };
  Sent sent = send(MessageKind::Restore, QString());
  for (qsizetype i = 0; i < arguments.size() && sent == Sent::Answered; ++i) sent = send(MessageKind::File, arguments[i]);
  if (sent == Sent::Answered) socket.disconnectFromServer();
  return sent != Sent::Silent;
}
