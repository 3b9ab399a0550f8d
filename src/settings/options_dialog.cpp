#include "settings/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "app/quorin_app.h"

TForm5::TForm5(QuorinApp& app) : QDialog(nullptr), app(app) {
  setObjectName(QStringLiteral("TForm5"));
  setWindowTitle(QStringLiteral("Options"));
  setModal(false);
  // No title-bar buttons: the dialog is left through its two buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(308, 295);
  move(265, 171);
  buildControls();
}

TForm5::~TForm5() = default;

namespace {
QGroupBox* makeGroup(QWidget* parent, const QString& title, const QStringList& items, QButtonGroup*& buttons) {
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(0);
  buttons = new QButtonGroup(group);
  for (int i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(items[i], group);
    buttons->addButton(radio, i);
    layout->addWidget(radio);
  }
  buttons->button(0)->setChecked(true);
  return group;
}

QSpinBox* makeSpin(QWidget* parent, int x, int y) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(INT_MIN, INT_MAX);
  spin->setValue(0);
  spin->setGeometry(x, y, 50, 22);
  return spin;
}
}  // namespace

void TForm5::buildControls() {
  CheckBox1 = new QCheckBox(QStringLiteral("Опускать в трей"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(9, 9, 112, 17);
  CheckBox2 = new QCheckBox(QStringLiteral("Всегда на поверхности"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setGeometry(9, 27, 148, 17);

  RadioGroup3 = makeGroup(this, QStringLiteral("Language/Язык"),
                          {QStringLiteral("Русский"), QStringLiteral("English")}, RadioGroup3Buttons);
  RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
  RadioGroup3->setGeometry(162, -1, 145, 49);
  RadioGroup1 = makeGroup(this, QStringLiteral("Размер экрана"),
                          {QStringLiteral("Стандарт"), QStringLiteral("Полный"), QStringLiteral("Пользователя")},
                          RadioGroup1Buttons);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setGeometry(9, 52, 115, 72);
  RadioGroup2 = makeGroup(this, QStringLiteral("Положение экрана"),
                          {QStringLiteral("Слева вверху"), QStringLiteral("Центр"), QStringLiteral("Пользователя")},
                          RadioGroup2Buttons);
  RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
  RadioGroup2->setGeometry(174, 54, 115, 70);

  SpinEdit1 = makeSpin(this, 9, 130);
  Label1 = new QLabel(QStringLiteral("Hor"), this);
  Label1->move(60, 135);
  SpinEdit2 = makeSpin(this, 84, 130);
  Label2 = new QLabel(QStringLiteral("Vert"), this);
  Label2->move(135, 135);
  SpinEdit3 = makeSpin(this, 168, 130);
  Label3 = new QLabel(QStringLiteral("X"), this);
  Label3->move(225, 135);
  SpinEdit4 = makeSpin(this, 240, 130);
  Label4 = new QLabel(QStringLiteral("Y"), this);
  Label4->move(294, 135);

  Label5 = new QLabel(QStringLiteral("Путь к файлам плей-листов (QRL-файлам) "), this);
  Label5->move(15, 165);
  DirectoryEdit1 = new QLineEdit(this);
  DirectoryEdit1->setGeometry(5, 183, 273, 21);
  DirectoryEdit1Button = new QToolButton(this);
  DirectoryEdit1Button->setText(QStringLiteral("..."));
  DirectoryEdit1Button->setGeometry(279, 183, 23, 21);
  Label6 = new QLabel(QStringLiteral("Путь к мультимедиа файлам"), this);
  Label6->move(15, 213);
  DirectoryEdit2 = new QLineEdit(this);
  DirectoryEdit2->setGeometry(5, 231, 273, 21);
  DirectoryEdit2Button = new QToolButton(this);
  DirectoryEdit2Button->setText(QStringLiteral("..."));
  DirectoryEdit2Button->setGeometry(279, 231, 23, 21);

  Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(18, 264, 120, 25);
  Button3 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(174, 264, 120, 25);
}

bool TForm5::minimizeToTray() const { return CheckBox1->isChecked(); }
bool TForm5::alwaysOnTop() const { return CheckBox2->isChecked(); }
int TForm5::screenSizeChoice() const { return RadioGroup1Buttons->checkedId(); }
int TForm5::screenPositionChoice() const { return RadioGroup2Buttons->checkedId(); }
int TForm5::languageChoice() const { return RadioGroup3Buttons->checkedId(); }
int TForm5::userWidth() const { return SpinEdit1->value(); }
int TForm5::userHeight() const { return SpinEdit2->value(); }
int TForm5::userX() const { return SpinEdit3->value(); }
int TForm5::userY() const { return SpinEdit4->value(); }
