// Saves the program's picture as a PNG for the icon theme:
//   quorin_render_icon <file.png> <size>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>

#include "app/pictures.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) return 2;
  const int size = QString::fromLocal8Bit(argv[2]).toInt();
  if (size <= 0) return 2;
  const QPixmap picture = pictures::pixmap(pictures::Picture::Program, size);
  return picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
