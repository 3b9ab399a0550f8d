// SPDX-License-Identifier: GPL-3.0-or-later
// The ".qrl" association as XDG files in temporary folders, checked with the
// real xdg-mime, update-mime-database and desktop-file-validate.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "app/main_window.h"
#include "platform/desktop/xdg_association_store.h"
#include "support/file_bytes.h"
#include "support/run_tool.h"
#include "support/test_bed.h"

namespace {

// Runs the player's start-up association check against real files and lets the desktop's own tools
// judge the result. SetUp points the environment at the test bed's folders and plugs a real
// XdgAssociationStore into its services. start() then plays one program start, with the answer to
// the question queued beforehand. The tests look at the desktop entry, mimeapps.list and the
// number of questions asked. Files and questions carry over from one start() to the next within a
// test, so the order of the calls matters.
const QString kQuestion = QStringLiteral("Расширение 'qrl' не связано с программой Mirtel Quorin. Связать?");
const QString kType = QString::fromLatin1(xdg::kMimeType);
const QString kOurs = QString::fromLatin1(xdg::kDesktopId);

// A program file that `which` accepts, as xdg-mime wants of a default.
void makeProgram(const QString& path) {
  writeFileBytes(path, "#!/bin/sh\n");
  // Adds the execute bit to the bits the file already has, so it stays readable.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

class Association : public ::testing::Test {
 protected:
  void SetUp() override {
    // PATH is saved too because one test puts a folder in front of it.
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "HOME", "PATH"})
      saved_.emplace_back(name, qgetenv(name));
    qputenv("XDG_DATA_DIRS", "/usr/share");
    // A folder inside the bed, so a system-wide mimeapps.list of the host cannot decide the
    // default.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(bed_.tempPath(QStringLiteral("etc-xdg"))));
    qputenv("HOME", QFile::encodeName(bed_.dir.path()));
    // With no desktop named, xdg-mime consults no desktop-specific mimeapps.list ahead of the
    // plain one.
    qunsetenv("XDG_CURRENT_DESKTOP");
    bed_.writeZeroSettingsFile();
    bed_.services->association = &store_;
    makeProgram(program());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // qgetenv gives a null array for an unset variable and an empty one for a variable set to
      // nothing; this keeps the two apart.
      if (value.isNull()) qunsetenv(name);
      else qputenv(name, value);
    }
  }
  QString program() const { return bed_.services->programPath; }
  QString dataHome() const { return qEnvironmentVariable("XDG_DATA_HOME"); }
  QString desktopEntry() const { return dataHome() + QStringLiteral("/applications/") + kOurs; }
  QString mimeapps() const { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"); }
  QString icon() const { return dataHome() + QStringLiteral("/icons/hicolor/128x128/apps/mirtel-quorin.png"); }

  // One start of the program's windows: the association check runs first.
  void start(std::optional<MessageAnswer> answer = std::nullopt) {
    TestBed& bed = bed_;
    // Queued before create(), since the question comes up while the windows are being made.
    if (answer) bed.dialogs.expectMessage(kQuestion, *answer);
    bed.app.reset();
    // A failed ASSERT leaves only start(), not the test that called it.
    ASSERT_TRUE(bed.create());
    EXPECT_TRUE(bed.dialogs.allShown());
    bed.app.reset();
  }
  // A running total over all starts of a test, not the count of the last one.
  size_t questions() const { return bed_.dialogs.messages.size(); }
  QString queryDefault() const {
    return runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kType}).out;
  }
  // The raw value of the first Exec line, with its escapes still in place; a null string when
  // there is none.
  QString execLine() const {
    for (const QByteArray& line : fileBytes(desktopEntry()).split('\n'))
      if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    return QString();
  }

  TestBed bed_;
  // QProcess::execute blocks until the tool has ended, so a refreshed database is complete when
  // its callback returns.
  XdgAssociationStore store_{
      [] { return QPixmap(128, 128); },
      [](const QString& mime) { QProcess::execute(QStringLiteral("update-mime-database"), {mime}); },
      [](const QString& apps) { QProcess::execute(QStringLiteral("update-desktop-database"), {apps}); }};

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(Association, TheFirstStartWritesEverythingSilentlyAndTheToolsAgree) {
  start();
  EXPECT_EQ(questions(), 0u);

  const QString list = bed_.writeFile(QStringLiteral("songs.qrl"), "/a.mp3//A\r\n");
  EXPECT_EQ(runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), list}).out,
            kType);
  EXPECT_EQ(queryDefault(), kOurs);
  const ToolResult validate = runTool(QStringLiteral("desktop-file-validate"), {desktopEntry()});
  EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString();
  EXPECT_EQ(execLine(), program() + QStringLiteral(" %f"));
  EXPECT_EQ(QImage(icon()).size(), QSize(128, 128));
  // GIO is a second, independent reader of the MIME database; its output holds more than the type,
  // hence contains().
  EXPECT_TRUE(runTool(QStringLiteral("gio"),
                      {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), list})
                  .out.contains(kType));
  // Kept out of the menus, where the installed entry shows, but offered
  // under "Open with" through the refreshed desktop database.
  EXPECT_TRUE(fileBytes(desktopEntry()).contains("\nNoDisplay=true\n"));
  // update-desktop-database writes this cache, so the line shows that the third callback ran.
  EXPECT_TRUE(fileBytes(dataHome() + QStringLiteral("/applications/mimeinfo.cache"))
                  .contains(QFile::encodeName(kType) + '=' + QFile::encodeName(kOurs) + ';'));

  // What we read now matches: the next starts only read.
  QFile::remove(icon());
  // The icon just removed is the probe: a start that wrote everything again would bring it back.
  start();
  start();
  EXPECT_EQ(questions(), 0u);
  EXPECT_FALSE(QFile::exists(icon())) << "a matching command leaves the rest alone";
}

