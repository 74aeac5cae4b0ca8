#!/usr/bin/env bash
# Taking over a Jet 4.0 desk database: `quillet-db import` of a generated file with ITEMS items,
# 2,000 people and 4×ITEMS lendings, against a floor measured in the same run: mdbtools'
# mdb-export reading the same four tables to /dev/null (reading the file and nothing else);
# and, for scale, `quillet-db demo` writing as many rows into a new file.
#
#   bench/import.sh [--items N] [--runs N]
#
# Builds the release preset's database tool first. The Jet file is made once by the tests'
# writer (tests/jet4/jet4writer.py, read back through mdb-schema and mdb-export) and kept in
# build/bench-data. Prints the median wall time, the median CPU time (user and system) and the
# largest peak memory of each; on a loaded machine the wall time waits for the processor and
# the disk, and the CPU time shows the work itself.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
data=$root/build/bench-data
items=50000
runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --items) items=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: bench/import.sh [--items N] [--runs N]" >&2; exit 2 ;;
    esac
done

cd "$root"
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build --preset release --target quillet-db >/dev/null

mkdir -p "$data"
jet=$data/jet4-$items.mdb
if [ ! -f "$jet" ]; then
    echo "making $jet ..." >&2
    python3 tests/jet4/jet4writer.py lending "$jet.tmp" --items "$items" --people 2000 \
        --lendings $((items * 4)) --seed 7
    mv "$jet.tmp" "$jet"
fi

times=$(mktemp)
trap 'rm -f "$times" "$data/import-target.dll"' EXIT
measure() { # label, command...
    local label=$1
    shift
    : >"$times"
    for _ in $(seq "$runs"); do
        rm -f "$data/import-target.dll"
        /usr/bin/time -a -o "$times" -f "%e %M %U %S" "$@" >/dev/null
    done
    local mid=$(((runs + 1) / 2))
    local wall cpu low high peak
    wall=$(cut -d' ' -f1 "$times" | sort -n | sed -n "${mid}p")
    low=$(cut -d' ' -f1 "$times" | sort -n | head -n1)
    high=$(cut -d' ' -f1 "$times" | sort -n | tail -n1)
    cpu=$(awk '{ printf "%.2f\n", $3 + $4 }' "$times" | sort -n | sed -n "${mid}p")
    peak=$(awk '$2 > m { m = $2 } END { printf "%.0f", m / 1024 }' "$times")
    printf "%-38s median %6.2f s (min %.2f, max %.2f), CPU %s s, peak %s MB, %d runs\n" \
        "$label" "$wall" "$low" "$high" "$cpu" "$peak" "$runs"
}

export_all() {
    for table in base_book base_usr bill_lend param; do
        mdb-export "$jet" "$table"
    done
}
export -f export_all
export jet

echo "Jet 4.0 file: $items items, 2000 people, $((items * 4)) lendings, $(du -m "$jet" | cut -f1) MB"
measure "quillet-db import" "$build/tools/quillet-db" import "$jet" "$data/import-target.dll"
measure "floor: mdb-export of the four tables" bash -c export_all
# Writing as many rows into a new encrypted file, with the same indexes and one transaction.
measure "for scale: quillet-db demo, same rows" "$build/tools/quillet-db" demo \
    "$data/import-target.dll" --items "$items" --people 2000 --lendings $((items * 4)) --seed 7
