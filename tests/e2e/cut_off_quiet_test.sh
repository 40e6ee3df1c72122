#!/usr/bin/env bash
# The cut-off runs of cut_off_test.sh, started again quietly: from the install folder after each
# of the four cuts, and once from the update folder. The second run ends with 0 and everything
# goes, the own folder after it.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox cut-off-quiet
source "$(dirname "${BASH_SOURCE[0]}")/cut-off-lib.sh"

for point in after_processes inside_registry inside_folders inside_shortcuts; do
    cut_row "$point" quiet
done
cut_row inside_registry quiet "$TALVO_LOCAL/BrantEmberLauncher"
check "siblings survive" siblings_survive
