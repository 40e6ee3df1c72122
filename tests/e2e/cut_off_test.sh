#!/usr/bin/env bash
# A quiet run ended with TerminateProcess at four points (processes just ended, inside the
# registry step, inside the folder step, inside the shortcut step), then started again
# interactively from the install folder: the second run finishes, everything goes, exit 0, and
# the own folder goes after it. The uninstall entry is the last item removed, so each cut leaves
# it (and with it the program's eligibility) in place. The quiet second runs are
# cut_off_quiet_test.sh, an entry of its own so that the two run side by side.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox cut-off
source "$(dirname "${BASH_SOURCE[0]}")/cut-off-lib.sh"

for point in after_processes inside_registry inside_folders inside_shortcuts; do
    cut_row "$point" interactive
done
check "siblings survive" siblings_survive
