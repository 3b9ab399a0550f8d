// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of the main window's close that every end of the run shares: the
// scratch list emptied, the font and last playlist put into the settings
// record, the settings file written. Failures are never thrown: they are
// shown in the error box, or with showFailures false (no one is there to
// answer it: the session ends) written to the log.

#include <functional>

class ErrorReport;
class SettingsRecord;
class TForm2;
class TForm5;

void writeCloseSettings(TForm2& playlist, TForm5& options, SettingsRecord& record, ErrorReport& errors,
                        bool showFailures = true);

// Runs fn as the close runs its steps: a failure is shown, or logged.
void runCloseStep(ErrorReport& errors, bool showFailures, const std::function<void()>& fn);
