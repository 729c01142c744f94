#!/usr/bin/env bash
# Runs every benchmark behind docs/PERFORMANCE.md's goal table once, pinned to one core, and
# prints each line's figure with the spread of its runs.
#
#   scripts/performance-tables.sh [BUILD [BASELINE]]
#
# BUILD (build/ by default) is a Release build: its velmor-bench, velmor_benchmarks and
# velmor_hosted_benchmarks, and its plug-ins under VELMOR_artefacts/Release. With BASELINE,
# another such build (the main a change starts from), both run in the same runs, interleaved:
# velmor-bench and the hosted benchmark take both builds' plug-ins side by side, and the two
# builds' velmor_benchmarks take turns, so that the figures compare like for like.
#
# CORE picks the core (the least busy one by default), ROUNDS the velmor_benchmarks turns of each
# build (2), OUT the folder for the raw reports (a temporary one by default).
set -euo pipefail

build="$(realpath "${1:-build}")"
baseline="${2:+$(realpath "$2")}"
rounds="${ROUNDS:-2}"
out="${OUT:-$(mktemp -d -t velmor-performance.XXXXXX)}"
mkdir -p "$out"

calf=http://calf.sourceforge.net/plugins/Saturator
uri=urn:velmor:velmor
settings=(--set "Saturation=0.5" --set "Odd/Even Mix=0.5")

# The core that was idle most over one second.
least_busy_core() {
    local before after
    before="$(grep '^cpu[0-9]' /proc/stat)"
    sleep 1
    after="$(grep '^cpu[0-9]' /proc/stat)"
    paste <(echo "$before") <(echo "$after") | awk '{
        n = NF / 2; busy1 = 0; busy2 = 0
        for (i = 2; i <= n; ++i) if (i != 5 && i != 6) busy1 += $i
        for (i = n + 2; i <= NF; ++i) if (i != n + 5 && i != n + 6) busy2 += $i
        sub ("cpu", "", $1); print busy2 - busy1, $1 }' | sort -n | head -1 | cut -d' ' -f2
}
core="${CORE:-$(least_busy_core)}"
echo "pinned to core ${core}; raw reports in ${out}" >&2

# Nothing shows a window; a display nothing serves keeps every copy of the framework off the X server.
pinned() { env DISPLAY=none taskset -c "$core" "$@"; }
vst3() { echo "$1/VELMOR_artefacts/Release/VST3/VELMOR.vst3"; }
lv2_folder() { echo "$1/VELMOR_artefacts/Release/LV2"; }
builds=("$build")
[ -n "$baseline" ] && builds+=("$baseline")

# Every mode against Calf's Saturator at 512-sample blocks.
modes=()
for each in "${builds[@]}"; do
    for mode in SOFT HARD WARM TUBE BLOOM; do
        modes+=("$(vst3 "$each")" "${settings[@]}" --set "Saturation Mode=${mode}")
    done
done
pinned "${build}/tools/bench/velmor-bench" --json --runs 9 --seconds 60 "${modes[@]}" "$calf" > "${out}/modes.json"

# Every continuous parameter moving every block, over the settled plug-in.
moving=()
for each in "${builds[@]}"; do
    moving+=("$(vst3 "$each")" "${settings[@]}" "$(vst3 "$each")" "${settings[@]}" --move all)
done
pinned "${build}/tools/bench/velmor-bench" --json --runs 9 --seconds 60 "${moving[@]}" "$calf" "$calf" --move all > "${out}/moving.json"

# 128 instances: the memory each adds, and the cost of one among them over one alone. One
# build's LV2 at a time, since both builds' carry the same URI.
instances=(--json --instances 128 --runs 9 --seconds 4)
vst3s=()
for each in "${builds[@]}"; do
    vst3s+=("$(vst3 "$each")" "${settings[@]}")
done
pinned "${build}/tools/bench/velmor-bench" "${instances[@]}" "${vst3s[@]}" "$calf" > "${out}/instances-vst3.json"
for index in "${!builds[@]}"; do
    pinned "${build}/tools/bench/velmor-bench" "${instances[@]}" --lv2-path "$(lv2_folder "${builds[$index]}")" "$uri" "${settings[@]}" \
        > "${out}/instances-lv2-${index}.json"
done

# Through the framework's hosting, settled and swept, next to Calf's Saturator.
hosted=(--benchmark_repetitions=5 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true
        --benchmark_out_format=json --benchmark_out="${out}/hosted.json")
if [ -n "$baseline" ]; then
    hosted+=(--vst3-baseline="$(vst3 "$baseline")" --lv2-baseline="$(lv2_folder "$baseline")/VELMOR.lv2")
fi
pinned "${build}/benchmarks/velmor_hosted_benchmarks" "${hosted[@]}" > "${out}/hosted.txt"

# The processor called directly, the builds taking turns.
for round in $(seq "$rounds"); do
    for index in "${!builds[@]}"; do
        each="${builds[$index]}"
        LD_LIBRARY_PATH="${each}/benchmarks" pinned "${each}/benchmarks/velmor_benchmarks" --benchmark_filter='^effect/' \
            --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true --benchmark_format=json \
            > "${out}/direct-${index}-${round}.json"
    done
done

python3 "$(dirname "$0")/performance-summary.py" "$out" "${#builds[@]}"
