#!/usr/bin/env bash
# Runs every benchmark on demo files of 5,000, 50,000 and 500,000 items and prints one table:
# the program's median, the sqlcipher tool's floor measured in the same run, and their ratio.
#
#   bench/run.sh [--runs N] [--warmup N] [--sizes "5000 50000"]
#
# Builds the release preset first. The demo files are kept in build/bench-data and made again
# only when the database tool is newer than they are (the largest takes a few minutes). Raw
# figures are also written to build/bench-data/results.tsv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/build/bench-data
runs=7
warmup=2
sizes="5000 50000 500000"
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) echo "usage: bench/run.sh [--runs N] [--warmup N] [--sizes \"5000 50000 500000\"]" >&2; exit 2 ;;
    esac
done

cd "$root"
# What the benchmarks need (the sqlcipher tool, /usr/bin/time, Xvfb), as for the tests.
bash scripts/install-deps.sh
# ccache speeds up builds again and again, but is not needed: used only where installed.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build --preset release --target quillet quillet-db bench_catalogue bench_records \
    bench_saves bench_scan bench_memory bench_program_memory bench_startup >/dev/null

mkdir -p "$data"
demo() {
    local items=$1 file=$data/demo-$1.db
    # A newer tool may lay the file out differently (an index more): make it again.
    if [ ! "$file" -nt "$build/tools/quillet-db" ]; then
        echo "making $file ..." >&2
        rm -f "$file.tmp"
        "$build/tools/quillet-db" demo "$file.tmp" --items "$items" --people 2000 \
            --lendings $((items * 4)) --seed 7 >&2
        mv "$file.tmp" "$file"
    fi
    echo "$file"
}

# The program needs a display for its web view; a virtual one when there is none.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

common=(--runs "$runs" --warmup "$warmup")
results=$data/results.tsv
: >"$results"
for size in $sizes; do
    file=$(demo "$size")
    echo "size $size ..." >&2
    {
        "$build/bench/bench_catalogue" "$file" "${common[@]}"
        "$build/bench/bench_records" "$file" "${common[@]}"
        scratch=$data/scratch.db
        cp "$file" "$scratch"
        "$build/bench/bench_saves" "$scratch" "${common[@]}"
        "$build/bench/bench_scan" "$scratch" "${common[@]}"
        rm -f "$scratch"
        "$build/bench/bench_memory" "$file"
        "${display[@]}" "$build/bench/bench_program_memory" "$file" "$build/app/quillet" --runs 3
        "${display[@]}" "$build/bench/bench_startup" "$file" "$build/app/quillet" \
            --runs "$runs" --warmup 1
    } | awk -v size="$size" -F'\t' '$1 == "RESULT" { print size "\t" $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 }' \
        >>"$results"
done

awk -F'\t' '
    BEGIN { printf "%-8s  %-30s %8s %12s %12s %7s\n", "items", "figure", "rows", "program", "floor", "ratio" }
    {
        ratio = $5 > 0 ? sprintf("%.2f", $4 / $5) : "-"
        printf "%-8s  %-30s %8s %9.2f %-2s %9.2f %-2s %7s\n", $1, $2, $3, $4, $6, $5, $6, ratio
    }' "$results"
