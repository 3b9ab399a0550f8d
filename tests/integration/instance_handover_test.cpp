// SPDX-License-Identifier: GPL-3.0-or-later
// Two real processes: this test is the running instance (real windows on
// fakes, the real channel), build/quorin started a second time hands over.

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "app/main_window.h"
#include "platform/instance/local_instance_channel.h"
#include "platform/instance/local_socket.h"
#include "platform/desktop/xdg_association_store.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/media_fixtures.h"
#include "support/run_tool.h"
#include "support/test_bed.h"

namespace {

// The real channel, with what it hands to the window on the way.
class RecordingChannel : public InstanceChannel {
 public:
  explicit RecordingChannel(Sleeper& sleeper) : real(sleeper) {}
  bool claimFirstInstance() override { return real.claimFirstInstance(); }
  void serve(HandOverHandlers handlers) override {
    // The handlers are captured by value because the parameter is gone once serve() returns, while
    // the channel calls them later. Each name is noted before it is passed on, so the record keeps
    // the order of arrival. "ready" goes through unrecorded.
    real.serve(HandOverHandlers{handlers.ready,
                                [this, restore = handlers.restore] {
                                  received << QStringLiteral("<restore>");
                                  restore();
                                },
                                [this, open = handlers.openFile](const QString& name) {
                                  received << name;
                                  open(name);
                                }});
  }
  bool handOver(const QStringList& arguments) override { return real.handOver(arguments); }
  LocalInstanceChannel real;
  QStringList received;
};

// Waits for a signal while the event loop runs; false when the guard ran out.
template <class Sender, class Signal>
bool waitFor(Sender* sender, Signal signal, int guardMs = 30000) {
  // The loop is also the context object of the connection, so the connection ends with this call.
  // A signal emitted before the connect is not noticed; callers must get here before the event
  // loop can deliver it.
  QEventLoop loop;
  bool fired = false;
  QObject::connect(sender, signal, &loop, [&] {
    fired = true;
    loop.quit();
  });
  // The guard ends the loop without setting fired, which is how a timeout differs from the signal.
  QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
  loop.exec();
  return fired;
}

// Waits, the event loop running, until a thread has ended; its end is looked
// at after the connection is made, so an end that came first is not missed.
bool waitForThread(QThread* thread, int guardMs = 30000) {
  QEventLoop loop;
  QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
  if (!thread->isFinished()) loop.exec();
  return thread->isFinished();
}

struct RunningInstance {
  // The channel is placed in the services before create(), because the windows start serving
  // through it. With create set to false no window exists and the lock stays free, so a test can
  // let a real process become the first instance.
  explicit RunningInstance(bool create = true) : channel(bed.sleeper) {
    bed.writeZeroSettingsFile();
    bed.services->instance = &channel;
    // The association of build/quorin in place, so that the second starts
    // only read it and leave nothing running behind them.
    XdgAssociationStore({}, [](const QString& mime) {
      QProcess::execute(QStringLiteral("update-mime-database"), {mime});
    }).writeEntries(QFileInfo(QStringLiteral(QUORIN_BINARY)).canonicalFilePath());
    if (create) {
      // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
      // used in a constructor.
      EXPECT_TRUE(bed.create());
    }
  }
  // Starts build/quorin with these arguments in folder and waits until it ended.
  int secondStart(const QStringList& arguments, const QString& folder = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), bed.dir.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(folder.isEmpty() ? bed.dir.path() : folder);
    process.start(QStringLiteral(QUORIN_BINARY), arguments);
    // The event loop has to run here: the receiving instance lives in this very thread and must
    // answer while the child waits for it. A blocking waitForFinished() would leave both waiting.
    // A program that cannot be started never emits finished and ends in the guard.
    if (!waitFor(&process, &QProcess::finished)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the second instance did not end";
      return -1;
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1 as well.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  QString list(const QString& name, const QByteArray& bytes) { return bed.writeFile(name, bytes); }
  QStringList paths() const { return bed.form2()->ListBox1->items(); }

  // Declared before the channel, which is constructed with the sleeper of this bed.
  TestBed bed;
  RecordingChannel channel;
};

class HandOver : public ::testing::Test {
 protected:
  // With this off, a test has to name every path that is to be found, through present().
  void SetUp() override { t.bed.files.allPresent = false; }
  // Names the receiver finds present.
  void present(const QString& path) { t.bed.files.present.insert(path); }
  RunningInstance t;
};

TEST_F(HandOver, TwoListsArriveInOrderAndTheSecondWins) {
  const QString first = t.list(QStringLiteral("first.qrl"), "/a.mp3//A\r\n");
  const QString second = t.list(QStringLiteral("second.qrl"), "/b.mp3//B\r\n/c.mp3//C\r\n");
  present(first);
  present(second);
  EXPECT_EQ(t.secondStart({first, second}), 0);
  // One start sends a single restore ahead of its files, however many there are.
  EXPECT_EQ(t.channel.received, QStringList({QStringLiteral("<restore>"), first, second}));
  // Both lists were opened in turn, and each replaces the one before, so only the entries of the
  // second remain.
  EXPECT_EQ(t.paths(), QStringList({QStringLiteral("/b.mp3"), QStringLiteral("/c.mp3")}));
  EXPECT_EQ(t.bed.form2()->windowTitle(), QStringLiteral("Quorin - PlayList - second.qrl"));
  EXPECT_EQ(t.bed.form2()->ListBox1->selectedRows(), std::vector<int>{0});
}

TEST_F(HandOver, NoArgumentOnlyBringsTheRunningWindowBack) {
  t.bed.app->showMainWindow();
  t.bed.form1()->setWindowState(Qt::WindowMinimized);  // the tray option is off
  // Makes sure the window really is minimized; without that, the check after the second start
  // would pass with nothing restored.
  ASSERT_TRUE(t.bed.form1()->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(t.secondStart({}), 0);
  EXPECT_EQ(t.channel.received, QStringList{QStringLiteral("<restore>")});
  EXPECT_FALSE(t.bed.form1()->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(t.bed.form1()->isVisible());
}

TEST_F(HandOver, MissingListsShortNamesAndMediaFiles) {
  fillPlaylist(t.bed.form2(), {{QStringLiteral("/old.mp3"), QStringLiteral("Old")}});
  const QString title = t.bed.form2()->windowTitle();
  const QString missing = t.bed.tempPath(QStringLiteral("missing.qrl"));
  EXPECT_EQ(t.secondStart({missing}), 0);
  EXPECT_EQ(t.channel.received.last(), missing);
  // The missing list was received but could not be opened, and the old entries stay instead of
  // being cleared.
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old.mp3")});

  // What a first start would ignore is not handed over.
  t.channel.received.clear();
  EXPECT_EQ(t.secondStart({QStringLiteral("a.mp")}), 0);
  EXPECT_EQ(t.channel.received, QStringList{QStringLiteral("<restore>")});

  // A media file plays at once; the list is neither replaced nor renamed.
  const QString song = t.list(QStringLiteral("song.mp3"), QByteArray("ID3\x03 some audio bytes", 21));
  present(song);
  // The fake device is given a length for this path before the file is opened, so that it can play
  // it.
  t.bed.media.lengths[song] = 5000;
  EXPECT_EQ(t.secondStart({song}), 0);
  EXPECT_EQ(t.channel.received.last(), song);
  EXPECT_EQ(t.bed.media.openFile, song);
  EXPECT_EQ(t.bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old.mp3")});
  EXPECT_EQ(t.bed.form2()->windowTitle(), title);
}

TEST_F(HandOver, ARelativeNameMeansTheFileWhereTheSecondStartRan) {
  // Two files answer to the same relative name with different contents. A name resolved in the
  // receiver's folder would load /wrong.mp3, one resolved in the sender's folder loads /there.mp3.
  const QString there = t.list(QStringLiteral("elsewhere/rel.qrl"), "/there.mp3//There\r\n");
  t.list(QStringLiteral("rel.qrl"), "/wrong.mp3//Wrong\r\n");  // beside the running instance
  const QString before = QDir::currentPath();
  // Changes the folder of the whole test process, hence the saved value and the return to it right
  // after the second start.
  ASSERT_TRUE(QDir::setCurrent(t.bed.dir.path()));
  present(there);
  EXPECT_EQ(t.secondStart({QStringLiteral("rel.qrl")}, QFileInfo(there).absolutePath()), 0);
  QDir::setCurrent(before);
  EXPECT_EQ(t.channel.received.last(), there);
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/there.mp3")});
}

TEST_F(HandOver, ANameOfAnyLengthArrivesWhole) {
  QString folder;
  // Six folders of 200 letters with their slashes make 1206 characters, before the temporary
  // folder and the file name are added. Each part stays below the usual limit of 255 bytes for one
  // name, so only the total is unusual.
  for (int i = 0; i < 6; ++i) folder += QLatin1Char('/') + QString(200, QChar(u'a' + i));
  const QString name = t.list(folder.mid(1) + QStringLiteral("/long.qrl"), "/long.mp3//Long\r\n");
  ASSERT_GT(name.size(), 1200);
  present(name);
  EXPECT_EQ(t.secondStart({name}), 0);
  EXPECT_EQ(t.channel.received.last(), name);
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/long.mp3")});
}

TEST_F(HandOver, UnsavedChangesAreAskedAboutWithEachAnswer) {
  struct Case {
    MessageAnswer answer;
    QStringList after;
  };
  const QString incoming = t.list(QStringLiteral("incoming.qrl"), "/new.mp3//New\r\n");
  present(incoming);
  for (const Case& c : {Case{MessageAnswer::Cancel, {QStringLiteral("/mine.mp3")}},
                        Case{MessageAnswer::No, {QStringLiteral("/new.mp3")}},
                        Case{MessageAnswer::Yes, {QStringLiteral("/new.mp3")}}}) {
    // Every round rebuilds the list, its file name and the changed flag, because the round before
    // may have replaced or saved them.
    fillPlaylist(t.bed.form2(), {{QStringLiteral("/mine.mp3"), QStringLiteral("Mine")}});
    t.bed.form2()->PlaylistFileName = t.bed.tempPath(QStringLiteral("mine.qrl"));
    t.bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
    // Removes what an earlier round may have saved, so that the file exists afterwards only if
    // this round's answer wrote it.
    QFile::remove(t.bed.form2()->PlaylistFileName);
    t.bed.dialogs.expectMessage(QStringLiteral("Cохранить измененный PLAYLIST?"), c.answer);
    EXPECT_EQ(t.secondStart({incoming}), 0);
    EXPECT_TRUE(t.bed.dialogs.allShown());
    // Cancel keeps /mine.mp3 and drops the incoming list. No and Yes both load it, and they differ
    // only in whether mine.qrl was written first.
    EXPECT_EQ(t.paths(), c.after) << int(c.answer);
    EXPECT_EQ(QFile::exists(t.bed.tempPath(QStringLiteral("mine.qrl"))), c.answer == MessageAnswer::Yes)
        << int(c.answer);
  }
}

// A FIFO handed over is refused at once: the running player does not wait
// for a writer, and the next start is served as before.
TEST_F(HandOver, AFifoIsRefusedAndTheNextStartIsServed) {
  fillPlaylist(t.bed.form2(), {{QStringLiteral("/old.mp3"), QStringLiteral("Old")}});
  const QString fifo = t.bed.tempPath(QStringLiteral("pipe.qrl"));
  // Nothing ever opens the other end, so a plain blocking open for reading would hang this
  // process, and the second start with it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The name is declared present, so the refusal has to come from the kind of file and not from a
  // failed look-up.
  present(fifo);
  t.bed.dialogs.expectError(QStringLiteral("Cannot open file %1: not a regular file").arg(fifo));
  EXPECT_EQ(t.secondStart({fifo}), 0);
  EXPECT_TRUE(t.bed.dialogs.allShown());
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old.mp3")});

  const QString next = t.list(QStringLiteral("next.qrl"), "/next.mp3//Next\r\n");
  present(next);
  EXPECT_EQ(t.secondStart({next}), 0);
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/next.mp3")});
}

TEST(HandOverLock, AKilledInstanceNeverBlocksTheNextStart) {
  // No windows yet: the real process started below has to be the one that takes the lock.
  RunningInstance t(false);
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A real first instance; it is killed once it serves.
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), t.bed.dir.path());
  first.setProcessEnvironment(env);
  first.setProcessChannelMode(QProcess::ForwardedChannels);
  // Set up before the process starts, so that no change in the folder is missed. One that happens
  // between the look at the socket path and the wait is delivered as soon as the loop runs.
  QFileSystemWatcher watcher({runtime});
  first.start(QStringLiteral(QUORIN_BINARY), {});
  ASSERT_TRUE(first.waitForStarted());
  LocalInstanceChannel probe(t.bed.sleeper, runtime);
  // A loop and not a single wait, because other files made in the folder, such as the lock file,
  // raise the same signal.
  while (!QFile::exists(probe.socketPath()))
    ASSERT_TRUE(waitFor(&watcher, &QFileSystemWatcher::directoryChanged)) << "the first instance never served";
  EXPECT_FALSE(probe.claimFirstInstance()) << "the first instance holds the lock";
  // On Unix this is SIGKILL, so the process gets no chance to remove its files.
  first.kill();
  ASSERT_TRUE(first.waitForFinished());
  // Its lock file and socket file are still there; neither blocks.
  EXPECT_TRUE(QFile::exists(probe.lockPath()));
  // This process now takes over as the first instance in the same runtime folder, with the
  // leftovers still in place.
  ASSERT_TRUE(t.bed.create());
  const QString list = t.list(QStringLiteral("after.qrl"), "/after.mp3//After\r\n");
  t.bed.files.present.insert(list);
  EXPECT_EQ(t.secondStart({list}), 0);
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/after.mp3")});
}

// A sleeper for a second start on another thread: its first pause lets the
// first instance begin serving, as one that was still starting would.
class ServeOnFirstPause : public Sleeper {
 public:
  // Runs on the sender's thread. It asks the main thread to start serving and then blocks until
  // that is done, so the sender's next attempt meets a socket that is there. Later pauses return
  // at once and are only counted.
  void sleepMs(int) override {
    if (pauses++ == 0) {
      emit_();
      served.acquire();
    }
  }
  std::function<void()> emit_;
  QSemaphore served;
  int pauses = 0;
};

TEST(HandOverLock, ASecondStartWaitsForAFirstThatIsStillStarting) {
  TestBed bed;
  LocalInstanceChannel first(bed.sleeper);
  ASSERT_TRUE(first.claimFirstInstance());
  QStringList received;
  QObject context;
  ServeOnFirstPause pause;
  pause.emit_ = [&] {
    QMetaObject::invokeMethod(&context, [&] {
      first.serve(HandOverHandlers{{}, [&] { received << QStringLiteral("<restore>"); },
                                   [&](const QString& name) { received << name; }});
      pause.served.release();
    });
  };
  LocalInstanceChannel second(pause);
  QThread* sender = QThread::create([&] {
    EXPECT_FALSE(second.claimFirstInstance());
    second.handOver({QStringLiteral("/x/one.qrl"), QStringLiteral("/x/two.qrl")});
  });
  sender->start();
  ASSERT_TRUE(waitForThread(sender));
  sender->wait();
  delete sender;
  EXPECT_EQ(pause.pauses, 1);
  EXPECT_EQ(received, QStringList({QStringLiteral("<restore>"), QStringLiteral("/x/one.qrl"), QStringLiteral("/x/two.qrl")}));
}

// A "restore" sent by a client of the given user id; what came back.
QString clientAs(uid_t uid, const QString& socketPath) {
  // Speaks the protocol by hand: a four-byte big-endian length, one kind byte, then a string in
  // QDataStream form, where 0xffffffff stands for a null string. The whole message is 00 00 00 05
  // 01 ff ff ff ff. A refusal may show as an end of stream or as a broken connection, so both
  // print "closed".
  const QString client = QStringLiteral(
      "import socket, struct, sys\n"
      "s = socket.socket(socket.AF_UNIX)\n"
      "s.connect(sys.argv[1])\n"
      "payload = bytes([1]) + struct.pack('>I', 0xffffffff)\n"
      "s.settimeout(30)\n"
      "try:\n"
      "    s.sendall(struct.pack('>I', len(payload)) + payload)\n"
      "    answer = s.recv(1)\n"
      "except (BrokenPipeError, ConnectionResetError):\n"
      "    answer = b''\n"
      "sys.stdout.write(answer.decode() if answer else 'closed')\n");
  QProcess process;
  // Supplementary groups are dropped too, so that the client keeps no access from the account
  // running the test.
  process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                                             QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                                             QStringLiteral("-c"), client, socketPath});
  if (!waitFor(&process, &QProcess::finished)) return QStringLiteral("hung");
  // Error output is appended, so a client that failed for another reason shows its message in the
  // comparison instead of passing as refused.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

TEST(HandOverLock, AnotherUsersConnectionIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TestBed bed;
  // A folder everyone may pass and a socket everyone may write, so that only
  // the peer check stands between another user and the running instance.
  const QString shared = bed.tempPath(QStringLiteral("shared"));
  QDir().mkpath(shared);
  const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Walks from the shared folder up to the root of the temporary tree and opens each level, since
  // a single closed parent would already keep the other user out.
  for (QString folder = shared; folder.startsWith(bed.dir.path()); folder = QFileInfo(folder).absolutePath())
    QFile::setPermissions(folder, everyone);
  LocalInstanceChannel first(bed.sleeper, shared);
  ASSERT_TRUE(first.claimFirstInstance());
  int restores = 0;
  first.serve(HandOverHandlers{{}, [&] { ++restores; }, [](const QString&) {}});
  // Has to follow serve(), which creates the socket file. Without wider permissions the connect
  // itself would fail and the peer check would never be reached.
  QFile::setPermissions(first.socketPath(), everyone);

  EXPECT_EQ(clientAs(65534, first.socketPath()).toStdString(), "closed");
  EXPECT_EQ(restores, 0);
  // The control case: the same script run under the server's own user id is answered and does
  // trigger the restore.
  EXPECT_EQ(clientAs(0, first.socketPath()).toStdString(), "A");
  EXPECT_EQ(restores, 1);
}

// Raw bytes against a serving instance: what it answers, and whether it hangs up.
struct RawPeer {
  explicit RawPeer(const QString& path) {
    socket.connectToServer(path);
    EXPECT_TRUE(socket.waitForConnected(5000));
  }
  // Sends bytes and waits for an answer byte or the end of the connection.
  QByteArray exchange(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // The answer or the hang-up may already have arrived during the write; its signal would then
    // be past, and the loop would wait for the whole guard. An empty result can mean either a
    // closed connection or a timeout, so callers also look at the socket state where it matters.
    if (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) loop.exec();
    return socket.readAll();
  }
  QLocalSocket socket;
};

// Same-user connections that say nothing (a stuck tool, a stopped client)
// are let go quickly: a real second start behind fifty of them is served.
TEST_F(HandOver, IdleConnectionsDoNotKeepARealStartWaiting) {
  const QString list = t.list(QStringLiteral("after-idle.qrl"), "/idle.mp3//Idle\r\n");
  present(list);
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<RawPeer>(t.channel.real.socketPath()));
  EXPECT_EQ(t.secondStart({list}), 0);
  EXPECT_EQ(t.channel.received, QStringList({QStringLiteral("<restore>"), list}));
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/idle.mp3")});
  EXPECT_TRUE(waitUntil([&] { return t.channel.real.openConnections() == 0; }, 30000)) << "the idle ones are closed";
}

TEST(HandOverLock, MalformedAndOversizedMessagesAreDroppedWithoutHarm) {
  TestBed bed;
  LocalInstanceChannel first(bed.sleeper);
  ASSERT_TRUE(first.claimFirstInstance());
  QStringList received;
  first.serve(HandOverHandlers{{}, [] {}, [&](const QString& name) { received << name; }});

  QByteArray garbage(4, '\0');
  // The length is correct and only the five bytes after it make no sense. The receiver can
  // therefore skip exactly this message and answer N, still in step for the next one.
  qToBigEndian<quint32>(5, garbage.data());
  garbage += "\xff\xff\xff\xff\xff";
  RawPeer peer(first.socketPath());
  EXPECT_EQ(peer.exchange(garbage), QByteArray("N"));
  // The same connection goes on working.
  EXPECT_EQ(peer.exchange(instance::encodeMessage(instance::MessageKind::File, QStringLiteral("/ok.qrl"))), QByteArray("A"));

  RawPeer greedy(first.socketPath());
  QByteArray huge(4, '\0');
  // One byte above the limit, with only 1000 bytes following. The message never becomes complete,
  // so the refusal has to come from the announced length alone.
  qToBigEndian<quint32>(quint32(instance::kMaxMessageBytes) + 1, huge.data());
  EXPECT_EQ(greedy.exchange(huge + QByteArray(1000, 'x')), QByteArray());
  EXPECT_NE(greedy.socket.state(), QLocalSocket::ConnectedState) << "an oversized message ends the connection";

  RawPeer next(first.socketPath());
  EXPECT_EQ(next.exchange(instance::encodeMessage(instance::MessageKind::File, QStringLiteral("/next.qrl"))), QByteArray("A"));
  EXPECT_EQ(received, QStringList({QStringLiteral("/ok.qrl"), QStringLiteral("/next.qrl")}));
}

TEST(HandOverLock, TheSocketIsTheOwnersAloneReplacesADeadOneAndGoesWithTheChannel) {
  TestBed bed;
  const QString folder = bed.tempPath(QStringLiteral("meet"));
  QDir().mkpath(folder);
  QString socketPath;
  {
    LocalInstanceChannel first(bed.sleeper, folder);
    socketPath = first.socketPath();
    // What a killed instance leaves: a socket file no one listens on.
    const int dead = local_socket::listenAt(socketPath);
    ASSERT_GE(dead, 0);
    // Closing the descriptor does not take the name out of the folder, so a file remains that
    // would make a plain bind to the same path fail.
    local_socket::closeSocket(dead);
    ASSERT_TRUE(first.claimFirstInstance());
    int restores = 0;
    first.serve(HandOverHandlers{{}, [&] { ++restores; }, [](const QString&) {}});
    struct stat st {};
    // lstat looks at the entry itself, so a link to a socket elsewhere would not pass.
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    RawPeer peer(socketPath);
    EXPECT_EQ(peer.exchange(instance::encodeMessage(instance::MessageKind::Restore, QString())), QByteArray("A"));
    EXPECT_EQ(restores, 1);
  }
  // The inner block has destroyed the channel by now, and its socket file has to be gone with it.
  EXPECT_FALSE(QFile::exists(socketPath));
}

// A receiver that takes the connection and hangs up before it answers.
TEST(HandOverLock, AReceiverThatHangsUpEndsTheHandOverQuietly) {
  TestBed bed;
  const QString folder = bed.tempPath(QStringLiteral("meet"));
  QDir().mkpath(folder);
  LocalInstanceChannel second(bed.sleeper, folder);
  const int listener = local_socket::listenAt(second.socketPath());
  ASSERT_GE(listener, 0);
  bool handed = false;
  QThread* sender = QThread::create([&] { handed = second.handOver({QStringLiteral("/x/one.qrl")}); });
  sender->start();
  int peer = -1;
  EXPECT_TRUE(waitUntil([&] { return peer >= 0 || (peer = local_socket::acceptNext(listener)) >= 0; }, 30000));
  local_socket::closeSocket(peer);
  ASSERT_TRUE(waitForThread(sender));
  sender->wait();
  delete sender;
  local_socket::closeSocket(listener);
  EXPECT_TRUE(handed) << "a receiver that went away is not one that does not answer";
}

// A real first instance, started in runtime and serving once its socket is there.
struct RealFirstInstance {
  RealFirstInstance(RunningInstance& t, const QString& runtime) : probe(t.bed.sleeper, runtime) {
    // Its settings, so that it starts without a question.
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mirtel-quorin");
    QDir().mkpath(settings);
    QFile record(settings + QStringLiteral("/Mirtel Quorin.ini"));
    if (record.open(QIODevice::WriteOnly)) record.write(QByteArray(2076, '\0'));
    record.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), t.bed.dir.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QFileSystemWatcher watcher({runtime});
    process.start(QStringLiteral(QUORIN_BINARY), {});
    serving = process.waitForStarted();
    // Ends when the socket exists, or with serving false when the process did not start or the
    // folder stayed unchanged for a whole guard period.
    while (serving && !QFile::exists(probe.socketPath()))
      serving = waitFor(&watcher, &QFileSystemWatcher::directoryChanged);
  }
  // Runs on an early return from a failed ASSERT too, so no real player outlives its test, not
  // even one that was left stopped.
  ~RealFirstInstance() {
    ::kill(pid_t(process.processId()), SIGCONT);
    process.kill();
    process.waitForFinished();
  }
  QProcess process;
  LocalInstanceChannel probe;
  // A constructor cannot use ASSERT, so the outcome is kept here for the test to check first.
  bool serving = false;
};

