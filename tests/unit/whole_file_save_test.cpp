// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a whole file: a kill between writing and renaming leaves only a
// hidden temporary of ours, which the next save of that file removes; links
// and permissions of the file are kept. Written in place, a kill half-way or
// a full disk loses no entry of the old list.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files/whole_file_save.h"
#include "playlist/file_bytes.h"
#include "support/file_bytes.h"

namespace {

QStringList folderEntries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Saves in a child process that is killed just before the rename, the way a
// kill at the worst moment leaves things.
void saveAndDieBeforeTheRename(const QString& path, const QByteArray& bytes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    saveWholeFile(path, bytes, [] { ::raise(SIGKILL); });
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child got past the rename";
}

TEST(WholeFileSave, AKillAtTheRenameLeavesAHiddenTemporaryThatTheNextSaveRemoves) {
  const QString longName = QString(240, QLatin1Char('x')) + QStringLiteral(".qrl");
  for (const QString& name : {QStringLiteral("list.qrl"), QStringLiteral("Mirtel Quorin.ini"), longName}) {
    SCOPED_TRACE(name.left(20).toStdString());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFileBytes(path, "old\r\n");
    const QByteArray full = QByteArray("/m/a.mp3//new\r\n").repeated(10000);
    saveAndDieBeforeTheRename(path, full);

    EXPECT_EQ(fileBytes(path), QByteArray("old\r\n"));
    const QStringList left = folderEntries(dir);
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    const QString temporary = left.at(left.at(0) == name ? 1 : 0);
    // Hidden, named after the file and recognisably ours.
    EXPECT_TRUE(temporary.startsWith(QLatin1Char('.') + name.left(200) + QStringLiteral(".quorin-")))
        << temporary.toStdString();
    EXPECT_LE(QFile::encodeName(temporary).size(), 255);
    EXPECT_EQ(fileBytes(dir.filePath(temporary)), full);

    EXPECT_FALSE(saveWholeFile(path, "newer\r\n"));
    EXPECT_EQ(folderEntries(dir), QStringList{name});
    EXPECT_EQ(fileBytes(path), QByteArray("newer\r\n"));
  }
}

TEST(WholeFileSave, OnlyOurOwnStaleTemporariesOfThatFileAreRemoved) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.qrl"));
  writeFileBytes(path, "old\r\n");
  const QStringList kept{
      QStringLiteral("list.qrl.VULYjm"),            // another program's temporary, or the user's file
      QStringLiteral(".list.qrl.quorin-AbC12"),      // not of our shape
      QStringLiteral(".other.qrl.quorin-AbC123"),    // another file's
      QStringLiteral(".list.qrl.quorin-Live01"),     // a save that is still writing it
  };
  for (const QString& name : kept) writeFileBytes(dir.filePath(name), "keep");
  writeFileBytes(dir.filePath(QStringLiteral(".list.qrl.quorin-Stale1")), "stale");
  const int live = ::open(QFile::encodeName(dir.filePath(kept.at(3))).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  QStringList expected = kept;
  if (::geteuid() == 0) {
    // Another user's, in a folder we share.
    const QString foreign = dir.filePath(QStringLiteral(".list.qrl.quorin-Other1"));
    writeFileBytes(foreign, "keep");
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    expected << QStringLiteral(".list.qrl.quorin-Other1");
  }

  EXPECT_FALSE(saveWholeFile(path, "new\r\n"));
  ::close(live);
  expected << QStringLiteral("list.qrl");
  expected.sort();
  QStringList left = folderEntries(dir);
  left.sort();
  EXPECT_EQ(left, expected);
  EXPECT_EQ(fileBytes(path), QByteArray("new\r\n"));
}

TEST(WholeFileSave, ALinkIsFollowedAndThePermissionsStay) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("real.qrl"));
  writeFileBytes(target, "old\r\n");
  ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const QString link = dir.filePath(QStringLiteral("link.qrl"));
  ASSERT_TRUE(QFile::link(target, link));

  EXPECT_FALSE(saveWholeFile(link, "new\r\n"));
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
  EXPECT_EQ(fileBytes(target), QByteArray("new\r\n"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A folder is no file to replace.
  const std::optional<SaveFailure> failure = saveWholeFile(dir.path(), "x");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->systemError, EISDIR);
}

