// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks that every media device answers alike, whatever plays the medium.

#include <QString>
#include <cstdint>

class MediaDevice;

// A seek to target holds the position there while the device stands, and
// play goes on from there, never from before, until playOnMs more have played.
// Fatal failures stop the caller's test through ASSERT_NO_FATAL_FAILURE.
void expectSeekHoldsAndPlaysOnFrom(MediaDevice& device, int64_t target, int64_t playOnMs);

// The text of the error open throws for path; empty when it opens.
QString openErrorOf(MediaDevice& device, const QString& path);
