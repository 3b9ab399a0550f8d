// What the Debian package carries, checked with Debian's own tools: lintian
// on the .deb, desktop-file-validate, appstreamcli and update-mime-database on
// its files, man on its manual page. The package is unpacked, not installed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/xdg_association_store.h"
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

TEST_F(PackageContents, LintianFindsNoErrors) {
  // As root lintian refuses to run unless told it may.
  const ToolResult lintian = runTool(QStringLiteral("lintian"), {QStringLiteral("--allow-root"), deb_}, 240000);
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString();
  // Lintian marks errors with "E: " and warnings with "W: ", so warnings alone do not fail this
  // line.
  EXPECT_FALSE(lintian.out.contains(QStringLiteral("E: "))) << lintian.out.toStdString();

  // Asked for a single field, dpkg-deb prints its value without the name, so empty output means
  // there is no maintainer.
  const ToolResult control =
      runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Maintainer")});
  EXPECT_FALSE(control.out.isEmpty());
  EXPECT_FALSE(control.out.contains(QStringLiteral("localhost"))) << control.out.toStdString();
}

// One test for the unpacked files: each case would build the package anew.
TEST_F(PackageContents, ItsFilesPassTheDesktopsTools) {
  // The documents and the manual page.
  const QByteArray copyright = fileBytes(file("usr/share/doc/quorin/copyright"));
  EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
      << copyright.toStdString();
  // The leading line break ties the match to the start of a line, where a field name stands.
  EXPECT_TRUE(copyright.contains("\nCopyright: "));
  // The size of a missing file is 0, so this catches an absent changelog as well as an empty one.
  EXPECT_TRUE(QFileInfo(file("usr/share/doc/quorin/changelog.gz")).size() > 0);

  // With -l man formats the given file instead of searching for the name, so an installed page
  // cannot stand in for the package's.
  const ToolResult manual = runTool(QStringLiteral("man"), {QStringLiteral("-l"),
                                                            file("usr/share/man/man1/quorin.1.gz")});
  EXPECT_EQ(manual.exitCode, 0) << manual.out.toStdString();
  EXPECT_TRUE(manual.out.contains(QStringLiteral("media player built round a playlist")))
      << manual.out.toStdString();

  // The desktop entry and the AppStream data.
  const ToolResult entry =
      runTool(QStringLiteral("desktop-file-validate"), {file("usr/share/applications/quorin.desktop")});
  EXPECT_EQ(entry.exitCode, 0) << entry.out.toStdString();
  // The validator can end with 0 and still print warnings, hence the separate check of its output.
  EXPECT_EQ(entry.out, QString()) << "no warnings either";

  const QString metainfo = file("usr/share/metainfo/org.example.quorin.metainfo.xml");
  // Without the network the result does not depend on whether linked pages can be reached.
  const ToolResult appstream =
      runTool(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
  EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString();
  EXPECT_TRUE(fileBytes(metainfo).contains("<launchable type=\"desktop-id\">quorin.desktop</launchable>"));

  // The type of .qrl files, the program's own.
  const QString type = QString::fromLatin1(xdg::kMimeType);
  const QString mime = file("usr/share/mime");
  ASSERT_TRUE(QFileInfo::exists(mime + QStringLiteral("/packages/quorin.xml")));
  // Builds the database inside the unpacked tree from its packages folder, leaving the system's
  // own alone; globs2 exists only after this step.
  const ToolResult update = runTool(QStringLiteral("update-mime-database"), {mime});
  EXPECT_EQ(update.exitCode, 0) << update.out.toStdString();
  // A line in globs2 is weight, type and pattern, as in "50:type:*.qrl"; the match starts at the
  // type, so any weight will do.
  EXPECT_TRUE(fileBytes(mime + QStringLiteral("/globs2")).contains(QFile::encodeName(type) + ":*.qrl"));
  // The entry the package installs opens the type it defines.
  EXPECT_TRUE(fileBytes(file("usr/share/applications/quorin.desktop")).contains("MimeType=" + QFile::encodeName(type) + ';'));
}

}  // namespace
