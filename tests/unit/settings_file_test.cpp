// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing "Mirtel Quorin.ini": one record, its failures and
// their texts, and a write that never destroys the stored file.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "platform/errors.h"
#include "settings/options_dialog.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

QByteArray patterned(int size, int seed) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char((i * 7 + seed) & 0xFF);
  return b;
}

void putFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The thrown error's text, or empty when nothing was thrown.
template <class F>
QString errorOf(F&& f) {
  try {
    f();
  } catch (const QuorinError& e) {
    return e.text();
  }
  return QString();
}

// Files may grow to `bytes` only while this lives: writes beyond fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedSignal_);
  }

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = nullptr;
};

TEST(SettingsFileRoundTrip, RestoresEveryByteIncludingPaddingAndRemains) {
  QTemporaryDir dir;
  const QString path = settings_file::pathIn(dir.filePath(QStringLiteral("cfg")));
  SettingsRecord written;
  written.overwrite(patterned(2076, 3));  // padding, reserved fields and remains all non-zero
  written.setLastPlaylist(QStringLiteral("/x"));
  for (int i = 0; i < 4; ++i) written.setReservedText(i, QStringLiteral("Reserv"));
  settings_file::writeRecord(path, written);

  EXPECT_EQ(fileBytes(path), written.bytes());
  SettingsRecord read;
  settings_file::readRecord(path, read);
  EXPECT_EQ(read.bytes(), written.bytes());
  EXPECT_EQ(read.byteAt(1029), written.byteAt(1029));
  EXPECT_EQ(read.byteAt(1035), written.byteAt(1035));
}

TEST(SettingsFileRead, HandlesEveryFileShape) {
  struct Case {
    const char* what;
    int size;           // bytes in the file; -1: a folder of that name
    QString error;      // empty: read without error
    int bytesTaken;     // how much of the file stands in the record
  };
  const Case cases[] = {
      {"empty file", 0, QStringLiteral("Read beyond end of file"), 0},
      {"100 bytes", 100, QStringLiteral("Read beyond end of file"), 100},
      {"one byte short", 2075, QStringLiteral("Read beyond end of file"), 2075},
      {"one record", 2076, QString(), 2076},
      {"3000 bytes", 3000, QString(), 2076},
      {"a folder", -1, QStringLiteral("File access denied"), 0},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = settings_file::pathIn(dir.path());
    const QByteArray content = patterned(std::max(c.size, 0), 11);
    if (c.size < 0) QDir().mkpath(path);
    else putFile(path, content);
    SettingsRecord record;
    EXPECT_EQ(errorOf([&] { settings_file::readRecord(path, record); }), c.error) << c.what;
    QByteArray expected(2076, '\0');
    expected.replace(0, c.bytesTaken, content.left(c.bytesTaken));
    EXPECT_EQ(record.bytes(), expected) << c.what;
  }
}

TEST(SettingsFileRead, MissingFileShowsItsMessageAndLeavesTheRecord) {
  TestBed bed;
  bed.files.allPresent = true;  // the settings file's own check looks at the disk
  bed.dialogs.expectMessage(QStringLiteral("Файл Mirtel Quorin.INI не существует"));
  ASSERT_TRUE(bed.create());
  ASSERT_EQ(bed.dialogs.messages.size(), 1u);
  EXPECT_EQ(bed.dialogs.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(bed.dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(bed.app->settings.bytes(), QByteArray(2076, '\0'));
  EXPECT_FALSE(QFile::exists(bed.settingsFilePath()));
}

TEST(SettingsFileWrite, CreatesTheFolderAndShortensALongerFile) {
  QTemporaryDir dir;
  const QString path = settings_file::pathIn(dir.filePath(QStringLiteral("a/b")));
  SettingsRecord record;
  record.setFontName(QStringLiteral("Arial"));
  settings_file::writeRecord(path, record);
  EXPECT_EQ(fileBytes(path), record.bytes());

  putFile(path, patterned(3000, 5));
  settings_file::readRecord(path, record);
  settings_file::writeRecord(path, record);
  EXPECT_EQ(fileBytes(path), patterned(3000, 5).left(2076));
}

TEST(SettingsFileWrite, FailureReportsItsCodeAndKeepsTheStoredFile) {
  QTemporaryDir dir;
  SettingsRecord record;
  record.setFontName(QStringLiteral("New"));

  // The settings folder's path is taken by a regular file.
  const QString blocked = dir.filePath(QStringLiteral("blocked"));
  putFile(blocked, "x");
  EXPECT_EQ(errorOf([&] { settings_file::writeRecord(settings_file::pathIn(blocked), record); }),
            QStringLiteral("Invalid filename"));
  EXPECT_EQ(fileBytes(blocked), QByteArray("x"));

  // A folder stands where the file should be.
  const QString folderInPlace = settings_file::pathIn(dir.filePath(QStringLiteral("f")));
  QDir().mkpath(folderInPlace);
  EXPECT_EQ(errorOf([&] { settings_file::writeRecord(folderInPlace, record); }), QStringLiteral("File access denied"));
  EXPECT_TRUE(QFileInfo(folderInPlace).isDir());

  // The disk fills up in the middle of the write: the old record stays whole.
  const QString path = settings_file::pathIn(dir.filePath(QStringLiteral("full")));
  putFile(path, patterned(2076, 9));
  QString error;
  {
    FileSizeLimit limit(1000);
    error = errorOf([&] { settings_file::writeRecord(path, record); });
  }
  EXPECT_EQ(error, QStringLiteral("Disk full"));
  EXPECT_EQ(fileBytes(path), patterned(2076, 9));
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("Mirtel Quorin.ini")}))
      << "no temporary file is left behind";
}

TEST(SettingsFileErrors, TextFollowsTheCode) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},   {3, "Invalid filename"},         {4, "Too many open files"},
      {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
      {13, "I/O error 13"},    {32, "I/O error 32"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(settings_file::ioErrorText(code), QString::fromLatin1(text));
}

}  // namespace
