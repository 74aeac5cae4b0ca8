#!/usr/bin/env bash
# Runs every benchmark on demo files of 5,000, 50,000 and 500,000 items and prints one table:
# the program's median, the sqlcipher tool's floor measured in the same run, and their ratio.
#
#   bench/run.sh [--runs N] [--warmup N] [--sizes "5000 50000"] [--server-items N] [--no-server]
#
# Then the same on a PostgreSQL 15 server: a throw-away one started for the run (initdb into a
# temporary folder, run as the unprivileged user postgres when started as root, listening on
# 127.0.0.1 only) with a demo database of --server-items items (50,000 unless said): the
# catalogue, a person's records and the overdue list beside psql's time for the same statement
# in the server's SQL, the lend-out and return saves, and 8 desks saving at once.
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
server_items=50000
server=yes
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --server-items) server_items=$2; shift 2 ;;
    --no-server) server=no; shift ;;
    *) echo "usage: bench/run.sh [--runs N] [--warmup N] [--sizes \"5000 50000 500000\"] [--server-items N] [--no-server]" >&2; exit 2 ;;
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
    bench_saves bench_scan bench_memory bench_program_memory bench_startup bench_desks >/dev/null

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

# The server: started here, stopped on the way out whatever happens.
if [ "$server" = yes ]; then
    pgbin=/usr/lib/postgresql/15/bin
    pgdir=$(mktemp -d /tmp/quillet-bench-pg.XXXXXX)
    as_server=()
    if [ "$(id -u)" = 0 ]; then
        chown postgres: "$pgdir"
        as_server=(runuser -u postgres --)
    fi
    port=$(( 20000 + RANDOM % 20000 ))
    stop_server() {
        "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$pgdir"
    }
    trap stop_server EXIT
    "${as_server[@]}" "$pgbin/initdb" -D "$pgdir/data" -U quillet -A trust -E UTF8 \
        --locale=C.UTF-8 >/dev/null
    "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $pgdir -c shared_buffers=256MB" start >/dev/null
    url="postgresql://quillet@127.0.0.1:$port"
    "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U quillet demo
    echo "making the server's demo database of $server_items items ..." >&2
    "$build/tools/quillet-db" demo "$url/demo" --items "$server_items" --people 2000 \
        --lendings $((server_items * 4)) --seed 7 >&2
    echo "server ..." >&2
    {
        "$build/bench/bench_catalogue" "$url/demo" "${common[@]}"
        "$build/bench/bench_records" "$url/demo" "${common[@]}"
        # The saves write: each on a database copied from the demo one.
        "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U quillet -T demo scratch
        "$build/bench/bench_saves" "$url/scratch" "${common[@]}"
        "$pgbin/dropdb" -h 127.0.0.1 -p "$port" -U quillet scratch
        "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U quillet -T demo scratch
        "$build/bench/bench_desks" "$url/scratch" --desks 8 --seconds 10
        "$pgbin/dropdb" -h 127.0.0.1 -p "$port" -U quillet scratch
    } | awk -v size="server $server_items" -F'\t' '$1 == "RESULT" { print size "\t" $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 }' \
        >>"$results"
fi

awk -F'\t' '
    BEGIN { printf "%-12s  %-30s %8s %12s %12s %7s\n", "items", "figure", "rows", "program", "floor", "ratio" }
    {
        ratio = $5 > 0 ? sprintf("%.2f", $4 / $5) : "-"
        printf "%-12s  %-30s %8s %9.2f %-2s %9.2f %-2s %7s\n", $1, $2, $3, $4, $6, $5, $6, ratio
    }' "$results"
