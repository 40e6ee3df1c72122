#!/usr/bin/env bash
# Prints every test name a build holds: the CTest entries ("ctest NAME") and, for every test
# program, its GoogleTest cases ("PROGRAM Suite.Case"). Compare two builds with
# scripts/compare-test-names.sh.
#   bash scripts/list-test-names.sh BUILD_DIR > names.txt
set -euo pipefail
build_dir="$(cd "${1:?build folder}" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# ctest writes its log into the folder it lists: it lists a copy of the test files, so that the
# log of the build's last run stays.
listing="$(mktemp -d /tmp/talvo-test-names-XXXXXX)"
(cd "$build_dir" && find . -name CTestTestfile.cmake -exec cp --parents {} "$listing" \;)
ctest --test-dir "$listing" -N | sed -n 's/^ *Test *#[0-9]*: *\(.*\)$/ctest \1/p' | sort
rm -rf "$listing"

source "$root/scripts/wine-env.sh" "list-names-$$" >/dev/null
trap talvo_wine_teardown EXIT
for program in "$build_dir"/tests_*.exe; do
    name="$(basename "$program" .exe)"
    # gtest prints "Suite." lines and indented "Case" lines, with value-parameter comments.
    wine "$program" --gtest_list_tests </dev/null 2>/dev/null | tr -d '\r' | awk -v program="$name" '
        /^[^ ]/ { suite = $1; next }
        /^  [^ ]/ { print program " " suite $1 }' | sort
done
