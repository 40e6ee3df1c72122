#!/usr/bin/env bash
# Times the test command as a newcomer meets it: a fresh clone of COMMIT, no compiler cache,
# the build and the test run timed apart with /usr/bin/time, the load average noted at each step.
#   bash scripts/measure-test-command.sh COMMIT OUT_DIR
# OUT_DIR gets summary.txt (seconds: total, build, tests), time-*.txt, load-*.txt and the logs.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="${1:?commit}" out="${2:?output folder}"
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
export CCACHE_DISABLE=1
start=$(date +%s)
git clone -q "$repo" "$out/clone" && git -C "$out/clone" checkout -q "$commit" || exit 1
cd "$out/clone"
uptime >"$out/load-start.txt"
/usr/bin/time -v -o "$out/time-build.txt" bash -c 'bash scripts/install-deps.sh && bash scripts/build.sh' \
    >"$out/build.log" 2>&1
middle=$(date +%s)
uptime >"$out/load-middle.txt"
# The build is there already: this part is the test run alone.
/usr/bin/time -v -o "$out/time-test.txt" bash scripts/test.sh >"$out/test.log" 2>&1
status=$?
end=$(date +%s)
uptime >"$out/load-end.txt"
echo "total $((end - start)) build $((middle - start)) tests $((end - middle)) status $status" | tee "$out/summary.txt"
exit $status
