// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cover pictures from the tags, written once each to
// $XDG_CACHE_HOME/mirtel-quorin/covers/ (named by their contents), so that
// the desktop's media controls can show them by file URL.

#include <QString>

struct MediaTags;

namespace cover_cache {

QString folder();
// The file:// URL of the cached copy of the tags' cover; empty when the tags
// hold none or it cannot be written.
QString urlFor(const MediaTags& tags);

}  // namespace cover_cache