// A list folder the user may not write to, holding a list the user may
// write, and a state folder of the user's: the save goes in place. Root may
// write anywhere, so the saves run with the file rights of a plain user.
struct LockedFolder {
  LockedFolder() {
    ::chmod(QFile::encodeName(base.path()).constData(), 0755);
    QDir().mkpath(folder);
    QDir().mkpath(state);
    ::chmod(QFile::encodeName(state).constData(), 0777);
    savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
  }
  ~LockedFolder() {
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (savedState.isNull()) qunsetenv("XDG_STATE_HOME");
    else qputenv("XDG_STATE_HOME", savedState);
  }
  void lock(const QString& list) {
    ::chmod(QFile::encodeName(list).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
  }
  static void actAsPlainUser() {
    if (::geteuid() == 0) ::setfsuid(65534);
  }
  static void actAsOneself() { ::setfsuid(::geteuid()); }
  QStringList unfinished() const {
    return QDir(state + QStringLiteral("/mirtel-quorin/unfinished-saves")).entryList(QDir::Files | QDir::Hidden);
  }

  QTemporaryDir base;
  QString folder = base.filePath(QStringLiteral("shared"));
  QString state = base.filePath(QStringLiteral("state"));
  QByteArray savedState;
};

QByteArray listOf(int entries, const char* name) {
  QByteArray bytes;
  for (int i = 0; i < entries; ++i) bytes += QByteArray("/m/") + name + '-' + QByteArray::number(i) + ".mp3//" + name + "\r\n";
  return bytes;
}

TEST(WholeFileSave, AKillHalfWayThroughASaveInPlaceLosesNoEntry) {
  const QByteArray old = listOf(3000, "old");
  for (const QByteArray& next : {listOf(5000, "longer-new"), listOf(1000, "new")}) {
    SCOPED_TRACE(next.size());
    LockedFolder place;
    const QString list = place.folder + QStringLiteral("/list.qrl");
    writeFileBytes(list, old);
    place.lock(list);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &before), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LockedFolder::actAsPlainUser();
      saveWholeFile(list, next, [] { ::raise(SIGKILL); });
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child got past the middle of the write";
    // Killed in the middle: the file itself is half new, the old contents wait beside.
    EXPECT_TRUE(fileBytes(list).startsWith(next.left(next.size() / 2)));
    EXPECT_EQ(place.unfinished().size(), 1);

    // The list as the program reads it next: the old one, whole.
    EXPECT_EQ(readFileBytes(list), old);
    EXPECT_EQ(fileBytes(list), old);
    EXPECT_TRUE(place.unfinished().isEmpty());

    LockedFolder::actAsPlainUser();
    EXPECT_FALSE(saveWholeFile(list, next));
    LockedFolder::actAsOneself();
    EXPECT_EQ(fileBytes(list), next);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_TRUE(place.unfinished().isEmpty());
  }
}

// A small file system of its own, which a test can fill.
struct SmallDisk {
  explicit SmallDisk(int kib) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
  }
  // Takes every byte left.
  void fill() {
    QFile filler(dir.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
  }
  void makeRoom() { QFile::remove(dir.filePath(QStringLiteral("filler"))); }
  QTemporaryDir dir;
  bool mounted = false;
};

TEST(WholeFileSave, AFullDiskLeavesTheOldListWholeOnBothPaths) {
  SmallDisk disk(512);
  if (!disk.mounted) GTEST_SKIP() << "mounting a small file system is not permitted here";
  const QString list = disk.dir.filePath(QStringLiteral("list.qrl"));
  const QByteArray old = listOf(4000, "old");  // about 100 kB
  const QByteArray bigger = listOf(8000, "new");
  writeFileBytes(list, old);
  LockedFolder place;  // for its state folder, on another disk
  disk.fill();

  // Beside the file and renamed over it.
  std::optional<SaveFailure> failure = saveWholeFile(list, bigger);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->systemError, ENOSPC);
  EXPECT_EQ(saveFailureCause(*failure), QStringLiteral("Disk full"));
  EXPECT_EQ(fileBytes(list), old);
  EXPECT_EQ(QDir(disk.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("filler"), QStringLiteral("list.qrl")}));

  // In place: the room is asked for before a byte changes.
  ::chmod(QFile::encodeName(list).constData(), 0666);
  ::chmod(QFile::encodeName(disk.dir.path()).constData(), 0555);
  LockedFolder::actAsPlainUser();
  failure = saveWholeFile(list, bigger);
  LockedFolder::actAsOneself();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->systemError, ENOSPC);
  EXPECT_EQ(fileBytes(list), old);
  EXPECT_TRUE(place.unfinished().isEmpty());

  // Where the old contents cannot be kept aside, nothing is written either.
  ::chmod(QFile::encodeName(disk.dir.path()).constData(), 0755);
  const QString fullState = disk.dir.filePath(QStringLiteral("state"));
  ASSERT_TRUE(QDir().mkpath(fullState + QStringLiteral("/mirtel-quorin/unfinished-saves")));
  for (const char* sub : {"", "/mirtel-quorin", "/mirtel-quorin/unfinished-saves"})
    ::chmod(QFile::encodeName(fullState + QLatin1String(sub)).constData(), 0777);
  ::chmod(QFile::encodeName(disk.dir.path()).constData(), 0555);
  qputenv("XDG_STATE_HOME", QFile::encodeName(fullState));
  LockedFolder::actAsPlainUser();
  failure = saveWholeFile(list, listOf(100, "new"));
  LockedFolder::actAsOneself();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->systemError, ENOSPC);
  EXPECT_EQ(fileBytes(list), old);

  // With room again, the save goes through.
  qputenv("XDG_STATE_HOME", QFile::encodeName(place.state));
  disk.makeRoom();
  LockedFolder::actAsPlainUser();
  EXPECT_FALSE(saveWholeFile(list, bigger));
  LockedFolder::actAsOneself();
  EXPECT_EQ(fileBytes(list), bigger);
  ::chmod(QFile::encodeName(disk.dir.path()).constData(), 0755);
}

}  // namespace
