#!/usr/bin/env bash
# talven-convert beside every peer that handles a format, both directions where both sides do
# it, on the 8192 x 4096 bench page (MacPaint on a 576 x 720 cut of it, all MacPaint holds):
# netpbm, ImageMagick (/usr/bin/convert or magick, never a stand-in on the PATH),
# GraphicsMagick (gm convert) and libtiff's own tools. The target: ours at most half the time
# of the fastest peer.
#
#   bench/convert_peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 5); the median is shown
# --work DIR     where the pictures go (default /tmp/talven-convert-peers); kept between runs
# --convert PATH a talven-convert to time; default: built with the release preset
#
# Decoding turns a file into PBM (netpbm's PCX reader writes PPM, the nearest it has); libtiff
# has no PBM writer, so its decoding is tiffcp writing the same picture as an uncompressed
# TIFF, and its encoding tiffcp from an uncompressed TIFF (ppm2tiff, its PBM reader, is no
# faster). The files decoded are the peers' own (tiffcp's TIFFs, netpbm's other formats),
# except GEM, whose netpbm writer makes files its own reader rejects at this size. Before
# timing, each decoding of ours is compared with the page bit for bit, and each file we write
# is read back by a peer and compared with the page; a difference is listed below the table.
# "-" is a direction the tool does not offer. The last column is ours against the fastest peer
# that writes PBM or reads it, all but tiffcp.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
work=/tmp/talven-convert-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "convert_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "convert_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert convert_peers.sh
find_magick
have() { command -v "$1" >/dev/null 2>&1; }
for tool in pbmtext pgmramp pamditherbw pbmmake pnmpaste pamcut tiffcp; do
    have "$tool" || { echo "convert_peers.sh: $tool is needed" >&2; exit 1; }
done
[ -n "$im" ] || { echo "convert_peers.sh: ImageMagick is needed to draw the page" >&2; exit 1; }
gm=""
have gm && gm=$(command -v gm)

mkdir -p "$work"
cd "$work"
use_magick_limits
make_bench_page
C=$convert_bin

# ---------------------------------------------------------------- the files to decode
made() { [ -s "$1" ] || { eval "$2" >"$1.new" 2>/dev/null && mv "$1.new" "$1"; } || rm -f "$1.new"; }
made none.tif "ppm2tiff -c none page.pbm /dev/stdout"
[ -s none.tif ] || pnmtotiff -none page.pbm >none.tif
made pb.tif "tiffcp -c packbits none.tif /dev/stdout"
made g3.tif "tiffcp -c g3 none.tif /dev/stdout"
made g3d.tif "tiffcp -c g3:2d none.tif /dev/stdout"
made g4.tif "tiffcp -c g4 none.tif /dev/stdout"
made page.pcx "ppmtopcx page.pbm"
made page.gif "pamtogif page.pbm"
made page.png "pnmtopng page.pbm"
made mac.pbm "pamcut -left 4400 -top 2400 -width 576 -height 720 page.pbm"
made page.mac "pbmtomacp mac.pbm"
[ -s page.img ] || "$C" page.pbm page.img --to GEM

notes=()
note() { notes+=("$1"); }

# Any PNM on standard input as PBM, for comparing what a peer read with the page.
as_pbm() { ppmtopgm | pgmtopbm -threshold; }

# Our decoding of FILE must be REFERENCE (default the page) bit for bit.
check_decode() {
    local name=$1 file=$2 reference=${3:-page.pbm}
    shift 3 || shift $#
    if ! "$C" "$file" check.pbm "$@" 2>/dev/null; then
        note "$name: talven-convert could not read $file"
    elif ! cmp -s check.pbm "$reference"; then
        note "$name: talven-convert's decoding of $file differs from the picture"
    fi
}

# A peer's reading (a shell command writing PNM) of a file of ours must be REFERENCE.
check_encode() {
    local name=$1 command=$2 reference=${3:-page.pbm}
    if ! eval "$command" 2>/dev/null | as_pbm >check.pbm 2>/dev/null; then
        note "$name: the peer could not read talven-convert's file"
    elif ! cmp -s check.pbm "$reference"; then
        note "$name: talven-convert's file reads back different from the picture ($command)"
    fi
}

