#!/usr/bin/env bash
# Side-by-side timing of talven-convert --print against netpbm's printer tools on two
# 2048 x 3000 PBMs (a dithered diagonal ramp, and netpbm's 50% grey, on which pbmtolj is at its
# fastest): every model of ours into a print file, beside pbmtoepson (the dot-matrix peer) and
# pbmtolj (the laser peer) writing theirs, in one run.
# Each figure is the whole program run (start, reading the PBM, printing, writing the file).
# The target: ours at most half the time of the peer of its kind, and at least 50 MB/s of
# printer stream.
#
#   bench/print_peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 21); the median is
#                shown
# --work DIR     where the picture and the files go (default /tmp/talven-print-peers)
# --convert PATH a talven-convert to time; default: built with the release preset into
#                build/release (TALVEN_BUILD_DIR overrides the folder)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=21
work=/tmp/talven-print-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "print_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "print_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert print_peers.sh
for tool in pgmramp pamditherbw pamtopnm pbmmake pbmtoepson pbmtolj; do
    command -v "$tool" >/dev/null 2>&1 || { echo "print_peers.sh: $tool (netpbm) is needed" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
[ -s ramp.pbm ] || pgmramp -diagonal 2048 3000 | pamditherbw -quiet | pamtopnm >ramp.pbm
[ -s grey.pbm ] || pbmmake -gray 2048 3000 >grey.pbm

# The median wall time of `runs` runs, after one warm-up, in milliseconds.
median_ms() {
    local seconds
    seconds=$(median_time "$1" 6) || return 1
    awk -v s="$seconds" 'BEGIN { printf "%.2f", s * 1000 }'
}

for picture in ramp grey; do
    epson=$(median_ms "pbmtoepson $picture.pbm >epson.prn")
    lj=$(median_ms "pbmtolj $picture.pbm >lj.prn")
    printf '%s.pbm\npeer          ms      stream\n' "$picture"
    printf 'pbmtoepson %6s  %9d bytes\n' "$epson" "$(stat -c %s epson.prn)"
    printf 'pbmtolj    %6s  %9d bytes\n' "$lj" "$(stat -c %s lj.prn)"
    printf 'model  ms      stream      MB/s   share of peer (target <= 0.50)\n'
    for model in 0 1 2 3 4 5 6 7 8 9 10 11 12 13; do
        ours=$(median_ms "'$convert_bin' $picture.pbm m$model.prn --print $model") ||
            { echo "print_peers.sh: talven-convert --print $model failed" >&2; exit 1; }
        size=$(stat -c %s "m$model.prn")
        case $model in 1 | 2 | 5) peer=$lj name=pbmtolj ;; *) peer=$epson name=pbmtoepson ;; esac
        awk -v m="$model" -v t="$ours" -v s="$size" -v p="$peer" -v n="$name" 'BEGIN {
            printf "%5d %6.2f %9d %9.1f   %.2f of %s\n", m, t, s, s / t / 1000, t / p, n }'
    done
    echo
done
