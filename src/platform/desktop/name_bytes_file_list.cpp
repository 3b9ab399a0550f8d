// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/name_bytes_file_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <memory>

#include "platform/files/text_codec.h"

namespace {
// The patterns of a filter entry such as "Sound (*.mp3 *.wav)"; none lets everything through.
QList<QRegularExpression> patternsOf(const QString& filter) {
  QList<QRegularExpression> patterns;
  // "Sound (*.mp3 *.wav)" gives the list "*.mp3 *.wav" and so two patterns; an entry without
  // parentheses is itself read as the list.
  const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
  const QString list = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
  for (const QString& pattern : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (pattern != QLatin1String("*")) patterns << QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
  return patterns;
}

// stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
bool isRegularFile(const QByteArray& path) {
  struct stat info;
  return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

NameBytesFileList::NameBytesFileList(QFileDialog& dialog, bool multiple) : dialog_(dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  label_ = new QLabel(QStringLiteral("Files whose names are not UTF-8:"), &dialog);
  list_ = new QListWidget(&dialog);
  list_->setObjectName(QStringLiteral("nameBytesFileList"));
  list_->setAccessibleName(label_->text());
  label_->setBuddy(list_);
  list_->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  list_->setMaximumHeight(list_->fontMetrics().height() * 5);
  // Read once, before anything is added, so that the label and the list take two new rows below
  // the dialog's own; a span of -1 reaches the last column.
  const int row = grid->rowCount();
  grid->addWidget(label_, row, 0, 1, -1);
  grid->addWidget(list_, row + 1, 0, 1, -1);
  // Folder and filter together decide what is listed, so a change of either refills it; the call
  // at the end covers the state the dialog starts in.
  connect(&dialog, &QFileDialog::directoryEntered, this, [this] { fill(); });
  connect(&dialog, &QFileDialog::filterSelected, this, [this] { fill(); });
  connect(list_, &QListWidget::itemActivated, this, [this] { pick(); });
  fill();
}

void NameBytesFileList::fill() {
  list_->clear();
  const QString folder = dialog_.directory().absolutePath();
  const QList<QRegularExpression> patterns = patternsOf(dialog_.selectedNameFilter());
  const QByteArray folderBytes = text::encodeFileName(folder);
  // A folder that cannot be opened gives a null handle: the loop is skipped, closedir is not
  // called, and the label and list end up hidden.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folderBytes.constData()), ::closedir);
  QStringList names;
  for (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr; entry; entry = ::readdir(dir.get())) {
    const QByteArrayView name(entry->d_name);
    // Names in valid UTF-8 are left to the dialog's own view. Testing the name first spares a stat
    // for each of them.
    if (text::isValidUtf8(name) || !isRegularFile(folderBytes + '/' + name.toByteArray())) continue;
    const QString decoded = text::decodeFileName(name);
    // Regular expressions match valid text only: the name as it is shown.
    const QString shown = text::fileNameForDisplay(decoded);
    bool passes = patterns.isEmpty();
    for (const QRegularExpression& pattern : patterns) passes = passes || pattern.match(shown).hasMatch();
    if (passes) names << decoded;
  }
  names.sort();
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(text::fileNameForDisplay(name), list_);
    // The full path is kept beside the shown text because pick() needs the decoded name, not its
    // display form. The root folder already ends in a slash, so none is added there.
    item->setData(Qt::UserRole, folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name);
  }
  label_->setVisible(!names.isEmpty());
  list_->setVisible(!names.isEmpty());
}

void NameBytesFileList::pick() {
  QStringList files;
  for (const QListWidgetItem* item : list_->selectedItems()) files << item->data(Qt::UserRole).toString();
  // An item can be activated without being selected; the current one then stands in.
  if (files.isEmpty() && list_->currentItem()) files << list_->currentItem()->data(Qt::UserRole).toString();
  if (files.isEmpty()) return;
  chosen_ = files;
  // QFileDialog makes done() protected, so it is called through QDialog, where it is public. Going
  // past accept() matters: that would judge the dialog's own file name field, which does not hold
  // these files.
  static_cast<QDialog&>(dialog_).done(QDialog::Accepted);
}