TEST_F(Association, AMovedProgramIsAskedAboutAtEveryStartUntilYes) {
  start();
  bed_.services->programPath = bed_.tempPath(QStringLiteral("moved/quorin"));
  makeProgram(program());
  start(MessageAnswer::No);
  start(MessageAnswer::No);
  // After No the entry still names the old path.
  EXPECT_NE(execLine(), program() + QStringLiteral(" %f"));
  start(MessageAnswer::Yes);
  EXPECT_EQ(execLine(), program() + QStringLiteral(" %f"));
  EXPECT_EQ(queryDefault(), kOurs);
  start();
  // No, No and Yes make three; the first and last starts ask nothing.
  EXPECT_EQ(questions(), 3u);
}

TEST_F(Association, AnotherProgramsEntriesAreLeftAsTheyWere) {
  start();
  const QString other = dataHome() + QStringLiteral("/applications/other-player.desktop");
  const QByteArray otherEntry =
      "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %U\nMimeType=" + QFile::encodeName(kType) + ";\n";
  writeFileBytes(other, otherEntry);
  const QByteArray theirLists =
      "[Default Applications]\n"
      "text/plain=other-player.desktop\n" +
      QFile::encodeName(kType) + "=other-player.desktop;\n"
      "# a comment of theirs\n"
      "\n"
      "[Added Associations]\n"
      "audio/mpeg=other-player.desktop;\n";
  writeFileBytes(mimeapps(), theirLists);
  // Makes sure the other player really is the default before the start that must replace it.
  ASSERT_EQ(queryDefault(), QStringLiteral("other-player.desktop"));

  start(MessageAnswer::Yes);
  EXPECT_EQ(queryDefault(), kOurs);
  EXPECT_EQ(fileBytes(other), otherEntry);
  QByteArray expected = theirLists;
  // Only this one line may change: the comment, the blank line and the other types must survive
  // byte for byte.
  expected.replace(QFile::encodeName(kType) + "=other-player.desktop;", QFile::encodeName(kType) + '=' + QFile::encodeName(kOurs));
  EXPECT_EQ(fileBytes(mimeapps()), expected);
}

