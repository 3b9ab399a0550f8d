// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Single instance and hand-over between instances of the same user.

#include <QString>
#include <QStringList>
#include <functional>

// What the first instance does with what a second one hands over. All three
// run on the GUI thread.
struct HandOverHandlers {
  // False while the receiver cannot take files yet (its windows are still
  // being created); messages wait until it turns true.
  std::function<bool()> ready;
  std::function<void()> restore;
  // Runs before the message is acknowledged.
  std::function<void(const QString&)> openFile;
};

class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;
  // Takes the per-user instance lock. True for the first instance.
  virtual bool claimFirstInstance() = 0;
  // First instance: serve hand-overs.
  virtual void serve(HandOverHandlers handlers) = 0;
  // Second instance: restore the running one, hand over every argument in
  // order. False when the running one does not answer within a few seconds.
  virtual bool handOver(const QStringList& arguments) = 0;
};
