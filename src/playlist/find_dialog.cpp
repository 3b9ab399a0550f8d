// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/find_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a modeless search box that does no searching itself. A click on the find button is passed
// on as the findNext signal, and whoever receives it reads the text back through findText. Cancel
// only hides the window, so the object and its text are still there when it is shown again.
FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindDialog1"));
  setWindowTitle(QStringLiteral("Find"));
  setModal(false);

  auto* label = new QLabel(QStringLiteral("Find what:"), this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  label->setBuddy(FindEdit);
  FindNextButton = new QPushButton(QStringLiteral("Find Next"), this);
  FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
  // Return in the text box presses this button.
  FindNextButton->setDefault(true);
  CloseButton = new QPushButton(QStringLiteral("Cancel"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  // An auto-default button would become the default while it has the focus, and Return would then
  // hide the dialog.
  CloseButton->setAutoDefault(false);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(FindEdit, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FindNextButton);
  buttons->addWidget(CloseButton);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addLayout(buttons);

  connect(FindNextButton, &QPushButton::clicked, this, &FindDialog::findNext);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindDialog::findText() const { return FindEdit->text(); }

void FindDialog::setFindText(const QString& text) { FindEdit->setText(text); }