TEST(HandOverLock, AStoppedFirstInstanceIsGivenUpOnAfterAFewSeconds) {
  RunningInstance t(false);
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  RealFirstInstance first(t, runtime);
  ASSERT_TRUE(first.serving) << "the first instance never served";
  LocalInstanceChannel second(t.bed.sleeper, runtime);
  EXPECT_FALSE(second.claimFirstInstance());
  // Up and answering; then stopped.
  ASSERT_TRUE(second.handOver({}));
  // A stopped process keeps its lock and its listening socket, and the system still accepts
  // connections for it. Only the missing answer tells the sender that nobody is working there.
  ASSERT_EQ(::kill(pid_t(first.process.processId()), SIGSTOP), 0);
  EXPECT_FALSE(second.handOver({t.bed.tempPath(QStringLiteral("list.qrl"))})) << "a stopped player does not answer";
  // Once it runs again it answers as before.
  ::kill(pid_t(first.process.processId()), SIGCONT);
  EXPECT_TRUE(second.handOver({}));
}

TEST(HandOverLock, WhileAQuestionIsOpenTheSenderIsToldToWait) {
  TestBed bed;
  LocalInstanceChannel first(bed.sleeper);
  ASSERT_TRUE(first.claimFirstInstance());
  RawPeer* waiting = nullptr;
  int stillWorking = 0;
  // The handler reads the sender's own socket, as both ends live in this thread. It returns only
  // after two "still working" bytes, which shows that the channel goes on reporting while a
  // handler is blocked in a nested loop.
  first.serve(HandOverHandlers{{}, [] {}, [&](const QString&) {
                                 // As a question does: a nested loop until the sender heard twice.
                                 waitUntil([&] {
                                   stillWorking += int(waiting->socket.readAll().count(instance::kStillWorking));
                                   return stillWorking >= 2;
                                 },
                                           60000);
                               }});
  RawPeer peer(first.socketPath());
  // Set before the message is written. The handler can run only once the event loop does, so it
  // never sees the null pointer.
  waiting = &peer;
  peer.socket.write(instance::encodeMessage(instance::MessageKind::File, QStringLiteral("/asks.qrl")));
  peer.socket.flush();
  ASSERT_TRUE(waitUntil([&] { return peer.socket.bytesAvailable() > 0 || stillWorking >= 2; }, 60000));
  EXPECT_GE(stillWorking, 2);
  // Sends nothing and collects the rest. Further "still working" bytes may come before the final
  // answer, so only the last byte is compared.
  EXPECT_TRUE(peer.exchange({}).endsWith('A'));
}

