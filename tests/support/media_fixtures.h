// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Media for tests, made once per run with sox and ffmpeg (MIDI files are
// written by hand) in one temporary folder that lives until the run ends.
//
//   QString wav = MediaFixtures::tone(2.0, 440, QStringLiteral("wav"));
//   QString mp4 = MediaFixtures::video(2.0, QStringLiteral("mp4"));
//   QString mid = MediaFixtures::midi(QStringLiteral("mid"));  // 2000 ms
//
// A file that cannot be made (tool missing) comes back as an empty string.

#include <QByteArray>
#include <QString>
#include <functional>

namespace MediaFixtures {

// A stereo 44.1 kHz sine tone; format: wav, mp3, ogg, flac, opus (48 kHz).
QString tone(double seconds, int frequency, const QString& format);
// A 160x120 test picture at 25 frames a second with a tone; format: mp4, avi,
// ogg (Theora and Vorbis).
QString video(double seconds, const QString& format);
// A 160x120 picture of one colour (an ffmpeg colour name) with a 440 Hz
// tone, in mp4.
QString colourVideo(double seconds, const QString& colour);
// A one-frame PNG picture.
QString image();
// A tiny MIDI file of exactly midiLengthMs: 1000 ms at 120 beats a minute,
// then 1000 ms at 60. ext "mid" gives the plain file, "rmi" the same file
// wrapped in RIFF RMID.
QString midi(const QString& ext);
constexpr int midiLengthMs = 2000;
QByteArray midiBytes();
// A MIDI file of `seconds` (120 beats a minute): one note held from the very
// first tick for holdSeconds on a sustained instrument (an organ), pitch A4
// (440 Hz), then a short note at every later whole second up to the end.
QString heldNoteMidi(int seconds, double holdSeconds);
QByteArray rmidWrap(const QByteArray& smf);

// A file of these bytes under the folder (name may hold a subfolder).
QString file(const QString& name, const QByteArray& bytes);
// The first `bytes` bytes of an existing file, saved under a new name.
QString truncated(const QString& source, qint64 bytes, const QString& name);
QString folder();

}  // namespace MediaFixtures

// Runs the event loop until condition holds or timeoutMs passes; true when it
// held. Waits for a condition, never for a fixed time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
