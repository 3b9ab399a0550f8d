// SPDX-License-Identifier: GPL-3.0-or-later
// What the running instance does with a handed-over name, and the pieces of
// the channel that need no second process: the message format, the peer
// check and the private folder.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QtEndian>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "platform/instance/local_instance_channel.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

const QString kSaveQuestion = QStringLiteral("Cохранить измененный PLAYLIST?");

struct ReceiverBed {
  ReceiverBed() {
    bed.writeZeroSettingsFile();
    EXPECT_TRUE(bed.create());
    fillPlaylist(bed.form2(), {{QStringLiteral("/old/a.mp3"), QStringLiteral("Old A")}});
    bed.form2()->PlaylistFileName = bed.tempPath(QStringLiteral("old.qrl"));
    bed.form2()->OpenDialogFileName = QStringLiteral("preset.qrl");
  }
  QString list(const QString& name, const QByteArray& bytes) {
    const QString path = bed.writeFile(name, bytes);
    bed.files.present.insert(path);
    return path;
  }
  QStringList paths() const { return bed.form2()->ListBox1->items(); }
  TestBed bed;
};

TEST(HandOverReceiver, ReadsAnExistingNameAsThePlaylistAndTouchesNothingElse) {
  ReceiverBed t;
  t.bed.files.allPresent = false;
  t.bed.media.defaultLength = 10000;
  t.bed.files.present.insert(QStringLiteral("/old/a.mp3"));
  t.bed.form1()->PlayCurrentEntry();
  ASSERT_EQ(t.bed.media.mode, FakeMediaDevice::Mode::Playing);
  const int index = t.bed.form1()->Playback.CurrentIndex();
  const QString name = t.list(QStringLiteral("new.qrl"), "/b.mp3//B\r\n/c.mp3//C\r\n");

  t.bed.form1()->OpenHandedOverFile(name);
  EXPECT_EQ(t.paths(), QStringList({QStringLiteral("/b.mp3"), QStringLiteral("/c.mp3")}));
  EXPECT_EQ(t.bed.form2()->ListBox1->selectedRows(), std::vector<int>{0});
  EXPECT_EQ(t.bed.form2()->windowTitle(), QStringLiteral("Quorin - PlayList - new.qrl"));
  EXPECT_EQ(t.bed.form2()->PlaylistFileName, name);
  EXPECT_EQ(t.bed.form2()->PlaylistChanged, PlaylistChanged::No);
  EXPECT_TRUE(t.bed.form2()->OpenDialogFileName.isEmpty());
  // Playback goes on, and no window is brought forward.
  EXPECT_EQ(t.bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_EQ(t.bed.form1()->Playback.CurrentIndex(), index);
  EXPECT_FALSE(t.bed.form1()->isVisible());
  EXPECT_FALSE(t.bed.form2()->isVisible());
}

TEST(HandOverReceiver, AMissingListChangesNothing) {
  ReceiverBed t;
  t.bed.form1()->OpenHandedOverFile(t.bed.tempPath(QStringLiteral("missing.qrl")));
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old/a.mp3")});
  EXPECT_EQ(t.bed.form2()->OpenDialogFileName, QStringLiteral("preset.qrl"));
}

// Only a name ending in "qrl" is a list; any other of 5 characters or more is
// played at once, as a first start plays it, and is never taken for a list.
TEST(HandOverReceiver, AMediaFileIsPlayedAndTheListStaysAsItWas) {
  struct Case {
    const char* name;
    bool opens;  // the device can open it
  };
  for (const Case& c : {Case{"song.mp3", true}, Case{"LIST.QRL", true}, Case{"broken.wav", false}}) {
    SCOPED_TRACE(c.name);
    ReceiverBed t;
    TForm1* f = t.bed.form1();
    TForm2* list = t.bed.form2();
    const QByteArray bytes = QByteArrayLiteral("ID3\x03 no lines here");
    const QString song = t.list(QString::fromLatin1(c.name), bytes);
    if (c.opens) t.bed.media.lengths[song] = 240000;
    // A list entry in play, a selection, a caption and a hidden playlist window.
    t.bed.media.lengths[QStringLiteral("/old/a.mp3")] = 10000;
    selectInBothLists(list, {0});
    f->PlayCurrentEntry();
    ASSERT_EQ(f->Playback.EndMargin(), 40);  // the entry's, which the handed-over file does away with
    const QString title = list->windowTitle();
    const auto startMode = f->StartMode;
    t.bed.media.calls.clear();

    f->OpenHandedOverFile(song);
    EXPECT_EQ(f->Label1->text(), song);
    if (c.opens) {
      EXPECT_EQ(t.bed.media.calls, (std::vector<QString>{QStringLiteral("open ") + song, QStringLiteral("play")}));
      EXPECT_EQ(t.bed.media.mode, FakeMediaDevice::Mode::Playing);
      EXPECT_FALSE(t.bed.media.autoRewind);
      EXPECT_EQ(f->Playback.PlayState(), PlayState::EntryTakenUp);
      EXPECT_EQ(f->TrackBar1->maximum(), 240000);
      EXPECT_EQ(f->TrackBar1->value(), 0);
      EXPECT_TRUE(f->Playback.Timer1()->isActive());
      EXPECT_EQ(t.bed.trayIcons.icons.at(0)->hint(), song);
    } else {
      // As at a first start: no message, nothing plays, nothing ticks.
      EXPECT_EQ(f->Playback.PlayState(), PlayState::Idle);
      EXPECT_FALSE(f->Playback.Timer1()->isActive());
      EXPECT_TRUE(t.bed.dialogs.messages.empty());
    }
    EXPECT_EQ(f->Playback.EndMargin(), 0);  // it plays to its end, as at a first start
    EXPECT_EQ(f->StartMode, startMode);
    EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old/a.mp3")});
    EXPECT_EQ(list->ListBox1->selectedRows(), std::vector<int>{0});
    EXPECT_EQ(list->windowTitle(), title);
    EXPECT_EQ(list->PlaylistFileName, t.bed.tempPath(QStringLiteral("old.qrl")));
    EXPECT_EQ(list->OpenDialogFileName, QStringLiteral("preset.qrl"));
    EXPECT_FALSE(list->isVisible());
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
  }
}

TEST(HandOverReceiver, AShortNameThatIsNoListIsIgnored) {
  ReceiverBed t;
  t.bed.files.present.insert(QStringLiteral("a.mp"));
  t.bed.form1()->OpenHandedOverFile(QStringLiteral("a.mp"));
  EXPECT_EQ(t.paths(), QStringList{QStringLiteral("/old/a.mp3")});
  EXPECT_TRUE(t.bed.media.calls.empty());
}

TEST(HandOverReceiver, UnsavedChangesAreAskedAboutFirst) {
  struct Case {
    MessageAnswer answer;
    bool replaced;
    bool saved;
  };
  for (const Case& c : {Case{MessageAnswer::Cancel, false, false}, Case{MessageAnswer::No, true, false},
                        Case{MessageAnswer::Yes, true, true}}) {
    ReceiverBed t;
    t.bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
    const QString name = t.list(QStringLiteral("new.qrl"), "/b.mp3//B\r\n");
    t.bed.dialogs.expectMessage(kSaveQuestion, c.answer);
    t.bed.form1()->OpenHandedOverFile(name);
    EXPECT_TRUE(t.bed.dialogs.allShown());
    EXPECT_EQ(t.paths(), c.replaced ? QStringList{QStringLiteral("/b.mp3")} : QStringList{QStringLiteral("/old/a.mp3")})
        << int(c.answer);
    EXPECT_EQ(t.bed.form2()->PlaylistChanged, c.replaced ? PlaylistChanged::No : PlaylistChanged::Yes) << int(c.answer);
    QFile saved(t.bed.tempPath(QStringLiteral("old.qrl")));
    EXPECT_EQ(saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray(),
              c.saved ? QByteArray("/old/a.mp3//Old A\r\n") : QByteArray())
        << int(c.answer);
  }
}

// Serves hand-overs as the real channel does: a message waits while the
// receiver is not ready for it.
class HeldChannel : public InstanceChannel {
 public:
  bool claimFirstInstance() override { return true; }
  void serve(HandOverHandlers h) override { handlers = std::move(h); }
  bool handOver(const QStringList&) override { return true; }
  bool deliver(const QString& name) {
    if (!handlers.ready()) return false;
    handlers.openFile(name);
    return true;
  }
  HandOverHandlers handlers;
};

TEST(HandOverReceiver, WaitsWhileAHeldMoveRunsAndThenReadsTheList) {
  HeldChannel channel;
  TestBed bed;
  bed.services->instance = &channel;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  TForm2* form = bed.form2();
  fillPlaylist(form, {{QStringLiteral("/a"), QStringLiteral("A")}, {QStringLiteral("/b"), QStringLiteral("B")},
                      {QStringLiteral("/c"), QStringLiteral("C")}, {QStringLiteral("/d"), QStringLiteral("D")}});
  form->ListBox1->selectRows({3});
  const QString name = bed.writeFile(QStringLiteral("new.qrl"), "/new.mp3//New\r\n");
  bed.files.present.insert(name);

  // A second start hands the list over between the steps of a held move.
  std::vector<bool> delivered;
  bed.sleeper.onSleep = [&](int) {
    delivered.push_back(channel.deliver(name));
    if (delivered.size() == 2) form->Button8MouseUp();
  };
  form->Button8MouseDown();
  EXPECT_EQ(delivered, (std::vector<bool>{false, false}));
  // The move went on over the list it started with.
  EXPECT_EQ(form->ListBox1->items(),
            (QStringList{QStringLiteral("/a"), QStringLiteral("/d"), QStringLiteral("/b"), QStringLiteral("/c")}));
  EXPECT_EQ(form->ListBox1->selectedRows(), std::vector<int>{1});

  // Once the move ended the hand-over goes ahead, asking about the moved list first.
  bed.dialogs.expectMessage(kSaveQuestion, MessageAnswer::No);
  ASSERT_TRUE(channel.deliver(name));
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(form->ListBox1->items(), QStringList{QStringLiteral("/new.mp3")});
}

TEST(HandOverMessages, RoundTripAndMalformedPayloads) {
  const QString longName = QStringLiteral("/") + QString(200000, QChar(u'я'));
  for (const QString& text : {QString(), QStringLiteral("/music/list.qrl"), longName}) {
    const QByteArray frame = instance::encodeMessage(instance::MessageKind::File, text);
    ASSERT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    const auto message = instance::decodeMessage(frame.mid(4));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->kind, instance::MessageKind::File);
    EXPECT_EQ(message->text, text);
  }
  const QByteArray good = instance::encodeMessage(instance::MessageKind::Restore, QString()).mid(4);
  QByteArray badKind;
  {
    QDataStream out(&badKind, QIODevice::WriteOnly);
    out << quint8(9) << QStringLiteral("x");
  }
  const QByteArray malformed[] = {
      QByteArray(),                     // nothing at all
      good + 'x',                       // trailing bytes
      badKind,                          // unknown kind
      QByteArray("\x02\x7f\xff\xff\xf0", 5),  // a string longer than the message
      QByteArray("\x02\x00\x00\x00\x03xyz", 8),  // odd byte count for UTF-16
  };
  for (const QByteArray& payload : malformed) EXPECT_FALSE(instance::decodeMessage(payload)) << payload.toHex().constData();
}

