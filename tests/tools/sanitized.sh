#!/usr/bin/env bash
# Runs a test command of the sanitizer build and fails on any sanitizer report. Reports go to
# files of their own (the engine sends its standard error to the game's Logs/stderr.log, which
# tests delete), so a report is seen even from a process whose exit code the test ignores, such
# as the engine run under Xvfb. Leaks inside the system libraries are suppressed by
# tests/tools/lsan.supp; leaks in the engine are not.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
reports=$(mktemp -d /tmp/tovik-sanitizer.XXXXXX)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:exitcode=86:log_path=$reports/asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
"$@" || status=$?
found=0
for report in "$reports"/*; do
    [ -e "$report" ] || continue
    # With allocator_may_return_null (the API fuzzer sets it), an allocation the allocator
    # refuses only warns, and the program sees the null the C library would give: not a fault.
    if ! grep -v -e '^$' -e 'WARNING: AddressSanitizer failed to allocate' "$report" | grep -q .; then continue; fi
    found=1
    echo "=== sanitizer report $(basename "$report"):"
    cat "$report"
done
if [ "$found" -ne 0 ]; then
    echo "FAIL: sanitizer report(s) above"
    exit 1
fi
exit "$status"
