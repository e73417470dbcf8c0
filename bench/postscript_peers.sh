#!/usr/bin/env bash
# Side-by-side timing of talven-convert's POST SCRIPT writer and reader on the bench page of
# peers.sh (8192 x 4096 pels of text, lines and a halftone area): writing it beside netpbm's
# pnmtops with the options that make the same kind of program (one hexadecimal image at 72 dpi,
# not centred, not turned), and reading our file back beside Ghostscript rendering the same
# file to a PBM at 72 dpi. Each figure is the whole program run (start, reading, converting,
# writing the file). The targets: writing in at most a third of pnmtops's time, reading in no
# more than Ghostscript's.
#
#   bench/postscript_peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 7); the median is shown
# --work DIR     where the page and the files go (default /tmp/talven-peers, shared with
#                peers.sh); the page is made once and kept there
# --convert PATH a talven-convert to time; default: built with the release preset into
#                build/release (TALVEN_BUILD_DIR overrides the folder)
#
# Before timing, our file read back by talven-convert and by Ghostscript is compared with the
# page bit for bit. Last, the time cat takes to write our file's bytes: the floor of any writer
# of them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=7
work=/tmp/talven-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "postscript_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "postscript_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert postscript_peers.sh
find_magick
for tool in pnmtops gs; do
    command -v "$tool" >/dev/null 2>&1 || { echo "postscript_peers.sh: $tool is needed" >&2; exit 1; }
done

mkdir -p "$work"
cd "$work"
use_magick_limits
make_page postscript_peers.sh

write_ours="'$convert_bin' page.pbm ours.prn --to 'POST SCRIPT'"
write_peer="pnmtops -nocenter -noturn -dpi 72 -equalpixels page.pbm >pnmtops.ps"
read_ours="'$convert_bin' ours.prn ours.pbm --from 'POST SCRIPT'"
read_peer="gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=pbmraw -o gs.pbm ours.prn"

eval "$write_ours" 2>/dev/null
eval "$write_peer" 2>/dev/null
eval "$read_ours" 2>/dev/null
eval "$read_peer" 2>/dev/null
cmp -s ours.pbm page.pbm || echo "postscript_peers.sh: talven-convert's reading of ours.prn differs from the page" >&2
# Ghostscript writes a comment into its PBM header: the pels are compared.
pels=$((8192 / 8 * 4096))
cmp -s <(tail -c "$pels" gs.pbm) <(tail -c "$pels" page.pbm) ||
    echo "postscript_peers.sh: Ghostscript's rendering of ours.prn differs from the page" >&2

# One row: the step, our command and the peer's, the target share.
row() {
    local step=$1 ours=$2 peer=$3 name=$4 target=$5 t_ours t_peer
    t_ours=$(median_time "$ours") || { echo "postscript_peers.sh: '$ours' failed" >&2; exit 1; }
    t_peer=$(median_time "$peer") || { echo "postscript_peers.sh: '$peer' failed" >&2; exit 1; }
    awk -v s="$step" -v a="$t_ours" -v b="$t_peer" -v n="$name" -v t="$target" 'BEGIN {
        printf "%-6s %8.3f %8.3f  %-11s %6.3f   %s (target <= %.3f)\n", s, a, b, n, a / b,
            (a <= b * t ? "met" : "MISSED"), t }'
}

echo "page: 8192 x 4096, $(stat -c %s page.pbm) bytes of PBM, $(stat -c %s ours.prn) bytes of" \
    "our PostScript ($(stat -c %s pnmtops.ps) of pnmtops's);" \
    "median of $runs runs (seconds)"
printf '%-6s %8s %8s  %-11s %6s\n' step talven peer "" share
row write "$write_ours" "$write_peer" pnmtops 0.3333
row read "$read_ours" "$read_peer" Ghostscript 1
# What no writer of this file can go below: putting its bytes on the disk, as cat does.
floor=$(median_time "cat ours.prn >copy.prn")
awk -v f="$floor" 'BEGIN { printf "(writing our file\047s bytes alone, cat: %.3f)\n", f }'
