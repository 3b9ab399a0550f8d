// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/font_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace fonts {
// fontconfig makes its configuration once for the process, whichever thread
// asks first; a second that asks meanwhile gets the same one.
WarmUp::WarmUp() : thread_([] { FcInit(); }) {}

WarmUp::~WarmUp() {
  if (thread_.joinable()) thread_.join();
}
}  // namespace fonts
