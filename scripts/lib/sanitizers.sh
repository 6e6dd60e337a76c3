# Run-time settings for a build configured with -DQV_ASAN=ON (AddressSanitizer with its leak
# checker, and UndefinedBehaviorSanitizer).
#
# The first report ends the process with a failure. AddressSanitizer and LeakSanitizer reports
# also go to files in one folder, so a fault in a program that a test starts (quorvane-db,
# ifood-sim) fails the run even when the test only reads that program's output or kills it.
# UndefinedBehaviorSanitizer, loaded beside AddressSanitizer, ignores log_path and always writes
# to stderr: it aborts the process instead, which a test sees as a crash of the program it runs.
# Leaks are checked; the one suppression file lists third-party libraries only (libdbus, which
# Qt's X11 platform loads): neither Qt's offscreen platform nor libpq leaves any leak at exit.

# qv_sanitizer_env DIR: exports the settings, with the reports going to DIR (emptied first).
qv_sanitizer_env() {
    local reports=$1
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_exe_name=1:log_path=$reports/asan"
    export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
}

# qv_sanitizer_reports DIR: prints every report found in DIR; fails when there is one.
qv_sanitizer_reports() {
    local reports=$1 found=0 f
    for f in "$reports"/*; do
        [ -s "$f" ] || continue
        found=1
        echo "==== Sanitizer report: $(basename "$f")" >&2
        cat "$f" >&2
    done
    if ((found)); then
        echo "Sanitizer reports were written (above): the run fails." >&2
        return 1
    fi
    echo "No sanitizer report."
}
