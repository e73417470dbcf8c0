#!/usr/bin/env bash
# Side-by-side timing of talven-convert against netpbm and ImageMagick on one 8192 x 4096 page
# of text, lines and a halftone area: decoding each format to PBM and encoding each format from
# PBM, every tool on the same file in the same run. The target: ours at most half the time of
# the fastest peer.
#
#   bench/peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 5); the median is shown
# --work DIR     where the page and the files go (default /tmp/talven-peers); the page is made
#                once and kept there
# --convert PATH a talven-convert to time; default: built with the release preset into
#                build/release (TALVEN_BUILD_DIR overrides the folder)
#
# A peer that lacks a format, or that is not installed, shows "-" with the reason below the
# table. The file each format is decoded from is the one netpbm writes, except GEM IMG: what
# netpbm's writer makes of this page its own reader rejects, so that file is talven-convert's.
# Before timing, talven-convert's decoding of each is compared with the page bit for bit.
# netpbm's PCX reader writes PPM, the nearest it has to PBM.
# ImageMagick runs with resource limits large enough to keep the page in memory (Debian's
# default policy sends a picture this size to a disk cache and makes it many times slower).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
work=/tmp/talven-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert peers.sh
find_magick
have() { command -v "$1" >/dev/null 2>&1; }
for tool in pbmtext pgmramp pamditherbw pbmmake pnmpaste; do
    have "$tool" || { echo "peers.sh: $tool (netpbm) is needed to make the page" >&2; exit 1; }
done
[ -n "$im" ] || { echo "peers.sh: ImageMagick is needed to draw the page" >&2; exit 1; }

mkdir -p "$work"
cd "$work"
use_magick_limits

# ---------------------------------------------------------------- the page
make_bench_page

# ---------------------------------------------------------------- the formats
# name | ours: label to read | label to write (- none) | file extension | netpbm writer |
# netpbm reader | ImageMagick write options (- none) | who writes the file to decode
formats=(
    "PCX|ZSOFT PCX|ZSOFT PCX|pcx|ppmtopcx|pcxtoppm||netpbm"
    "TIFF uncompressed|TIFF|TIFF UNCOMP|tif|pnmtotiff -none|tifftopnm|-compress None|netpbm"
    "TIFF PackBits|TIFF|TIFF PACK|tif|pnmtotiff -packbits|tifftopnm|-compress RLE|netpbm"
    "TIFF G3|TIFF|-|tif|pnmtotiff -g3|tifftopnm|-compress Fax|netpbm"
    "GIF|GIF|-|gif|pamtogif|giftopnm||netpbm"
    "GEM IMG|GEM|GEM|img|pbmtogem|gemtopnm|-|talven"
    "AMIGA IFF|AMIGA IFF|-|iff|ppmtoilbm|ilbmtoppm|-|netpbm"
)

notes=()
note() { notes+=("$1"); }

# One table row: the step, then the three commands ("" where the tool lacks it).
row() {
    local format=$1 step=$2 ours=$3 netpbm=$4 magick=$5
    local t_ours="-" t_netpbm="-" t_magick="-" fastest="" verdict="-"
    if [ -n "$ours" ]; then t_ours=$(median_time "$ours") || t_ours="failed"; fi
    if [ -n "$netpbm" ]; then t_netpbm=$(median_time "$netpbm") || t_netpbm="failed"; fi
    if [ -n "$magick" ]; then t_magick=$(median_time "$magick") || t_magick="failed"; fi
    for t in "$t_netpbm" "$t_magick"; do
        case "$t" in - | failed) ;; *)
            if [ -z "$fastest" ] || awk -v a="$t" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then
                fastest=$t
            fi ;;
        esac
    done
    case "$t_ours" in - | failed) ;; *)
        if [ -n "$fastest" ]; then
            verdict=$(awk -v a="$t_ours" -v b="$fastest" 'BEGIN {
                printf "%.3f %s", a / b, (a <= b / 2 ? "met" : "MISSED") }')
        fi ;;
    esac
    printf '%-18s %-7s %9s %9s %12s   %s\n' "$format" "$step" "$t_ours" "$t_netpbm" "$t_magick" \
        "$verdict"
}

echo "page: 8192 x 4096, $(stat -c %s page.pbm) bytes of PBM; median of $runs runs (seconds)"
printf '%-18s %-7s %9s %9s %12s   %s\n' "format" "step" "talven" "netpbm" "ImageMagick" \
    "ours/fastest target"

index=0
for entry in "${formats[@]}"; do
    IFS='|' read -r name read_label label ext np_write np_read im_write source <<<"$entry"
    index=$((index + 1))
    file=in$index.$ext
    np_tool=${np_write%% *}
    np_read_tool=${np_read%% *}
    # The file to decode: netpbm's, or ImageMagick's where netpbm writes none; ours where
    # netpbm's own reader rejects what its writer makes of this page (GEM IMG: "bad solid run
    # repeat count").
    if [ ! -s "$file" ]; then
        if [ "$source" = talven ]; then
            "$convert_bin" page.pbm "$file" --to "$label" || rm -f "$file"
        elif have "$np_tool"; then
            eval "$np_write page.pbm" >"$file" 2>/dev/null || rm -f "$file"
        elif [ "$im_write" != "-" ]; then
            "$im" page.pbm $im_write "$file" || rm -f "$file"
        fi
    fi
    if [ "$source" = talven ]; then
        note "$name: decoded from talven-convert's file (netpbm's reader rejects its writer's)"
    fi
    if ! "$convert_bin" "$file" ours$index.pbm --from "$read_label" 2>/dev/null; then
        note "$name: talven-convert could not read $file"
    elif ! cmp -s ours$index.pbm page.pbm; then
        note "$name: talven-convert's decoding of $file differs from the page"
    fi

    decode_np=""
    if have "$np_read_tool"; then
        decode_np="$np_read $file >np$index.pnm"
    else
        note "$name: $np_read_tool (netpbm) is not installed"
    fi
    decode_im=""
    [ "$im_write" != "-" ] && decode_im="'$im' $file im$index.pbm"
    [ "$im_write" = "-" ] && note "$name: ImageMagick has no reader or writer for it"
    row "$name" decode "'$convert_bin' $file ours$index.pbm --from '$read_label'" "$decode_np" \
        "$decode_im"

    encode_ours=""
    if [ "$label" != "-" ]; then
        encode_ours="'$convert_bin' page.pbm out$index.$ext --to '$label'"
    else
        note "$name: talven-convert has no writer for it"
    fi
    encode_np=""
    have "$np_tool" && encode_np="$np_write page.pbm >np$index.$ext"
    encode_im=""
    [ "$im_write" != "-" ] && encode_im="'$im' page.pbm $im_write im$index.$ext"
    row "$name" encode "$encode_ours" "$encode_np" "$encode_im"
done

if [ ${#notes[@]} -gt 0 ]; then
    echo
    printf '%s\n' "${notes[@]}"
fi
