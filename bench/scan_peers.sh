#!/usr/bin/env bash
# Side-by-side figures for scanning and the CAPCard, in one run: talven_bench's scan of a letter
# page (2,550 x 3,300) at 300 dpi from a PBM paper and its decoding of the same PBM (the target:
# the scan within three times the decoding), talven-convert reading that PBM as a whole program
# run, and the CAPCard's page written as a PBM beside netpbm writing a PBM of the same size
# (pamtopnm copying one, pbmmake making one; the target: ours at least as fast).
#
#   bench/scan_peers.sh [--runs N] [--work DIR] [--bench PATH] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 21); the median is shown
# --work DIR     where the pictures go (default /tmp/talven-scan-peers)
# --bench PATH   a talven_bench; default build/bench/bench/talven_bench
# --convert PATH a talven-convert; default: built with the release preset into build/release
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=21
work=/tmp/talven-scan-peers
bench_bin=$root/build/bench/bench/talven_bench
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --bench) bench_bin=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "scan_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "scan_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac
[ -x "$bench_bin" ] || { echo "scan_peers.sh: no talven_bench at $bench_bin (cmake --build --preset bench)" >&2; exit 1; }

source "$root/bench/peer_common.sh"
use_convert scan_peers.sh
for tool in pbmmake pamtopnm pgmnoise pamditherbw; do
    command -v "$tool" >/dev/null 2>&1 || { echo "scan_peers.sh: $tool (netpbm) is needed" >&2; exit 1; }
done
mkdir -p "$work"
cd "$work"
pgmnoise 2550 3300 2>/dev/null | pamditherbw -threshold 2>/dev/null | pamtopnm >letter.pbm

echo "== talven_bench (ms a page)"
"$bench_bin" --benchmark_filter='decodeLetterPage|scanLetterPage|writeCardPage' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { print "  " $1 ": " $2 " " $3 }'

echo "== whole programs (median of $runs runs, s)"
printf '  talven-convert letter.pbm out.pbm   %s\n' "$(median_time "$convert_bin letter.pbm out.pbm")"
printf '  pamtopnm letter.pbm > out.pbm       %s\n' "$(median_time "pamtopnm letter.pbm > copy.pbm")"
printf '  pbmmake 2550 3300 > out.pbm         %s\n' "$(median_time "pbmmake 2550 3300 > made.pbm")"