TEST(HandOverLock, AFloodOfPartialMessagesIsCappedAndClosed) {
  TestBed bed;
  LocalInstanceChannel first(bed.sleeper);
  ASSERT_TRUE(first.claimFirstInstance());
  QStringList received;
  first.serve(HandOverHandlers{{}, [] {}, [&](const QString& name) { received << name; }});
  // Each promises a message of the largest size and sends only part of it;
  // one more says nothing at all.
  std::vector<std::unique_ptr<RawPeer>> flood;
  QByteArray partial(4, '\0');
  // The announced size is the largest that is allowed, so the length alone is no ground for
  // refusal; the body just never becomes complete.
  qToBigEndian<quint32>(quint32(instance::kMaxMessageBytes), partial.data());
  partial += QByteArray(256 * 1024, 'x');
  // Three times the allowed number, so that the cap is certainly reached if connections are kept
  // open.
  for (int i = 0; i < 3 * instance::kMaxConnections; ++i) {
    flood.push_back(std::make_unique<RawPeer>(first.socketPath()));
    flood.back()->socket.write(partial);
    flood.back()->socket.flush();
  }
  flood.push_back(std::make_unique<RawPeer>(first.socketPath()));
  int most = 0;
  auto allClosed = [&] {
    // Takes the count at every check, because after the wait all connections are closed and the
    // peak could no longer be seen.
    most = std::max(most, first.openConnections());
    for (const auto& peer : flood)
      if (peer->socket.state() == QLocalSocket::ConnectedState) return false;
    return true;
  };
  EXPECT_TRUE(waitUntil(allClosed, 120000)) << "unfinished messages are not held without end";
  EXPECT_LE(most, instance::kMaxConnections);
  // Without this the upper bound would also hold if no connection had ever been counted.
  EXPECT_GT(most, 0);
  // The channel serves on.
  RawPeer next(first.socketPath());
  EXPECT_EQ(next.exchange(instance::encodeMessage(instance::MessageKind::File, QStringLiteral("/next.qrl"))),
            QByteArray("A"));
  EXPECT_EQ(received, QStringList{QStringLiteral("/next.qrl")});
}

