#pragma once
// Single instance and hand-over between instances of the same user.

#include <QString>
#include <QStringList>
#include <functional>

class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;
  // Takes the per-user instance lock. True for the first instance.
  virtual bool claimFirstInstance() = 0;
  // First instance: serve hand-overs. onFile runs on the GUI thread before the
  // message is acknowledged.
  virtual void serve(std::function<void()> onRestore, std::function<void(const QString&)> onFile) = 0;
  // Second instance: restore the running one, hand over every argument in order.
  virtual void handOver(const QStringList& arguments) = 0;
};

class AssociationStore {
 public:
  virtual ~AssociationStore() = default;
  // The class that ".qrl" names, or the fallback when it names none.
  virtual QString readFileClass(const QString& fallback) = 0;
  // The open command of that class, or the fallback.
  virtual QString readOpenCommand(const QString& fileClass, const QString& fallback) = 0;
  // The open command this program writes for itself.
  virtual QString expectedCommand(const QString& programPath) const = 0;
  // Writes the entries that make this program the handler of ".qrl" files.
  virtual void writeEntries(const QString& programPath) = 0;
};
