// SPDX-License-Identifier: GPL-3.0-or-later
// What the Debian package carries, checked with Debian's own tools: lintian
// and hardening-check on the .deb, desktop-file-validate, appstreamcli and
// update-mime-database on its files, man on its manual page. The package is
// unpacked, not installed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/desktop/xdg_association_store.h"
#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/run_tool.h"

namespace {

// Gives the first tool not found on the PATH, or an empty string when all are there. The suite's
// setup and each test's setup both ask it, so they agree on whether a package was to be built.
QString missingTool() {
  for (const char* tool : {"cpack", "dpkg-deb", "lintian", "desktop-file-validate", "appstreamcli",
                           "update-mime-database", "man"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QString::fromLatin1(tool);
  return {};
}

// Builds and unpacks the package once for the suite; the tests share it through the static
// members. An empty deb_ is the sign that some step failed.
class PackageContents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves work_ null; that is harmless because SetUp then skips each test before root() is
    // used.
    if (!missingTool().isEmpty()) return;
    work_ = new QTemporaryDir;
    // The package configuration is looked for beside the program's binary, so the package comes
    // from the same build as the tested program.
    const QString buildDir = QFileInfo(QStringLiteral(QUORIN_BINARY)).absolutePath();
    const ToolResult cpack = runTool(QStringLiteral("cpack"),
                                     {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                      buildDir + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"),
                                      work_->path()},
                                     180000);
    // Kept before the result is checked, so that SetUp can show why no package came out.
    cpackOutput_ = cpack.out;
    const QStringList debs = QDir(work_->path()).entryList({QStringLiteral("quorin_*.deb")}, QDir::Files);
    // With two matches it would be unclear which package is tested, so anything but one counts as
    // a failure.
    if (cpack.exitCode != 0 || debs.size() != 1) return;
    deb_ = work_->filePath(debs.first());
    // A package that cannot be unpacked is treated like one that was not built.
    if (runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root()}).exitCode != 0) deb_.clear();
  }
  static void TearDownTestSuite() {
    // Deleting the object also removes the folder with the package and its unpacked files; after a
    // skipped suite the pointer is null and nothing happens.
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    // Must come before the check of deb_, which is also empty when a tool is missing: the test
    // would fail instead of being skipped.
    if (const QString tool = missingTool(); !tool.isEmpty()) GTEST_SKIP() << "missing " << tool.toStdString();
    ASSERT_FALSE(deb_.isEmpty()) << "no package was built: " << cpackOutput_.toStdString();
  }
  static QString root() { return work_->filePath(QStringLiteral("root")); }
  static QString file(const char* path) { return root() + QLatin1Char('/') + QString::fromLatin1(path); }

  static inline QTemporaryDir* work_ = nullptr;
  static inline QString deb_;
  static inline QString cpackOutput_;
};

TEST_F(PackageContents, LintianFindsNothingEvenPedantic) {
  // As root lintian refuses to run unless told it may.
  const ToolResult lintian = runTool(
      QStringLiteral("lintian"), {QStringLiteral("--allow-root"), QStringLiteral("--pedantic"), deb_}, 240000);
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString();
  EXPECT_EQ(lintian.out.trimmed(), QString()) << "no tag of any kind";

  for (const char* field : {"Maintainer", "Homepage"}) {
    const ToolResult control =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QString::fromLatin1(field)});
    EXPECT_FALSE(control.out.trimmed().isEmpty()) << field;
    for (const char* placeholder : {"localhost", "example."})
      EXPECT_FALSE(control.out.contains(QString::fromLatin1(placeholder))) << field << ": " << control.out.toStdString();
  }
}

