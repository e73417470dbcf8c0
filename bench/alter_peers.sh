#!/usr/bin/env bash
# Side-by-side timing of the image alterations against ImageMagick's nearest equivalents on
# one 8192 x 3200 1-bit page: ImageMagick's convert reading the page as PBM, altering it and
# writing PBM again, beside talven_bench's kernels for the same whole-page alteration. A plain
# read and write by convert is timed as well, so its own part of each figure can be seen.
# The target: ours at least ten times faster than the peer.
#
#   bench/alter_peers.sh [--runs N] [--work DIR] [--bench PATH]
#
# --runs N      timed runs of each convert command after one warm-up (default 5); the median
#               is shown
# --work DIR    where the page and the files go (default /tmp/talven-alter-peers); the page is
#               made once and kept there
# --bench PATH  a talven_bench to run; default: built with the bench preset into build/bench
#               (TALVEN_BUILD_DIR overrides the folder)
#
# Our figures are Google Benchmark's real time per whole-page run of the matching kernels
# (BM_Alter<Name>, any that are built). An alteration without a kernel yet shows "-".
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
work=/tmp/talven-alter-peers
bench_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --bench) bench_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "alter_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "alter_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

if [ -z "$bench_bin" ]; then
    build=${TALVEN_BUILD_DIR:-$root/build/bench}
    echo "alter_peers.sh: building talven_bench (bench preset) in $build" >&2
    cmake -S "$root" -B "$build" --preset bench >/dev/null
    cmake --build "$build" --target talven_bench >/dev/null
    bench_bin=$build/bench/talven_bench
fi
[ -x "$bench_bin" ] || { echo "alter_peers.sh: no talven_bench at $bench_bin" >&2; exit 1; }
# The work happens in the work folder: a path given relative to here must still find it.
bench_bin=$(realpath "$bench_bin")

source "$root/bench/peer_common.sh"
find_magick
[ -n "$im" ] || { echo "alter_peers.sh: ImageMagick is needed" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "alter_peers.sh: python3 is needed to make the page" >&2; exit 1; }

mkdir -p "$work"
cd "$work"
use_magick_limits

# The page: blocks of text-like strokes, a halftone band, thick and thin lines, all without
# symmetry, so that no operation meets a picture it could skip.
if [ ! -s page.pbm ]; then
    python3 - <<'PY'
width, height = 8192, 3200
row_bytes = width // 8
page = bytearray(row_bytes * height)
seed = 12345
for row in range(height):
    base = row * row_bytes
    for col in range(row_bytes):
        if (row // 40) % 3 != 2 and (col // 12) % 5 != 4:
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            page[base + col] = (seed >> 16) & 0xFF if (row % 40) < 28 else 0
        elif 1200 <= row < 1600:
            page[base + col] = 0xAA if (row + col) % 2 else 0x44
    page[base + (row * 3 // 8) % row_bytes] |= 0x80 >> (row % 8)
for row in range(2000, 2012):
    page[row * row_bytes + 100: row * row_bytes + 900] = b"\xff" * 800
with open("page.pbm", "wb") as out:
    out.write(b"P4\n%d %d\n" % (width, height))
    out.write(page)
PY
fi

# Our kernels: real time per iteration in seconds, by benchmark name.
"$bench_bin" --benchmark_filter='^BM_Alter' --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /^"?BM_Alter/ {
        name = $1; gsub(/"/, "", name)
        unit = $5; gsub(/"/, "", unit)
        scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1
        printf "%s %.6f\n", name, $3 * scale }' >ours.txt

ours_for() {
    awk -v n="BM_Alter$1" '$1 == n { print $2; found = 1 } END { if (!found) print "-" }' ours.txt
}

# The alterations: our kernel's name, ImageMagick's operation, and a title.
table=(
    "Mirror|-flop|MIRROR (flop)"
    "Flip|-flip|FLIP (flip)"
    "Negate|-negate|NEGATE (negate)"
    "Turn|-transpose|TURN (transpose)"
    "Shrink|-sample 50%|SHRINK (sample 50%)"
    "Double|-sample 200%|DOUBLE (sample 200%)"
    "SizeHalf|-sample 50%|SIZE to half (sample 50%)"
    "SizeDouble|-sample 200%|SIZE to double (sample 200%)"
    "Contrast|-morphology Smooth Square:1|CONTRAST (morphology Smooth)"
    "Blur|-morphology Smooth Square:1|BLUR (morphology Smooth)"
    "Erode|-morphology Erode Square:1|ERODE (morphology Erode)"
    "Depos|-morphology Dilate Square:1|DEPOS (morphology Dilate)"
)

t_base=$(median_time "'$im' page.pbm out.pbm" 4) || t_base="failed"
echo "page: 8192 x 3200, $(stat -c %s page.pbm) bytes of PBM; convert: median of $runs runs;"
echo "ours: talven_bench real time per whole-page run (seconds)"
printf '%-32s %10s %10s %10s %8s\n' "alteration" "convert" "less r/w" "ours" "ratio"
printf '%-32s %10s %10s %10s %8s\n' "read and write only" "$t_base" "-" "-" "-"
for entry in "${table[@]}"; do
    IFS='|' read -r kernel operation title <<<"$entry"
    t_im=$(median_time "'$im' page.pbm $operation out.pbm" 4) || t_im="failed"
    t_ours=$(ours_for "$kernel")
    net="-"
    ratio="-"
    if [ "$t_im" != "failed" ] && [ "$t_base" != "failed" ]; then
        net=$(awk -v a="$t_im" -v b="$t_base" 'BEGIN { printf "%.4f", a - b }')
    fi
    if [ "$t_ours" != "-" ] && [ "$t_im" != "failed" ]; then
        ratio=$(awk -v a="$t_im" -v b="$t_ours" 'BEGIN { printf "%.0fx", a / b }')
    fi
    printf '%-32s %10s %10s %10s %8s\n' "$title" "$t_im" "$net" "$t_ours" "$ratio"
done
echo "ratio: convert's whole time over ours; \"less r/w\" is convert's time less its plain read and write."