TEST_F(Association, AProgramPathWithReservedCharactersIsQuotedAndStillMatches) {
  bed_.services->programPath = bed_.tempPath(QStringLiteral("my bin/quo$rin 100%"));
  makeProgram(program());
  start();
  // The space calls for quotes, "$" becomes "\$" and its backslash is doubled again as a string
  // value, and "%" becomes "%%". The file thus holds quo\\$rin 100%%, with %f outside the quotes.
  EXPECT_EQ(execLine(), QLatin1Char('"') + bed_.tempPath(QStringLiteral("my bin/quo\\\\$rin 100%%")) + QStringLiteral("\" %f"));
  const ToolResult validate = runTool(QStringLiteral("desktop-file-validate"), {desktopEntry()});
  EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString();
  // Silence here shows that the escaped command is read back as the same path.
  start();
  EXPECT_EQ(questions(), 0u);
}

TEST_F(Association, AnInstalledEntryThatRunsThisVeryProgramWithTheFileIsOurs) {
  start();
  // The package's entry, picked as the handler in a file manager; the
  // program is found on PATH as the desktop finds it.
  const QString bin = QFileInfo(program()).absolutePath();
  // Put in front, so a bare "quorin" finds this program before any other of that name.
  qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
  QDir().mkpath(bed_.tempPath(QStringLiteral("link")));
  QFile::link(program(), bed_.tempPath(QStringLiteral("link/quorin")));
  // Same name but a different file, so comparing names alone would wrongly accept it.
  makeProgram(bed_.tempPath(QStringLiteral("other/quorin")));
  struct Case {
    QString exec;
    bool ours;
  };
  // Ours means the same file on disk, given just %f or %F; an extra option, a URL or no file
  // argument makes it foreign.
  const Case cases[] = {
      {QStringLiteral("quorin %f"), true},
      {program() + QStringLiteral(" %F"), true},
      {bed_.tempPath(QStringLiteral("link/quorin")) + QStringLiteral(" %f"), true},  // the same file
      {QStringLiteral("quorin --enqueue %f"), false},
      {QStringLiteral("quorin %u"), false},  // would hand over a URL
      {QStringLiteral("quorin"), false},
      {bed_.tempPath(QStringLiteral("other/quorin")) + QStringLiteral(" %f"), false},
  };
  const QString installed = dataHome() + QStringLiteral("/applications/quorin.desktop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec.toStdString());
    writeFileBytes(installed, "[Desktop Entry]\nType=Application\nName=Mirtel Quorin\nExec=" + c.exec.toUtf8() +
                                  "\nMimeType=" + QFile::encodeName(kType) + ";\n");
    // Written afresh for each case, so no case depends on what the one before left.
    writeFileBytes(mimeapps(), "[Default Applications]\n" + QFile::encodeName(kType) + "=quorin.desktop\n");
    ASSERT_EQ(queryDefault(), QStringLiteral("quorin.desktop"));
    const size_t before = questions();
    // Foreign commands are answered No, which must leave the chosen handler in place.
    start(c.ours ? std::nullopt : std::optional(MessageAnswer::No));
    EXPECT_EQ(questions() - before, c.ours ? 0u : 1u);
    EXPECT_EQ(queryDefault(), QStringLiteral("quorin.desktop")) << "the user's choice stays";
  }
}

TEST_F(Association, AFailedWriteIsReportedAndTheStartGoesOn) {
  // A plain file where the folder belongs makes creating the entry fail, even for root.
  writeFileBytes(dataHome() + QStringLiteral("/applications"), "not a folder");
  // With the cause, as the settings file reports it.
  bed_.dialogs.expectError(QStringLiteral("Cannot create file ") + desktopEntry() + QStringLiteral(": Invalid filename"));
  // Calls create() directly because start() would destroy the windows that are looked at below.
  ASSERT_TRUE(bed_.create());
  EXPECT_TRUE(bed_.dialogs.allShown());
  EXPECT_FALSE(bed_.form1()->AppDir.isEmpty());
  EXPECT_NE(bed_.aboutBox(), nullptr);
}

}  // namespace