TEST(HandOverPeers, OnlyTheSameUserIsServed) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const auto peer = instance::peerUid(pair[0]);
  ::close(pair[0]);
  ::close(pair[1]);
  ASSERT_TRUE(peer);
  EXPECT_EQ(*peer, ::geteuid());
  EXPECT_FALSE(instance::peerUid(-1));

  EXPECT_TRUE(instance::isPeerAllowed(uid_t(1000), uid_t(1000)));
  EXPECT_FALSE(instance::isPeerAllowed(uid_t(65534), uid_t(0)));   // another user, even towards root
  EXPECT_FALSE(instance::isPeerAllowed(uid_t(0), uid_t(1000)));    // root is another user too
  EXPECT_FALSE(instance::isPeerAllowed(std::nullopt, uid_t(1000)));  // credentials unknown
}

TEST(HandOverFolder, OnlyAPrivateFolderOfThisUserIsUsed) {
  TestBed bed;
  const uid_t me = ::geteuid();
  const QString open = bed.tempPath(QStringLiteral("open"));
  const QString closed = bed.tempPath(QStringLiteral("closed"));
  const QString link = bed.tempPath(QStringLiteral("link"));
  QDir().mkpath(open);
  QDir().mkpath(closed);
  QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::ExeOther);
  QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile::link(closed, link);
  EXPECT_TRUE(instance::isPrivateFolder(closed, me));
  EXPECT_FALSE(instance::isPrivateFolder(closed, me + 1));
  EXPECT_FALSE(instance::isPrivateFolder(open, me));
  EXPECT_FALSE(instance::isPrivateFolder(link, me));
  EXPECT_FALSE(instance::isPrivateFolder(bed.tempPath(QStringLiteral("none")), me));

  // The runtime folder when it is private, else a private one of our own.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(closed));
  EXPECT_EQ(instance::defaultFolder(), closed);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
  const QString fallback = instance::defaultFolder();
  EXPECT_EQ(fallback, QStringLiteral("/tmp/mirtel-quorin-%1").arg(me));
  EXPECT_TRUE(instance::isPrivateFolder(fallback, me));

  // A candidate that is not ours and private is passed over for the next;
  // the one used is made 0700.
  const QString fresh = bed.tempPath(QStringLiteral("cache/mirtel-quorin"));
  EXPECT_EQ(instance::firstPrivateFolder({QStringLiteral("relative"), open, link, fresh}, me), fresh);
  EXPECT_EQ(QFileInfo(fresh).permissions() & 0x0077, QFileDevice::Permissions());
  // One inside a folder others may write to could be swapped under us.
  const QString shared = bed.tempPath(QStringLiteral("shared"));
  QDir().mkpath(shared);
  ::chmod(QFile::encodeName(shared).constData(), 0777);
  EXPECT_EQ(instance::firstPrivateFolder({shared + QStringLiteral("/mine")}, me), QString());
}

}  // namespace
