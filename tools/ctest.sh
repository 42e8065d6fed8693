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
    # "failure location", the first frames), under its test's name; before a failed check,
    # the last lines its test function logged.
    awk '/^[0-9]+\/[0-9]+ Test: / { test = $3; shown = 0; after = 0; kept = 0; next }
         /^(PASS|SKIP|XFAIL) +: / { kept = 0 }
         after > 0 && (/^   / || / : failure location/) { print; after--; next }
         { after = 0 }
         /^(QDEBUG|QINFO|QWARN|QCRITICAL|QSYSTEM) *: / {
             said[kept % 8] = $0; kept++; next
         }
         !/^Command: / && /^(FAIL!|QFATAL|XPASS) |ERROR: [A-Za-z]+Sanitizer|: runtime error: / {
             if (!shown) print "== " test
             shown = 1
             for (i = (kept > 8 ? kept - 8 : 0); i < kept; i++) print "   " said[i % 8]
             kept = 0; print; after = 4
         }' \
        "$log" | tail -n 60
fi
exit "$status"