# The fastest of the times given, or nothing.
fastest_of() {
    local fastest="" t
    for t in "$@"; do
        case "$t" in - | failed) ;; *)
            if [ -z "$fastest" ] || awk -v a="$t" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then
                fastest=$t
            fi ;;
        esac
    done
    printf '%s' "$fastest"
}

# Ours against a time: the ratio and whether it is at most half.
verdict() {
    case "$1" in - | failed | "") printf '%s' "-"; return ;; esac
    [ -n "$2" ] || { printf '%s' "-"; return; }
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f %s", a / b, (a <= b / 2 ? "met" : "MISSED") }'
}

# One table row: the format, the step, then the commands of ours, netpbm, ImageMagick,
# GraphicsMagick and libtiff ("" where the tool lacks the direction). The last column leaves
# libtiff out: its tiffcp writes a TIFF where the others write PBM.
row() {
    local format=$1 step=$2
    shift 2
    local times=() t command
    for command in "$@"; do
        t="-"
        if [ -n "$command" ]; then t=$(median_time "$command") || t="failed"; fi
        times+=("$t")
    done
    printf '%-18s %-7s %8s %8s %8s %8s %8s   %-12s %s\n' "$format" "$step" "${times[@]}" \
        "$(verdict "${times[0]}" "$(fastest_of "${times[@]:1}")")" \
        "$(verdict "${times[0]}" "$(fastest_of "${times[@]:1:3}")")"
}

echo "page: 8192 x 4096 ($(stat -c %s page.pbm) bytes of PBM), MacPaint 576 x 720;" \
    "median of $runs runs, seconds; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %-7s %8s %8s %8s %8s %8s   %-12s %s\n' format step talven netpbm IM GM libtiff \
    "ours/fastest" "without tiffcp"

M="'$im'"
G=""
[ -n "$gm" ] && G="'$gm' convert"
g() { [ -n "$G" ] && printf '%s' "$G $1"; }

# ---------------------------------------------------------------- PCX
check_decode PCX page.pcx
row PCX decode "'$C' page.pcx o.pbm" "pcxtoppm page.pcx >o.ppm" "$M page.pcx pbm:o.pbm" \
    "$(g 'page.pcx pbm:o.pbm')" ""
"$C" page.pbm ours.pcx
check_encode PCX "pcxtoppm ours.pcx"
row PCX encode "'$C' page.pbm o.pcx" "ppmtopcx page.pbm >o.pcx" "$M page.pbm o.pcx" \
    "$(g 'page.pbm o.pcx')" ""

# ---------------------------------------------------------------- TIFF
tiff_decode() {
    local name=$1 file=$2
    check_decode "$name" "$file"
    row "$name" decode "'$C' $file o.pbm" "tifftopnm $file >o.pnm" "$M $file pbm:o.pbm" \
        "$(g "$file pbm:o.pbm")" "tiffcp -c none $file o.tif"
}
tiff_decode "TIFF uncompressed" none.tif
"$C" page.pbm ours.tif --to "TIFF UNCOMP"
check_encode "TIFF uncompressed" "tifftopnm ours.tif"
row "TIFF uncompressed" encode "'$C' page.pbm o.tif --to 'TIFF UNCOMP'" \
    "pnmtotiff -none page.pbm >o.tif" "$M page.pbm -compress None o.tif" \
    "$(g 'page.pbm -compress None o.tif')" "tiffcp -c none none.tif o.tif"

tiff_decode "TIFF PackBits" pb.tif
"$C" page.pbm ours.tif --to "TIFF PACK"
check_encode "TIFF PackBits" "tifftopnm ours.tif"
row "TIFF PackBits" encode "'$C' page.pbm o.tif --to 'TIFF PACK'" \
    "pnmtotiff -packbits page.pbm >o.tif" "$M page.pbm -compress RLE o.tif" \
    "$(g 'page.pbm -compress RLE o.tif')" "tiffcp -c packbits none.tif o.tif"

