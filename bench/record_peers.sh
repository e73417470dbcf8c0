#!/usr/bin/env bash
# Side-by-side timing of talven-convert's WPG and FAX readers against ImageMagick,
# GraphicsMagick and netpbm, every tool on the same file in the same run:
#   WPG:  an 8192 x 4096 page of text, lines and a halftone area, written as WPG by
#         talven-convert (neither ImageMagick nor GraphicsMagick writes WPG), decoded to PBM
#         by talven-convert, ImageMagick's convert and GraphicsMagick's gm convert;
#   FAX:  a fax page of 1728 x 4000 pels cut from that page, coded by netpbm's pbmtog3 (raw G3,
#         an EOL before every row, no byte alignment), decoded to PBM by talven-convert (the FAX
#         reader) and by netpbm's g3topbm.
# The target: ours at most half the time of the fastest peer.
#
#   bench/record_peers.sh [--runs N] [--work DIR] [--convert PATH]
#
# --runs N       timed runs of each command after one warm-up (default 5); the median is shown
# --work DIR     where the pages and the files go (default /tmp/talven-record-peers)
# --convert PATH a talven-convert to time; default: built with the release preset into
#                build/release (TALVEN_BUILD_DIR overrides the folder)
#
# Before timing, every decoding is compared with the page it came from, pel for pel.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
work=/tmp/talven-record-peers
convert_bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --convert) convert_bin=$2; shift 2 ;;
        -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "record_peers.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "record_peers.sh: --runs wants a whole number from 1" >&2; exit 2 ;; esac

source "$root/bench/peer_common.sh"
use_convert record_peers.sh
find_magick
have() { command -v "$1" >/dev/null 2>&1; }
for tool in pbmtext pgmramp pamditherbw pbmmake pnmpaste pamtopnm pgmtopbm pamcut pbmtog3 g3topbm; do
    have "$tool" || { echo "record_peers.sh: $tool (netpbm) is needed" >&2; exit 1; }
done
gm_bin=$(command -v gm || true)

mkdir -p "$work"
cd "$work"
use_magick_limits

# ---------------------------------------------------------------- the pages
if [ ! -s page.pbm ]; then
    echo "record_peers.sh: drawing the page" >&2
    awk 'BEGIN {
        srand(7)
        n = split("the of and to in a is that for it as was with be by on not he this are or " \
                  "picture page file row band codec pel halftone strip record fax", w, " ")
        for (l = 0; l < 200; ++l) {
            s = ""
            while (length(s) < 540) s = s w[int(rand() * n) + 1] " "
            print s
        }
    }' >text.txt
    pbmtext -builtin fixed <text.txt >text.pbm
    pgmramp -ellipse 3000 1400 | pamditherbw -cluster8 >halftone.pbm
    pbmmake -white 8192 4096 >white.pbm
    pnmpaste text.pbm 100 100 white.pbm | pnmpaste text.pbm 4150 100 |
        pnmpaste halftone.pbm 5000 2600 | pamtopnm | pgmtopbm -threshold >page.pbm.new
    mv page.pbm.new page.pbm
    rm -f text.txt text.pbm halftone.pbm white.pbm
fi
[ -s fax.pbm ] || pamcut -left 0 -top 0 -width 1728 -height 4000 page.pbm >fax.pbm
[ -s page.wpg ] || "$convert_bin" page.pbm page.wpg
[ -s fax.g3 ] || pbmtog3 fax.pbm >fax.g3

notes=()
note() { notes+=("$1"); }
same() {  # a decoded picture against the page, as PBM pels
    local made=$1 want=$2 what=$3
    if ! cmp -s <(pnmtopnm -plain "$made" 2>/dev/null | tail -n +3 | tr -d ' \n') \
                <(pnmtopnm -plain "$want" | tail -n +3 | tr -d ' \n'); then
        note "$what: the decoding differs from the page"
    fi
}

"$convert_bin" page.wpg check-ours-wpg.pbm && same check-ours-wpg.pbm page.pbm "talven WPG"
[ -n "$im" ] && "$im" page.wpg check-im-wpg.pbm && same check-im-wpg.pbm page.pbm "ImageMagick WPG"
[ -n "$gm_bin" ] && "$gm_bin" convert page.wpg check-gm-wpg.pbm &&
    same check-gm-wpg.pbm page.pbm "GraphicsMagick WPG"
"$convert_bin" fax.g3 check-ours-fax.pbm --from FAX && same check-ours-fax.pbm fax.pbm "talven FAX"
g3topbm fax.g3 >check-g3topbm.pbm && same check-g3topbm.pbm fax.pbm "g3topbm"
rm -f check-*.pbm

# One table row: the format, then our command and the peers' ("" where a peer is missing).
row() {
    local format=$1 ours=$2 fastest="" verdict="-" t_ours cells=()
    shift 2
    t_ours=$(median_time "$ours" 4) || t_ours="failed"
    for peer in "$@"; do
        local t="-"
        if [ -n "$peer" ]; then t=$(median_time "$peer" 4) || t="failed"; fi
        cells+=("$t")
        case "$t" in - | failed) ;; *)
            if [ -z "$fastest" ] || awk -v a="$t" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then
                fastest=$t
            fi ;;
        esac
    done
    case "$t_ours" in failed) ;; *)
        if [ -n "$fastest" ]; then
            verdict=$(awk -v a="$t_ours" -v b="$fastest" 'BEGIN {
                printf "%.3f %s", a / b, (a <= b / 2 ? "met" : "MISSED") }')
        fi ;;
    esac
    printf '%-28s %9s %12s %14s %9s   %s\n' "$format" "$t_ours" "${cells[0]}" "${cells[1]}" \
        "${cells[2]}" "$verdict"
}

echo "median of $runs runs (seconds); WPG page 8192 x 4096 ($(stat -c %s page.wpg) bytes)," \
     "FAX page 1728 x 4000 ($(stat -c %s fax.g3) bytes of G3)"
printf '%-28s %9s %12s %14s %9s   %s\n' "decode" "talven" "ImageMagick" "GraphicsMagick" \
    "netpbm" "ours/fastest target"
row "WPG to PBM" "'$convert_bin' page.wpg ours-wpg.pbm" \
    "${im:+'$im' page.wpg im-wpg.pbm}" "${gm_bin:+'$gm_bin' convert page.wpg gm-wpg.pbm}" ""
row "raw G3 (FAX) to PBM" "'$convert_bin' fax.g3 ours-fax.pbm --from FAX" "" "" \
    "g3topbm fax.g3 >g3topbm.pbm"
[ -n "$im" ] || note "ImageMagick is not installed"
[ -n "$gm_bin" ] || note "GraphicsMagick is not installed"

if [ ${#notes[@]} -gt 0 ]; then
    echo
    printf '%s\n' "${notes[@]}"
fi
