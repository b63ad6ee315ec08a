#!/usr/bin/env bash
# run_fuzz.sh FUZZER CHECKED_IN_CORPUS WORK_CORPUS FINDINGS [SEED_DIR...]
#
# Runs one libFuzzer target for FUZZ_SECONDS seconds (default 20): first every input of the
# checked-in corpus (inputs that once failed stay there as regression inputs), then mutations.
# New inputs are kept in WORK_CORPUS, failing ones written to FINDINGS. The seed is fixed (1)
# unless FUZZ_SEED is set, so a run in make test is repeatable. Prints the run's statistics,
# and libFuzzer's whole log when it found something.
set -uo pipefail
fuzzer=$1 checked_in=$2 work=$3 findings=$4
shift 4
seconds=${FUZZ_SECONDS:-20}
mkdir -p "$work" "$findings"
corpora=("$work")
for dir in "$checked_in" "$@"; do
    [ -d "$dir" ] && corpora+=("$dir")
done
log="$findings/last-run.log"
"$fuzzer" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=25 -rss_limit_mb=2560 \
    -max_len=1048576 -print_final_stats=1 -artifact_prefix="$findings/" "${corpora[@]}" \
    >"$log" 2>&1
status=$?
name=$(basename "$fuzzer")
if [ $status -ne 0 ]; then
    echo "$name: FAILED (status $status); the failing input is in $findings/. The log:"
    tail -n 150 "$log"
    exit 1
fi
echo "$name: $seconds s, $(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')" \
     "inputs run, $(grep -m1 '^stat::average_exec_per_sec' "$log" | awk '{print $2}') a second," \
     "corpus $(ls "$work" | wc -l) inputs"