// Debian's hardening: stack protector, fortified functions, read-only
// relocations bound at load. Control flow protection is not asked: Debian
// 12's C library start files lack its note, so no binary linked there has it.
TEST_F(PackageContents, TheProgramIsHardened) {
  if (QStandardPaths::findExecutable(QStringLiteral("hardening-check")).isEmpty())
    GTEST_SKIP() << "missing hardening-check (devscripts)";
  const ToolResult check = runTool(QStringLiteral("hardening-check"),
                                   {QStringLiteral("--nocfprotection"), file("usr/bin/quorin")});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
  for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                           "Fortify Source functions: yes", "Read-only relocations: yes", "Immediate binding: yes"})
    EXPECT_TRUE(check.out.contains(QString::fromLatin1(line))) << line << "\n" << check.out.toStdString();
}

// One test for the unpacked files: each case would build the package anew.
TEST_F(PackageContents, ItsFilesPassTheDesktopsTools) {
  // The documents and the manual page.
  const QByteArray copyright = fileBytes(file("usr/share/doc/quorin/copyright"));
  EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
      << copyright.toStdString();
  EXPECT_TRUE(copyright.contains("\nCopyright: "));
  EXPECT_TRUE(copyright.contains("\nLicense: GPL-3+\n"));
  EXPECT_TRUE(copyright.contains("/usr/share/common-licenses/GPL-3"));
  EXPECT_TRUE(QFileInfo(file("usr/share/doc/quorin/changelog.gz")).size() > 0);

  const ToolResult manual = runTool(QStringLiteral("man"), {QStringLiteral("-l"),
                                                            file("usr/share/man/man1/quorin.1.gz")});
  EXPECT_EQ(manual.exitCode, 0) << manual.out.toStdString();
  EXPECT_TRUE(manual.out.contains(QStringLiteral("media player built round a playlist")))
      << manual.out.toStdString();

  // The desktop entry and the AppStream data.
  const ToolResult entry =
      runTool(QStringLiteral("desktop-file-validate"), {file("usr/share/applications/quorin.desktop")});
  EXPECT_EQ(entry.exitCode, 0) << entry.out.toStdString();
  EXPECT_EQ(entry.out, QString()) << "no warnings either";

  const QString metainfo = file("usr/share/metainfo/io.github.mirtel.quorin.metainfo.xml");
  const ToolResult appstream = runTool(
      QStringLiteral("appstreamcli"),
      {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), metainfo});
  EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString();
  EXPECT_FALSE(appstream.out.contains(QStringLiteral("P:"))) << appstream.out.toStdString();
  const QByteArray metadata = fileBytes(metainfo);
  EXPECT_TRUE(metadata.contains("<launchable type=\"desktop-id\">quorin.desktop</launchable>"));
  EXPECT_TRUE(metadata.contains("<project_license>GPL-3.0-or-later</project_license>"));

  // The icon theme's sizes beside the SVG, each as large as its folder says.
  EXPECT_TRUE(QFileInfo::exists(file("usr/share/icons/hicolor/scalable/apps/quorin.svg")));
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage icon(root() + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/quorin.png").arg(size));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
  }

  // The type of .qrl files, the program's own.
  const QString type = QString::fromLatin1(xdg::kMimeType);
  const QString mime = file("usr/share/mime");
  ASSERT_TRUE(QFileInfo::exists(mime + QStringLiteral("/packages/quorin.xml")));
  const ToolResult update = runTool(QStringLiteral("update-mime-database"), {mime});
  EXPECT_EQ(update.exitCode, 0) << update.out.toStdString();
  EXPECT_TRUE(fileBytes(mime + QStringLiteral("/globs2")).contains(QFile::encodeName(type) + ":*.qrl"));
  // A text file to the desktop: text editors are offered for it too.
  EXPECT_TRUE(fileBytes(mime + QStringLiteral("/subclasses")).contains(QFile::encodeName(type) + " text/plain\n"));
  // The entry the package installs opens the type it defines.
  EXPECT_TRUE(fileBytes(file("usr/share/applications/quorin.desktop")).contains("MimeType=" + QFile::encodeName(type) + ';'));
}

}  // namespace