// Runs build/quorin as another user id with its own home; the process.
std::unique_ptr<QProcess> startAs(uid_t uid, const QString& home, const QStringList& arguments,
                                  const QString& pulseSocket) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket);
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));  // no runtime folder: the fallbacks decide
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home);
  // All the base folders are moved below the given home, since that user cannot write to the ones
  // of the account running the test.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  process->setProcessEnvironment(env);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // setpriv replaces itself with the program, so the state, exit code and kill() of this QProcess
  // apply to the player itself.
  process->start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                                        QStringLiteral("--regid=%1").arg(uid),
                                                        QStringLiteral("--clear-groups"), QStringLiteral(QUORIN_BINARY)} +
                                                arguments);
  return process;
}

// Another user was first to make the /tmp folder, so the starts meet in their
// cache; with a long home the socket's path there is longer than a socket
// address holds, and still they meet.
void handOverInTheCacheFolder(const QString& homeName) {
  // A user id no account has, so the test touches no one's folders.
  const uid_t uid = 420000 + uid_t(::getpid() % 100000);
  const QByteArray taken = QStringLiteral("/tmp/mirtel-quorin-%1").arg(uid).toLocal8Bit();
  // Another user (nobody) was first to make the fallback folder, open to all.
  ASSERT_EQ(::mkdir(taken.constData(), 0777), 0);
  struct Cleanup {
    QByteArray path;
    ~Cleanup() { QDir(QString::fromLocal8Bit(path)).removeRecursively(); }
  } cleanup{taken};
  ASSERT_EQ(::chown(taken.constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(taken.constData(), 0777), 0);

  QTemporaryDir base;
  ::chmod(QFile::encodeName(base.path()).constData(), 0755);
  const QString home = base.filePath(homeName);
  for (const char* sub : {"config/mirtel-quorin", "data", "cache"}) QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
  QFile settings(home + QStringLiteral("/config/mirtel-quorin/Mirtel Quorin.ini"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(QByteArray(2076, '\0'));
  settings.close();
  QFile list(home + QStringLiteral("/list.qrl"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("/m/a.mp3//A\r\n");
  list.close();
  QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), home});
  // The test's sound server, on a socket that user may reach: the player
  // finds its mixer and asks nothing.
  const QString pulseSocket = base.filePath(QStringLiteral("pulse.sock"));
  const QString module = toolOutput(QStringLiteral("pactl"),
                                    {QStringLiteral("load-module"), QStringLiteral("module-native-protocol-unix"),
                                     QStringLiteral("socket=") + pulseSocket, QStringLiteral("auth-anonymous=1")},
                                    30000);
  ASSERT_FALSE(module.isEmpty());
  struct Unload {
    QString module;
    ~Unload() { QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}); }
  } unload{module};

  auto first = startAs(uid, home, {}, pulseSocket);
  ASSERT_TRUE(first->waitForStarted());
  // It meets the next start in a private folder of its own cache.
  const QString socket = home + QStringLiteral("/cache/mirtel-quorin/mirtel-quorin.socket");
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(socket) || first->state() != QProcess::Running; }, 60000));
  ASSERT_TRUE(QFile::exists(socket)) << "the first start serves no channel";
  EXPECT_EQ(QFile::encodeName(socket).size() >= 108, homeName.size() > 30) << socket.toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(home + QStringLiteral("/cache/mirtel-quorin")).constData(), &st), 0);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto second = startAs(uid, home, {home + QStringLiteral("/list.qrl")}, pulseSocket);
  EXPECT_TRUE(waitFor(second.get(), &QProcess::finished)) << "the second start runs as a player of its own";
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished();
  second->kill();
  second->waitForFinished();
}

