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
# the given number of decimals (default 3).
median_time() {
    local command=$1 decimals=${2:-3} i start end
    local times=()
    eval "$command" >/dev/null 2>&1 || return 1
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        eval "$command" >/dev/null 2>&1 || return 1
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v d="$decimals" '{ t[NR] = $1 } END {
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%.*f", d, m / 1e9 }'
}
