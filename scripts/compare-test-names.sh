#!/usr/bin/env bash
# Shows two name lists of scripts/list-test-names.sh side by side and fails when a name of
# the first is missing from the second.
#   bash scripts/compare-test-names.sh BEFORE.txt AFTER.txt
set -euo pipefail
before="${1:?names before}" after="${2:?names after}"
echo "before: $(wc -l <"$before") names, after: $(wc -l <"$after") names"
missing="$(comm -23 <(sort -u "$before") <(sort -u "$after"))"
added="$(comm -13 <(sort -u "$before") <(sort -u "$after"))"
if [ -n "$added" ]; then printf 'new:\n%s\n' "$added"; fi
if [ -n "$missing" ]; then
    printf 'MISSING:\n%s\n' "$missing"
    exit 1
fi
echo "no name is missing"
