// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries that make this program the handler of ".qrl" playlist files.

#include <QString>

class AssociationStore {
 public:
  virtual ~AssociationStore() = default;
  // The class that ".qrl" names, or the fallback when it names none.
  virtual QString readFileClass(const QString& fallback) = 0;
  // The open command of that class, or the fallback.
  virtual QString readOpenCommand(const QString& fileClass, const QString& fallback) = 0;
  // The open command this program writes for itself.
  virtual QString expectedCommand(const QString& programPath) const = 0;
  // Whether an open command runs this very program with the file, as the
  // entry an installed package brings does ("quorin %f").
  virtual bool runsProgram(const QString& /*command*/, const QString& /*programPath*/) const { return false; }
  // Writes the entries that make this program the handler of ".qrl" files.
  // Throws a QuorinError when an entry cannot be written.
  virtual void writeEntries(const QString& programPath) = 0;
};
