// SPDX-License-Identifier: GPL-3.0-or-later
// A small XDND drag source for end-to-end tests: a window named
// "quorin-drag-source" that starts a drag of the files given as arguments
// (as text/uri-list, as file managers offer them) when a mouse button goes
// down in it, and prints the drop's outcome: "copied" or "refused".

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {
class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("quorin-drag-source"));
    setFixedSize(120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* offered = new QMimeData;
    offered->setUrls(urls_);
    drag->setMimeData(offered);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    std::puts(action == Qt::IgnoreAction ? "refused" : "copied");
    std::fflush(stdout);
    QApplication::quit();
  }

 private:
  QList<QUrl> urls_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QUrl> urls;
  for (const QString& path : QApplication::arguments().mid(1)) urls << QUrl::fromLocalFile(path);
  DragSource source(urls);
  source.move(700, 50);
  source.show();
  return QApplication::exec();
}
