// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mpris_adaptors.h"

#include "app/mpris_service.h"

// Answers D-Bus property reads and calls for the player through two adaptors, one for the program
// and one for playback. Both are children of the service and hold only a pointer to it. Reads are
// worked out from the service's state at the time of asking, while calls and property writes go to
// its request methods, which queue the work.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const { return QStringLiteral("Mirtel Quorin"); }
// The installed desktop entry, quorin.desktop.
QString MprisRootAdaptor::desktopEntry() const { return QStringLiteral("quorin"); }
QStringList MprisRootAdaptor::supportedMimeTypes() const { return mpris::mimeTypes(); }
void MprisRootAdaptor::Raise() { service_->request(MprisService::Command::Raise); }
void MprisRootAdaptor::Quit() { service_->request(MprisService::Command::Quit); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

// Nearly every getter here builds the whole state anew, so reading several properties repeats that
// work; the service caches file tags to keep it cheap.
QString MprisPlayerAdaptor::playbackStatus() const { return mpris::statusName(service_->state().status); }
QVariantMap MprisPlayerAdaptor::metadata() const { return mpris::metadata(service_->state().track); }
double MprisPlayerAdaptor::volume() const { return service_->state().volume; }
// The level can change after this returns, and a NaN or an unusable mixer line leaves it as it is.
void MprisPlayerAdaptor::setVolume(double volume) { service_->requestVolume(volume); }
qlonglong MprisPlayerAdaptor::position() const { return service_->positionUs(); }
bool MprisPlayerAdaptor::canGoNext() const { return service_->state().canGoNext; }
bool MprisPlayerAdaptor::canGoPrevious() const { return service_->state().canGoPrevious; }
bool MprisPlayerAdaptor::canPlay() const { return service_->state().canPlay; }
bool MprisPlayerAdaptor::canPause() const { return service_->state().canPause; }
bool MprisPlayerAdaptor::canSeek() const { return service_->state().canSeek; }

void MprisPlayerAdaptor::Next() { service_->request(MprisService::Command::Next); }
void MprisPlayerAdaptor::Previous() { service_->request(MprisService::Command::Previous); }
void MprisPlayerAdaptor::Pause() { service_->request(MprisService::Command::Pause); }
void MprisPlayerAdaptor::PlayPause() { service_->request(MprisService::Command::PlayPause); }
void MprisPlayerAdaptor::Stop() { service_->request(MprisService::Command::Stop); }
void MprisPlayerAdaptor::Play() { service_->request(MprisService::Command::Play); }
// The offset is in microseconds, relative to the current position; a negative one steps back.
void MprisPlayerAdaptor::Seek(qlonglong Offset) { service_->requestSeek(Offset); }
// The track id travels along as a plain path, so the service can compare it with the track current
// when the request runs.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
  service_->requestSetPosition(TrackId.path(), Position);
}
QString MprisPlayerAdaptor::loopStatus() const { return service_->state().loopStatus; }
// Only "Playlist" and "None" change anything; other values are ignored.
void MprisPlayerAdaptor::setLoopStatus(const QString& status) { service_->requestLoopStatus(status); }
void MprisPlayerAdaptor::OpenUri(const QString& Uri) { service_->requestOpenUri(Uri); }
