// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text encoding a playlist file was read in, so that it can be written back in it.

enum class ListEncoding { Utf8, Windows1251 };
