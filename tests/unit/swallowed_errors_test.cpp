// SPDX-License-Identifier: GPL-3.0-or-later
// The failures the player goes on without leave a trace in their module's
// logging category, which is quiet until the logging rules turn it on.

#include <QLoggingCategory>
#include <QStringList>

#include "playback_fixture.h"

namespace {

// Collects the messages of the "quorin.*" categories while it lives.
class LogCapture {
 public:
  explicit LogCapture(const QString& rules) {
    // Set before the handler is installed, because the handler writes through this pointer.
    captured_ = &messages;
    QLoggingCategory::setFilterRules(rules);
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      // Messages of other categories are dropped, not passed on to the previous handler.
      if (QByteArray(context.category).startsWith("quorin."))
        *captured_ << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    });
  }
  ~LogCapture() {
    // The handler goes first, so that no message can arrive once the pointer is cleared.
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
    captured_ = nullptr;
  }
  QStringList messages;

 private:
  // Static because a message handler is a plain function pointer and its lambda cannot capture.
  // With one pointer for all, captures must not overlap.
  static inline QStringList* captured_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

TEST_F(PlaybackTest, AMediumThatFailsToOpenIsLoggedOnlyWhenAskedFor) {
  bed.media.failing.insert(path(0));
  bed.media.failing.insert(path(1));
  {
    // The inner scope ends this capture before the next one begins.
    LogCapture quiet{QString()};
    playEntry(0);
    EXPECT_TRUE(quiet.messages.isEmpty()) << quiet.messages.join(QLatin1Char('\n')).toStdString();
  }
  LogCapture log{QStringLiteral("quorin.playback=true")};
  playEntry(1);
  // Stops the test on a wrong count, since messages[0] is read next.
  ASSERT_EQ(log.messages.size(), 1);
  EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("quorin.playback: "))) << log.messages[0].toStdString();
  EXPECT_TRUE(log.messages[0].contains(path(1)));
  EXPECT_TRUE(log.messages[0].contains(QStringLiteral("Cannot open the medium")));
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp) << "the failure itself stays silent";
}

TEST(SwallowedErrors, TheCommandLineFileThatFailsIsLoggedInTheStartCategory) {
  // Captures before the start, as the failure is logged while the windows are created. With every
  // quorin category on, the count of one also rules out messages from the others.
  LogCapture log{QStringLiteral("quorin.*=true")};
  TestBed bed;
  ASSERT_TRUE(bed.create({QStringLiteral("/music/missing.mp3")}));
  EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::Idle);
  ASSERT_EQ(log.messages.size(), 1);
  EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("quorin.start: "))) << log.messages[0].toStdString();
  EXPECT_TRUE(log.messages[0].contains(QStringLiteral("/music/missing.mp3")));
}

}  // namespace
