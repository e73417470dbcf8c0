# What the side-by-side scripts share; sourced, not run. The callers set `runs` and `work`.

# ImageMagick 7 is "magick"; Debian's 6 is "convert" (not any stand-in on the PATH before it).
# Sets `im`, empty when there is none.
find_magick() {
    if command -v magick >/dev/null 2>&1; then
        im=$(command -v magick)
    elif [ -x /usr/bin/convert ]; then
        im=/usr/bin/convert
    else
        im=""
    fi
}

# Limits large enough to keep a page in memory (Debian's default policy sends a picture of this
# size to a disk cache and makes every step many times slower), and wide enough for a doubled
# page (16384 pels is past the default width limit). Written into $work/policy.
use_magick_limits() {
    mkdir -p "$work/policy"
    cat >"$work/policy/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
POLICY
    export MAGICK_CONFIGURE_PATH=$work/policy
}

# The median wall time of `runs` runs of a shell command, after one warm-up, in seconds with
# the given number of decimals (default 3). The clock is bash's own: no process is started to
# read it, which would cost a millisecond beside runs of a few.
median_time() {
    local command=$1 decimals=${2:-3} i start end
    local times=()
    eval "$command" >/dev/null 2>&1 || return 1
    for ((i = 0; i < runs; ++i)); do
        start=$EPOCHREALTIME
        eval "$command" >/dev/null 2>&1 || return 1
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v d="$decimals" '{ t[NR] = $1 } END {
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%.*f", d, m }'
}

# The talven-convert to time: `convert_bin` when the caller was given one, else built with the
# release preset into build/release (TALVEN_BUILD_DIR overrides the folder). Needs `root`; the
# argument names the script in messages. Leaves an absolute path in `convert_bin`, since the
# work happens in the work folder.
use_convert() {
    local script=$1 build
    if [ -z "$convert_bin" ]; then
        build=${TALVEN_BUILD_DIR:-$root/build/release}
        echo "$script: building talven-convert (release) in $build" >&2
        cmake -S "$root" -B "$build" --preset release >/dev/null
        cmake --build "$build" --target talven-convert >/dev/null
        convert_bin=$build/talven-convert
    fi
    [ -x "$convert_bin" ] || { echo "$script: no talven-convert at $convert_bin" >&2; exit 1; }
    convert_bin=$(realpath "$convert_bin")
}

# The bench page, page.pbm in the current folder (drawn once and kept there): 8192 x 4096 pels
# of two columns of prose in netpbm's built-in font, a grid with a circle and a slanted line, a
# clustered-dot halftone of an elliptic ramp, and a frame. Needs netpbm, and ImageMagick in
# `im` (find_magick) with use_magick_limits in force; the argument names the script in
# messages.
make_page() {
    local script=$1 tool draw i
    [ -s page.pbm ] && return 0
    for tool in pbmtext pgmramp pamditherbw pbmmake pnmpaste; do
        command -v "$tool" >/dev/null 2>&1 ||
            { echo "$script: $tool (netpbm) is needed to make the page" >&2; exit 1; }
    done
    [ -n "$im" ] || { echo "$script: ImageMagick is needed to draw the page" >&2; exit 1; }
    echo "$script: drawing the page" >&2
    awk 'BEGIN {
        srand(7)
        n = split("the of and to in a is that for it as was with be by on not he this are or " \
                  "his from at which but have an they you were her she there had all one " \
                  "their been if more when will would who so no picture page file row band " \
                  "codec pel halftone strip", w, " ")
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
        pnmpaste halftone.pbm 5000 2600 >base.pbm
    draw="rectangle 60,60 8130,4030 circle 2400,3260 2400,3700 line 100,3950 4800,2600"
    for i in $(seq 0 11); do draw="$draw line 100,$((2600 + i * 120)) 4800,$((2600 + i * 120))"; done
    for i in $(seq 0 9); do draw="$draw line $((100 + i * 470)),2600 $((100 + i * 470)),3920"; done
    "$im" base.pbm +antialias -fill none -stroke black -strokewidth 3 -draw "$draw" \
        -monochrome pbm:page.pbm.new
    mv page.pbm.new page.pbm
    rm -f text.txt text.pbm halftone.pbm white.pbm base.pbm
}

# The same page, for the scripts that name no script in its messages.
make_bench_page() {
    make_page "${0##*/}"
}
