// Saving a whole file: a kill between writing and renaming leaves only a
// hidden temporary of ours, which the next save of that file removes; links
// and permissions of the file are kept.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/whole_file_save.h"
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

}  // namespace
