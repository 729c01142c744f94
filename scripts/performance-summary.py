#!/usr/bin/env python3
"""Prints docs/PERFORMANCE.md's goal table from the raw reports of scripts/performance-tables.sh:
each figure as the median of its runs' ratios with their smallest and largest, one column per
build (this build, then the baseline)."""

import json
import statistics
import sys
from pathlib import Path

out = Path(sys.argv[1])
build_count = int(sys.argv[2])
modes = ["SOFT", "HARD", "WARM", "TUBE", "BLOOM"]


def load(name):
    return json.loads((out / name).read_text())


def figure(ratios, decimals=2, suffix="x"):
    if not ratios:
        return "-"
    middle = statistics.median(ratios)
    return f"{middle:.{decimals}f}{suffix} ({min(ratios):.{decimals}f}-{max(ratios):.{decimals}f})"


def run_ratios(numerator, denominator):
    """Run by run: the plug-ins of one velmor-bench run were measured in turn, run by run."""
    return [a / b for a, b in zip(numerator, denominator) if b > 0]


# velmor-bench: real-time factors per run, plug-in by plug-in in the order asked.
bench_modes = load("modes.json")["plugins"]
calf = bench_modes[-1]["realTimeFactors"]
lines = []

for index, mode in enumerate(modes):
    cells = [figure(run_ratios(bench_modes[build * len(modes) + index]["realTimeFactors"], calf)) for build in range(build_count)]
    lines.append((f"512-sample blocks, {mode} vs Calf", cells))

moving = load("moving.json")["plugins"]
calf_settled, calf_moving = moving[-2]["realTimeFactors"], moving[-1]["realTimeFactors"]
cells, leads = [], []
for build in range(build_count):
    settled, swept = moving[2 * build]["realTimeFactors"], moving[2 * build + 1]["realTimeFactors"]
    cells.append(figure(run_ratios(settled, swept)))
    leads.append(figure(run_ratios(swept, calf_moving)))
lines.append(("every float parameter swept every block (VST3, 512) over settled", cells))
lines.append(("  Calf's Saturator swept over settled", [figure(run_ratios(calf_settled, calf_moving))] * build_count))
lines.append(("  lead over Calf, both swept", leads))


# Google Benchmark: per_sample of every repetition, by row.
def per_sample(reports):
    rows = {}
    for report in reports:
        for row in report["benchmarks"]:
            if row.get("run_type") == "iteration" and "per_sample" in row:
                rows.setdefault(row["run_name"], []).append(row["per_sample"])
    return rows


def rep_ratios(rows, numerator, denominator):
    return run_ratios(rows.get(numerator, []), rows.get(denominator, []))


direct = [per_sample(load(path.name) for path in sorted(out.glob(f"direct-{build}-*.json"))) for build in range(build_count)]


def effect(mode, block, moving):
    return f"effect/{mode}/{block}/2/48000/{moving}"


settled, every_float_swept, mix_swept, settled_blend = 0, 5, 6, 7
lines.append(("every float parameter swept (direct, SOFT) over settled",
              [figure(rep_ratios(rows, effect(0, 512, every_float_swept), effect(0, 512, settled))) for rows in direct]))
lines.append(("\"mix\" alone swept (direct, SOFT) over settled",
              [figure(rep_ratios(rows, effect(0, 512, mix_swept), effect(0, 512, settled))) for rows in direct]))
for index, mode in enumerate(modes):
    lines.append((f"a settled blend (mix 0.5) over mix 1, {mode}",
                  [figure(rep_ratios(rows, effect(index, 512, settled_blend), effect(index, 512, settled))) for rows in direct]))

hosted = per_sample([load("hosted.json")])
for block in (16, 32):
    for format_name in ("VST3", "LV2"):
        cells = [figure(rep_ratios(hosted, f"hosted/Calf/{block}", f"hosted/{format_name}{suffix}/{block}"))
                 for suffix in ["", "-baseline"][:build_count]]
        lines.append((f"{block}-sample blocks through the {format_name}, lead over Calf", cells))
    for format_name in ("VST3", "LV2"):
        cells = [figure(rep_ratios(hosted, f"hosted/{format_name}{suffix}/{block}", f"hosted/{format_name}{suffix}/512"))
                 for suffix in ["", "-baseline"][:build_count]]
        lines.append((f"  {format_name} cost per frame at {block} over 512", cells))
    lines.append((f"  Calf's cost per frame at {block} over 512",
                  [figure(rep_ratios(hosted, f"hosted/Calf/{block}", "hosted/Calf/512"))] * build_count))

lines.append(("16-sample blocks called directly, per sample over 512",
              [figure(rep_ratios(rows, effect(0, 16, settled), effect(0, 512, settled))) for rows in direct]))

instances_vst3 = load("instances-vst3.json")["plugins"]


def memory(plugin):
    return f"{plugin['residentKiBPerAddedInstance']:.0f} KiB"


def cost(plugin):
    return f"{plugin['medianCostOverOneAlone']:.3f}x (spread {plugin['costOverOneAloneSpreadPercent']:.1f}%)"


for label, describe in (("memory per added instance (RSS)", memory), ("cost per instance at 128 over one", cost)):
    for format_name, plugins in (("VST3", [instances_vst3[build] for build in range(build_count)]),
                                 ("LV2", [load(f"instances-lv2-{build}.json")["plugins"][0] for build in range(build_count)])):
        lines.append((f"{label}, {format_name}", [describe(plugin) for plugin in plugins]))
    lines.append((f"  Calf's Saturator", [describe(instances_vst3[-1])] * build_count))

header = ["situation"] + (["this build", "baseline"] if build_count > 1 else ["figure"])
print("| " + " | ".join(header) + " |")
print("|" + "---|" * len(header))
for situation, cells in lines:
    print("| " + " | ".join([situation] + cells) + " |")
