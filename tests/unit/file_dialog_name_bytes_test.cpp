// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own file dialog, with the list of the files whose names are not UTF-8
// that it leaves out: they are shown, filtered and opened by their bytes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/desktop/qt_dialogs.h"
#include "platform/files/text_codec.h"
#include "support/file_bytes.h"

namespace {

TEST(FileDialogNameBytes, FilesWhoseNamesAreNotUtf8AreListedAndOpened) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray base = QFile::encodeName(folder.path());
  NameBytesFiles files;
  for (const QByteArray& name : {QByteArray("caf\xe9.wav"), QByteArray("\xc0\xf0\xe8\xff.wav"),
                                 QByteArray("caf\xe9.txt"), QByteArray("plain.wav")})
    ASSERT_TRUE(files.make(base + '/' + name));

  struct Case {
    const char* what;
    bool multiple;
    QStringList pick;  // the rows shown, as they are activated
    QByteArrayList opened;
  } cases[] = {
      {"one file", false, {QStringLiteral("cafй.wav")}, {base + "/caf\xe9.wav"}},
      {"several files", true, {QStringLiteral("cafй.wav"), QStringLiteral("Ария.wav")},
       {base + "/caf\xe9.wav", base + "/\xc0\xf0\xe8\xff.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList shown;
    QTimer::singleShot(0, [&] {
      QListWidget* list = nullptr;
      QDeadlineTimer deadline(10000);
      while (!list && !deadline.hasExpired()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
          list = dialog->findChild<QListWidget*>(QStringLiteral("nameBytesFileList"));
        if (!list) QTest::qWait(10);
      }
      ASSERT_NE(list, nullptr) << "no list of the files Qt leaves out";
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
      for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(c.pick.contains(list->item(i)->text()));
      list->setCurrentItem(list->findItems(c.pick.first(), Qt::MatchExactly).value(0), QItemSelectionModel::NoUpdate);
      list->setFocus();
      QTest::keyClick(list, Qt::Key_Return);
    });
    FileDialogRequest request;
    request.folder = folder.path();
    request.filters = {QStringLiteral("Sound (*.wav)")};
    request.multiple = c.multiple;
    QtDialogs dialogs;
    const FileDialogResult result = dialogs.openFile(nullptr, request);
    // Sorted by their bytes; the one whose name Qt can read is in Qt's own list.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("cafй.wav"), QStringLiteral("Ария.wav")}));
    ASSERT_TRUE(result.accepted);
    QByteArrayList opened;
    for (const QString& file : result.files) opened << text::encodeFileName(file);
    std::sort(opened.begin(), opened.end());
    QByteArrayList expected = c.opened;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
  }
}

}  // namespace
