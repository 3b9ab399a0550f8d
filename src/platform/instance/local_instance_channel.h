// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instance channel on a per-user lock file and a local socket.
//
// The lock (flock) stands for the running instance: it dies with its process,
// so a crashed instance never blocks the next start. The first instance listens
// on a Unix-domain socket beside the lock (platform/local_socket); a second one
// connects, sends "restore" and then one message per argument, and waits for
// each to be acknowledged after it was handled.
//
// A message is a 4-byte big-endian length and a payload of at most
// kMaxMessageBytes: a QDataStream of a kind byte and a QString. The answer to
// each message is one byte: 'A' handled, 'N' dropped as malformed; while a
// message waits for its handler (a question is open), the receiver sends '.'
// every second, so a sender tells a busy receiver from one that is stopped or
// hung, and gives up on the latter after kAnswerWaitMs.
//
// The receiver serves at most kMaxConnections at a time (others wait their
// turn). A connection that has sent nothing kIdleWaitMs after it connected
// is closed, so idle ones cannot keep a real start waiting: a second start
// writes its first message at once. One that has begun a message has
// kMessageWaitMs from its connection, or from its last answer, to finish it.

#include <QObject>
#include <QPointer>
#include <deque>
#include <optional>
#include <vector>
#include <sys/types.h>

#include "platform/instance/instance_channel.h"

class QSocketNotifier;
class QTimer;
class Sleeper;

namespace instance {
inline constexpr int kMaxMessageBytes = 4 * 1024 * 1024;
inline constexpr int kAnswerWaitMs = 5000;
inline constexpr int kMessageWaitMs = 5000;
inline constexpr int kIdleWaitMs = 300;
inline constexpr int kKeepAliveMs = 1000;
inline constexpr int kMaxConnections = 8;
inline constexpr char kStillWorking = '.';

// The folder of the lock and the socket: $XDG_RUNTIME_DIR when it is a
// private folder of this user and the socket's path in it fits a socket
// address (108 bytes), else /tmp/mirtel-quorin-<uid>, created 0700;
// where that name is taken by someone else, $XDG_CACHE_HOME/mirtel-quorin
// (~/.cache/mirtel-quorin), created 0700, which other users cannot reach
// (its socket reached through the folder's descriptor where its path is too
// long). Empty when none is usable.
QString defaultFolder();
// True when the socket's path in folder fits a socket address.
bool socketPathFits(const QString& folder);
// The first of the candidates that is, or can be made, a private folder of
// uid whose parent no one else can replace it in.
QString firstPrivateFolder(const QStringList& candidates, uid_t uid);
// True when path is a folder owned by uid that no one else may enter.
bool isPrivateFolder(const QString& path, uid_t uid);

// The user id of the process at the other end of a connected Unix-domain socket.
std::optional<uid_t> peerUid(int socketDescriptor);
// Only processes of the same user are served.
bool isPeerAllowed(std::optional<uid_t> peer, uid_t ownUid);

enum class MessageKind : quint8 { Restore = 1, File = 2 };
QByteArray encodeMessage(MessageKind kind, const QString& text);  // with its length
// Decodes one payload (without the length). Nothing when malformed.
struct Message {
  MessageKind kind;
  QString text;
};
std::optional<Message> decodeMessage(const QByteArray& payload);
}  // namespace instance

class LocalInstanceChannel : public QObject, public InstanceChannel {
 public:
  // folder empty: instance::defaultFolder(), looked up when the lock is taken.
  explicit LocalInstanceChannel(Sleeper& sleeper, QString folder = {});
  ~LocalInstanceChannel() override;

  bool claimFirstInstance() override;
  void serve(HandOverHandlers handlers) override;
  bool handOver(const QStringList& arguments) override;

  QString folder() const { return folder_; }
  QString socketPath() const;
  QString lockPath() const;
  int openConnections() const { return int(peers_.size()); }

 private:
  class Peer;  // one accepted connection
  struct Pending {
    QPointer<Peer> from;
    std::optional<instance::Message> message;  // nothing: malformed
  };
  void acceptConnections();
  void readFrom(Peer* peer);
  void drop(Peer* peer);
  void answered(Peer* peer);
  void keepAlive();
  void processQueue();
  void resolveFolder();

  Sleeper& sleeper_;
  QString folder_;
  bool folderResolved_ = false;
  int lockFd_ = -1;
  int listenFd_ = -1;
  QSocketNotifier* listening_ = nullptr;
  QTimer* retry_ = nullptr;
  QTimer* keepAlive_ = nullptr;
  HandOverHandlers handlers_;
  std::vector<Peer*> peers_;  // children of the channel
  std::deque<Pending> queue_;
  bool busy_ = false;
};
