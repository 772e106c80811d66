#!/usr/bin/env bash
# Gives every fuzz target of fuzz/targets.txt a run of SECONDS on its seed corpus; fails when one
# finds a fault.
# Usage: fuzz/run-all.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="$1"
seconds="${2:-20}"
corpus="$build/fuzz-corpus"
# Targets that write data folders commit transactions, whose flushes to disk would take most of
# the time: their temporary folders go to memory where the machine has a memory file system.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
mapfile -t targets < <(grep -E '^[a-z_]+$' "$(dirname "$0")/targets.txt")
"$build/fuzz/fuzz_seeds" "$corpus" >/dev/null
for target in "${targets[@]}"; do
    mkdir -p "$corpus/$target" "$build/fuzz-findings/$target"
    echo "fuzzing $target for ${seconds}s"
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-findings/$target/" -print_final_stats=0 \
        "$corpus/$target" >"$build/fuzz-findings/$target.log" 2>&1 || {
        tail -40 "$build/fuzz-findings/$target.log"
        echo "fuzz target $target found a fault"
        exit 1
    }
done
echo "fuzzing: no faults"
