#!/usr/bin/env bash
# ctest in a build folder, and when tests fail, their failure lines once more at the very end:
# a CI log that keeps only its last lines then still says what failed and where.
#   tools/ctest.sh build-dir [ctest arguments...]
set -uo pipefail
build=$1
shift
cd "$build" || exit 1
ctest --output-on-failure "$@"
status=$?
log=Testing/Temporary/LastTest.log
if [ "$status" -ne 0 ] && [ -f "$log" ]; then
    echo
    echo "What failed, in brief (all of it above, and in $build/$log):"
    # Each failed check or sanitizer report with the lines that explain it (values, "Loc:",
    # "failure location", the first frames), under its test's name.
    awk '/^[0-9]+\/[0-9]+ Test: / { test = $3; shown = 0; after = 0; next }
         after > 0 && (/^   / || / : failure location/) { print; after--; next }
         { after = 0 }
         !/^Command: / && /^(FAIL!|QFATAL|XPASS) |ERROR: [A-Za-z]+Sanitizer|: runtime error: / {
             if (!shown) print "== " test
             shown = 1; print; after = 4
         }' \
        "$log" | tail -n 40
fi
exit "$status"
