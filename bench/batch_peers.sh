#!/usr/bin/env bash
# A folder of MacPaint files (576 x 720) to PNG: talven-convert --out-dir with -j 1, 2, 4 and
# one per core, beside a shell loop over netpbm's `macptopbm | pnmtopng`, in one run. The
# target: ours at least 4 times as fast as the loop, and faster with more cores.
#
#   bench/batch_peers.sh [--files N] [--runs N] [--work DIR] [--convert PATH]
#
# --files N      MacPaint files to make (default 1000)
# --runs N       timed runs of each command after one warm-up (default 3); the median is shown
# --work DIR     where the files go (default /tmp/talven-batch-peers); kept between runs
# --convert PATH a talven-convert to time; default: built with the release preset
#
# The files are netpbm's (pbmtomacp) of 576 x 720 windows cut from the bench page at spread
# offsets (prose, the grid, the halftone, paper), every third one turned upside down and every
# fifth one inverted, so that no two are alike. Before timing, every PNG of ours is compared
# with netpbm's reading of its file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
files=1000
runs=3
work=/tmp/talven-batch-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --files) files=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "batch_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
for n in "$files" "$runs"; do
    case "$n" in '' | *[!0-9]* | 0) echo "batch_peers.sh: counts are whole numbers from 1" >&2; exit 2 ;; esac
done

source "$root/bench/peer_common.sh"
use_convert batch_peers.sh
find_magick
[ -n "$im" ] || { echo "batch_peers.sh: ImageMagick is needed to draw the page" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
use_magick_limits
make_bench_page

# ---------------------------------------------------------------- the files
if [ "$(find mac -name '*.mac' 2>/dev/null | wc -l)" -ne "$files" ]; then
    echo "batch_peers.sh: making $files MacPaint files" >&2
    rm -rf mac
    mkdir mac
    for ((i = 0; i < files; ++i)); do
        left=$(((i * 977) % (8192 - 576)))
        top=$(((i * 1543) % (4096 - 720)))
        cut="pamcut -left $left -top $top -width 576 -height 720 page.pbm"
        ((i % 3 == 0)) && cut="$cut | pamflip -tb"
        ((i % 5 == 0)) && cut="$cut | pnminvert"
        eval "$cut" | pbmtomacp >"mac/$(printf 'p%04d' "$i").mac"
    done
fi

# ---------------------------------------------------------------- the check
rm -rf ours loop
mkdir ours loop
"$convert_bin" --to PNG --out-dir ours mac/*.mac >/dev/null 2>&1
bad=0
for f in mac/*.mac; do
    b=$(basename "$f" .mac)
    if ! cmp -s <(macptopbm "$f" 2>/dev/null) <(pngtopnm "ours/$b.png" 2>/dev/null); then
        bad=$((bad + 1))
    fi
done

loop_command="for f in mac/*.mac; do b=\${f##*/}; macptopbm \"\$f\" | pnmtopng >\"loop/\${b%.mac}.png\"; done"
echo "$files MacPaint files (576 x 720) to PNG; median of $runs runs, seconds;" \
    "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
t_loop=$(median_time "$loop_command")
printf '%-36s %8s\n' "shell loop: macptopbm | pnmtopng" "$t_loop"
for j in 1 2 4 "$(nproc)"; do
    t=$(median_time "'$convert_bin' --to PNG --out-dir ours -j $j mac/*.mac")
    printf '%-36s %8s   %5.2fx the loop\n' "talven-convert --out-dir -j $j" "$t" \
        "$(awk -v a="$t_loop" -v b="$t" 'BEGIN { printf "%.2f", a / b }')"
done
[ "$bad" -eq 0 ] || echo "$bad of our PNGs differ from netpbm's reading of their files"
