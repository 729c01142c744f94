#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), the
# concurrency test under ThreadSanitizer (build-tsan), and a bounded libFuzzer run over the
# state restore (build-fuzz). Each has its own build folder; ccache keeps rebuilds short.
# VELMOR_FUZZ_SECONDS sets the fuzzing time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# The suppression files are read by every program the sanitizers watch, also by those the tests
# run as the user nobody, who may not enter the clone's folder: they are read from a copy that
# everyone may read.
suppressions="$(mktemp -d /tmp/velmor-suppressions.XXXXXX)"
trap 'rm -rf "$suppressions"' EXIT
cp scripts/sanitizers/*.supp "$suppressions/"
chmod 755 "$suppressions"
chmod 644 "$suppressions"/*.supp

# The compilers, the flags and the build folders are the presets' (CMakePresets.json).

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# The plug-in modules are linked with no undefined symbols allowed, so everything takes the
# sanitizer runtime as a shared library, found through the run path. A preset cannot ask clang
# where that library is, so its folder is passed here: as the build run path, and as the install
# run path for the framework's LV2 description helper, which is linked with that one only.
runtime="$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")"
cmake --preset asan "-DCMAKE_BUILD_RPATH=${runtime}" "-DCMAKE_INSTALL_RPATH=${runtime}"
cmake --build build-asan --parallel "$jobs"
# Left to the normal build: Ardour's scanner and the real LV2 hosts (lv2file, GStreamer, lv2proc)
# are programs of their own without the sanitizer runtime, so they cannot load a module built
# with one; and the misbehaving hosts limit their children's address space, which
# AddressSanitizer's shadow memory does not fit in. The Debian package is made from a normal
# build: binaries that need the sanitizer runtime are no package.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
LSAN_OPTIONS="suppressions=${suppressions}/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=${suppressions}/ubsan.supp" \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --label-exclude package \
        --exclude-regex "Ardour|MisbehavingHostTest|Lv2HostProgramsTest"

echo "== ThreadSanitizer"
cmake --preset tsan
cmake --build build-tsan --parallel "$jobs" --target velmor_concurrency_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=${suppressions}/tsan.supp" \
    build-tsan/tests/robustness/velmor_concurrency_tests

echo "== libFuzzer over the state restore"
cmake --preset fuzz
cmake --build build-fuzz --parallel "$jobs" --target velmor_state_fuzzer
corpus="build-fuzz/state-corpus"
mkdir -p "$corpus"
cp tests/robustness/fuzz-seeds/* "$corpus/"
# Leaks are the test suite's business above; here the one processor lives for the whole run.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=${suppressions}/ubsan.supp" \
    build-fuzz/tests/robustness/velmor_state_fuzzer -max_total_time="${VELMOR_FUZZ_SECONDS:-60}" -seed=1 \
        -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus"