TEST(HandOverLock, AFolderAnotherUserMadeDoesNotSwitchSingleInstanceOff) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test sound server";
  // Long enough for the socket, short enough for fontconfig: with a config
  // folder of about 100 characters it leaks, which fails the sanitizer run.
  for (const QString& home : {QStringLiteral("home"), QStringLiteral("a-home-of-a-long-name-") + QString(18, QLatin1Char('h'))}) {
    SCOPED_TRACE(home.toStdString());
    handOverInTheCacheFolder(home);
    if (HasFatalFailure()) return;
  }
}

// Folders whose socket path is longer than a socket address holds.
TEST(HandOverLock, AMeetingFolderOfAnyLengthServes) {
  TestBed bed;
  const QString folder = bed.tempPath(QStringLiteral("a/") + QString(120, QLatin1Char('m')));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  LocalInstanceChannel first(bed.sleeper, folder);
  ASSERT_GE(QFile::encodeName(first.socketPath()).size(), 108);
  ASSERT_TRUE(first.claimFirstInstance());
  QStringList received;
  first.serve(HandOverHandlers{{}, [&] { received << QStringLiteral("<restore>"); },
                               [&](const QString& name) { received << name; }});
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(first.socketPath()).constData(), &st), 0) << "it listens where it should";
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  LocalInstanceChannel second(bed.sleeper, folder);
  bool handed = false;
  QThread* sender = QThread::create([&] {
    EXPECT_FALSE(second.claimFirstInstance());
    handed = second.handOver({QStringLiteral("/x/long.qrl")});
  });
  sender->start();
  ASSERT_TRUE(waitForThread(sender));
  sender->wait();
  delete sender;
  EXPECT_TRUE(handed);
  EXPECT_EQ(received, QStringList({QStringLiteral("<restore>"), QStringLiteral("/x/long.qrl")}));
}

// A runtime folder too long for the socket's address: the next folder serves.
TEST(HandOverLock, ARuntimeFolderTooLongForTheSocketIsPassedOver) {
  TestBed bed;
  const QString runtime = bed.tempPath(QStringLiteral("run/") + QString(120, QLatin1Char('r')));
  ASSERT_TRUE(QDir().mkpath(runtime));
  ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  const QString chosen = instance::defaultFolder();
  EXPECT_NE(chosen, runtime);
  EXPECT_FALSE(chosen.isEmpty());
  EXPECT_TRUE(instance::socketPathFits(chosen)) << chosen.toStdString();
  EXPECT_TRUE(instance::isPrivateFolder(chosen, ::geteuid()));
}

}  // namespace
