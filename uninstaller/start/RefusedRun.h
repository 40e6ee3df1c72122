#pragma once

#include "uninstaller/run/ProgramOptions.h"

namespace uninstaller {

// The end of a start that found another instance inside its flow. Its lines are added to that
// instance's log as it is (it takes nothing from the running instance): the refusal, or with
// /quiet /? the options and exit codes, which are listed whatever the other instance does.
// Returns the exit code: 1639 for /quiet /?, 1618 for another quiet run, 0 interactively.
int endRefusedRun(const ProgramOptions& options);

}  // namespace uninstaller