tiff_decode "TIFF G3 1-D" g3.tif
note "TIFF G3 1-D: talven-convert writes two-dimensional G3 only (next rows)"

tiff_decode "TIFF G3 2-D" g3d.tif
"$C" page.pbm ours.tif --to "TIFF G3"
check_encode "TIFF G3 2-D" "tifftopnm ours.tif"
row "TIFF G3 2-D" encode "'$C' page.pbm o.tif --to 'TIFF G3'" \
    "pnmtotiff -g3 -2d page.pbm >o.tif" "" "" "tiffcp -c g3:2d none.tif o.tif"
note "TIFF G3 2-D: ImageMagick and GraphicsMagick write G3 in the one-dimensional code only"

tiff_decode "TIFF G4" g4.tif
"$C" page.pbm ours.tif --to "TIFF G4"
check_encode "TIFF G4" "tifftopnm ours.tif"
row "TIFF G4" encode "'$C' page.pbm o.tif --to 'TIFF G4'" "pnmtotiff -g4 page.pbm >o.tif" \
    "$M page.pbm -compress Group4 o.tif" "$(g 'page.pbm -compress Group4 o.tif')" \
    "tiffcp -c g4 none.tif o.tif"

# ---------------------------------------------------------------- GIF (read only)
check_decode GIF page.gif
row GIF decode "'$C' page.gif o.pbm" "giftopnm page.gif >o.pnm" "$M page.gif pbm:o.pbm" \
    "$(g 'page.gif pbm:o.pbm')" ""
note "GIF: talven-convert reads GIF only"

# ---------------------------------------------------------------- MacPaint, 576 x 720
check_decode MacPaint page.mac mac.pbm --from MAC
row MacPaint decode "'$C' page.mac o.pbm --from MAC" "macptopbm page.mac >o.pbm" \
    "$M mac:page.mac pbm:o.pbm" "$(g 'mac:page.mac pbm:o.pbm')" ""
"$C" mac.pbm ours.mac --to "MAC NoHead"
check_encode MacPaint "macptopbm ours.mac" mac.pbm
row MacPaint encode "'$C' mac.pbm o.mac --to 'MAC NoHead'" "pbmtomacp mac.pbm >o.mac" "" "" ""
note "MacPaint: ImageMagick and GraphicsMagick read it only"

# ---------------------------------------------------------------- GEM IMG
check_decode GEM page.img
row GEM decode "'$C' page.img o.pbm" "gemtopnm page.img >o.pnm" "" "" ""
"$C" page.pbm ours.img --to GEM
row GEM encode "'$C' page.pbm o.img --to GEM" "pbmtogem page.pbm >o.img" "" "" ""
note "GEM: decoded from talven-convert's file (netpbm's reader rejects its writer's at this size)"

# ---------------------------------------------------------------- PNG
check_decode PNG page.png
row PNG decode "'$C' page.png o.pbm" "pngtopnm page.png >o.pnm" "$M page.png pbm:o.pbm" \
    "$(g 'page.png pbm:o.pbm')" ""
"$C" page.pbm ours.png
check_encode PNG "pngtopnm ours.png"
row PNG encode "'$C' page.pbm o.png" "pnmtopng page.pbm >o.png" "$M page.pbm o.png" \
    "$(g 'page.pbm o.png')" ""

# ---------------------------------------------------------------- PostScript (write)
row PostScript encode "'$C' page.pbm o.prn --to 'POST SCRIPT'" "pnmtops page.pbm >o.ps" \
    "$M page.pbm ps:o.ps" "$(g 'page.pbm ps:o.ps')" ""

[ -n "$gm" ] || note "GraphicsMagick (gm) is not installed"
if [ ${#notes[@]} -gt 0 ]; then
    echo
    printf '%s\n' "${notes[@]}"
fi
