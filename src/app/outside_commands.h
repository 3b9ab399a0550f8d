// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Commands that reach the program from outside its windows: a second start's
// hand-over and the remote control. They run from the event loop. A command
// of the windows that runs a nested event loop over the playlist (the held
// move) holds them off, so that none of them replaces or steps the list under
// it; they run in the order they came once the last hold ends.

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

class OutsideCommands {
 public:
  class Hold {
   public:
    explicit Hold(OutsideCommands& commands) : commands_(commands) { ++commands_.holds_; }
    ~Hold() { commands_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    OutsideCommands& commands_;
  };

  bool held() const { return holds_ > 0; }
  // Runs command from the event loop while context lives; while held, after
  // the last hold ends.
  void post(QObject* context, std::function<void()> command);

 private:
  void release();
  void runOrWait(const QPointer<QObject>& context, const std::function<void()>& command);

  int holds_ = 0;
  std::deque<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};
