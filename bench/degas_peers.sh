#!/usr/bin/env bash
# Side-by-side timing of talven-convert against netpbm's pi3topbm on the same DEGAS high
# resolution file (640 x 400, one plane, made by netpbm's pbmtopi3 from a dithered elliptic
# ramp in a black border): decoding it to PBM, both tools in the same run. The target: ours at most
# half the peer's time.
#
#   bench/degas_peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 21); the median is shown
# --work DIR     where the files go (default /tmp/talven-degas-peers)
# --convert PATH a talven-convert to time; default: built with the release preset into
#                build/release (TALVEN_BUILD_DIR overrides the folder)
#
# Before timing, the two decodings are compared bit for bit. The time of /bin/true is shown
# beside them: starting a program is most of what either tool spends on a file of 32 KB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=21
work=/tmp/talven-degas-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "degas_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "degas_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert degas_peers.sh
for tool in pgmramp pamditherbw pamtopnm pnmpad pbmtopi3 pi3topbm; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "degas_peers.sh: $tool (netpbm) is needed" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
if [ ! -s screen.pi3 ]; then
    pgmramp -ellipse 620 380 | pamditherbw -cluster4 | pamtopnm | pnmpad -black -width 640 -height 400 \
        >screen.pbm
    pbmtopi3 screen.pbm >screen.pi3
fi

"$convert_bin" screen.pi3 ours.pbm
pi3topbm screen.pi3 >peer.pbm
# Both write raw PBM of the same size; the header text may differ, the pels may not.
if ! cmp -s <(tail -c 32000 ours.pbm) <(tail -c 32000 peer.pbm); then
    echo "degas_peers.sh: talven-convert's decoding differs from pi3topbm's" >&2
    exit 1
fi

t_ours=$(median_time "'$convert_bin' screen.pi3 ours.pbm" 5)
t_peer=$(median_time "pi3topbm screen.pi3 >peer.pbm" 5)
# What starting a program costs here at all: a small file's decoding is mostly that.
t_true=$(median_time "/bin/true" 5)
echo "DEGAS high resolution, 640 x 400 ($(stat -c %s screen.pi3) bytes); median of $runs runs (seconds)"
printf '%-22s %9s %9s   %s\n' "step" "talven" "pi3topbm" "ours/peer target"
printf '%-22s %9s %9s   %s\n' "decode to PBM" "$t_ours" "$t_peer" "$(awk -v a="$t_ours" -v b="$t_peer" \
    'BEGIN { printf "%.3f %s", a / b, (a <= b / 2 ? "met" : "MISSED") }')"
echo "for comparison, /bin/true: $t_true"
