// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_bed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/main_window.h"
#include "playlist/list_box.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

namespace {
// Builds the program on fakes inside a temporary folder and puts the process back afterwards. The
// constructor redirects the XDG variables, routes the application's error report to this bed and
// gathers the fakes into Services, from which create() or start() makes the app. The destructor
// undoes this, app first. The free functions fill the playlist and treat its two list boxes as one
// selection.
const char* kXdgVariables[5] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME",
                                "XDG_CACHE_HOME"};
}

TestBed::TestBed() {
  for (int i = 0; i < 5; ++i) {
    // An unset variable gives a null array, which the destructor uses to unset it again instead of
    // leaving it empty.
    savedEnv_[i] = qgetenv(kXdgVariables[i]);
    const QString folder = dir.filePath(QString::fromLatin1(kXdgVariables[i]).toLower());
    QDir().mkpath(folder);
    // The XDG rules require the runtime folder to be accessible to its owner only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(kXdgVariables[i], QFile::encodeName(folder));
  }
  auto* guarded = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
  if (guarded) guarded->setErrorReport(&errors);
  services = std::make_unique<Services>(Services{dialogs, errors, media, mixer, files, settingsFiles, sleeper, trayIcons,
                                                 urls, nullptr, nullptr, dir.filePath(QStringLiteral("config")),
                                                 dir.filePath(QStringLiteral("bin/quorin")),
                                                 dir.filePath(QStringLiteral("state/mirtel-quorin"))});
}

TestBed::~TestBed() {
  // The app goes first, while the services it was built on and the redirected folders are still
  // there.
  app.reset();
  auto* guarded = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
  // The application outlives this bed, so it must not keep a pointer to errors.
  if (guarded) guarded->setErrorReport(nullptr);
  for (int i = 0; i < 5; ++i) {
    if (savedEnv_[i].isNull()) qunsetenv(kXdgVariables[i]);
    else qputenv(kXdgVariables[i], savedEnv_[i]);
  }
}

bool TestBed::create(QStringList arguments) {
  app = std::make_unique<QuorinApp>(*services, std::move(arguments));
  if (!app->createWindows()) return false;
  app->finishStart();
  return true;
}

bool TestBed::start(QStringList arguments) {
  app = std::make_unique<QuorinApp>(*services, std::move(arguments));
  if (!app->createWindows()) return false;
  app->showMainWindow();
  return true;
}

QString TestBed::writeFile(const QString& name, const QByteArray& bytes) const {
  const QString path = dir.filePath(name);
  // The name may contain subfolders, which are created here.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // The path is returned even when the file could not be opened.
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

QString TestBed::settingsFilePath() const {
  return services->settingsFolder + QStringLiteral("/Mirtel Quorin.ini");
}

void TestBed::writeZeroSettingsFile() const {
  QDir().mkpath(services->settingsFolder);
  QFile file(settingsFilePath());
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2076, '\0'));
}

void fillPlaylist(TForm2* form, const std::vector<std::pair<QString, QString>>& entries) {
  QStringList paths, descriptions;
  for (const auto& [path, description] : entries) {
    paths << path;
    descriptions << description;
  }
  // The two lists run in parallel: row i takes paths[i] and descriptions[i].
  form->Playlist->setEntries(paths, descriptions);
}

void fillNumbered(TForm2* form, int n) {
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < n; ++i) entries.emplace_back(QStringLiteral("p%1").arg(i), QStringLiteral("d%1").arg(i));
  fillPlaylist(form, entries);
}

void selectInBothLists(TForm2* form, const std::vector<int>& rows) {
  for (ListBox* list : {form->ListBox1, form->ListBox2}) list->selectRows(rows);
}

std::vector<int> selectedInBothLists(const TForm2* form) {
  // A mismatch is recorded as a failure but does not stop the test; the rows of ListBox1 are
  // returned either way.
  EXPECT_EQ(form->ListBox1->selectedRows(), form->ListBox2->selectedRows());
  return form->ListBox1->selectedRows();
}
