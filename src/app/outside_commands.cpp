// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outside_commands.h"

void OutsideCommands::post(QObject* context, std::function<void()> command) {
  QPointer<QObject> guarded(context);
  // Held or not is decided when it runs: a hold may begin before the event
  // loop comes to it.
  QMetaObject::invokeMethod(
      context, [this, guarded, command = std::move(command)] { runOrWait(guarded, command); },
      Qt::QueuedConnection);
}

void OutsideCommands::runOrWait(const QPointer<QObject>& context, const std::function<void()>& command) {
  if (!context) return;
  if (held()) {
    waiting_.emplace_back(context, command);
    return;
  }
  command();
}

void OutsideCommands::release() {
  if (--holds_ > 0) return;
  // Back to the event loop first: the holding command is still on the stack.
  std::deque<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
  waiting.swap(waiting_);
  for (auto& [context, command] : waiting)
    if (context) post(context, std::move(command));
}
