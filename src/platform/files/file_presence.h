// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file presence test: a path is present when its folder holds an entry of
// that name, whatever kind of entry it is. Nothing else about it is examined.

#include <QString>

class FilePresence {
 public:
  virtual ~FilePresence() = default;
  virtual bool isPresent(const QString& path) const = 0;
};

class LstatFilePresence : public FilePresence {
 public:
  bool isPresent(const QString& path) const override;
};
