#!/usr/bin/env bash
# scripts/make-simplified-chinese on small files of its own: what it writes, what --check says,
# and that bad input is refused with a message and leaves the target as it was.
set -uo pipefail
generator=$(cd "$(dirname "$0")/../.." && pwd)/scripts/make-simplified-chinese
if ! command -v opencc >/dev/null 2>&1; then
    echo "opencc is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
expect() { # expected-exit description command...
    local want=$1 what=$2
    shift 2
    "$@" >"$work/out" 2>&1
    local got=$?
    [ "$got" = "$want" ] || fail "$what: exit $got, wanted $want: $(cat "$work/out")"
}

printf 'nr\tde\ten\tzh_TW\n0\tDeutsch\tGerman\t德文\n5\tDatei\t&File\t檔案(&F)\n7\tx\ty\t\n' >"$work/records.tsv"
printf 'nr\tde\ten\tzh_TW\n527\ta\tb\t已寫入 %%1 個，共 %%2\\r完成\n' >"$work/message.tsv"

expect 0 "conversion" "$generator" "$work/records.tsv" "$work/zh_CN.tsv"
printf 'nr\tzh_CN\n0\t德文\n5\t档案(&F)\n7\t\n' | cmp -s - "$work/zh_CN.tsv" || fail "converted file: $(cat "$work/zh_CN.tsv")"
expect 0 "check of a fresh file" "$generator" --check "$work/records.tsv" "$work/zh_CN.tsv"
expect 0 "placeholders and breaks kept" "$generator" "$work/message.tsv" "$work/message-zh_CN.tsv"
grep -q '已写入 %1 个，共 %2\\r完成' "$work/message-zh_CN.tsv" || fail "message: $(cat "$work/message-zh_CN.tsv")"

# A stale file: --check names the difference and changes nothing.
printf 'nr\tzh_CN\n0\t德文\n5\t檔案(&F)\n' >"$work/stale.tsv"
cp "$work/stale.tsv" "$work/stale.before"
expect 1 "check of a stale file" "$generator" --check "$work/records.tsv" "$work/stale.tsv"
grep -q '档案' "$work/out" || fail "check does not show the difference: $(cat "$work/out")"
cmp -s "$work/stale.tsv" "$work/stale.before" || fail "check changed the file"

# Bad input: refused, target untouched.
cp "$work/zh_CN.tsv" "$work/kept.tsv"
printf 'nr\tde\ten\n0\tDeutsch\tGerman\n' >"$work/no-chinese.tsv"
expect 2 "no zh_TW column" "$generator" "$work/no-chinese.tsv" "$work/kept.tsv"
printf 'nr\tde\ten\tzh_TW\nabc\tx\ty\t德文\n' >"$work/no-number.tsv"
expect 2 "a line without a number" "$generator" "$work/no-number.tsv" "$work/kept.tsv"
expect 2 "source and target the same file" "$generator" "$work/kept.tsv" "$work/kept.tsv"
expect 2 "missing source" "$generator" "$work/nothing.tsv" "$work/kept.tsv"
mkfifo "$work/fifo"
expect 2 "a fifo as source" timeout 20 "$generator" "$work/fifo" "$work/kept.tsv"
mkdir "$work/directory"
expect 2 "a directory as target" "$generator" "$work/records.tsv" "$work/directory"
expect 2 "an unknown option" "$generator" --force "$work/records.tsv" "$work/kept.tsv"
cmp -s "$work/kept.tsv" "$work/zh_CN.tsv" || fail "a refused run changed the target"
[ -z "$(find "$work" -name 'kept.tsv.*')" ] || fail "a refused run left a partial file"

# A full disk: the target stays as it was and no piece of the new one is left beside it. A small
# file system of our own needs a mount namespace; where none can be had, the case is left out.
mkdir "$work/full"
if unshare -rm true 2>/dev/null; then
    cp "$work/zh_CN.tsv" "$work/full-before.tsv"
    printf 'nr\tde\ten\tzh_TW\n' >"$work/many.tsv"
    for n in $(seq 1 400); do printf '%d\tx\ty\t檔案檔案檔案檔案\n' "$n"; done >>"$work/many.tsv"
    unshare -rm sh -c '
        mount -t tmpfs -o size=64k tmpfs "$1/full" || exit 99
        cp "$1/full-before.tsv" "$1/full/zh_CN.tsv"
        dd if=/dev/zero of="$1/full/filler" bs=1k 2>/dev/null
        "$2" "$1/many.tsv" "$1/full/zh_CN.tsv"
        echo "exit $?"
        cmp -s "$1/full/zh_CN.tsv" "$1/full-before.tsv" && echo "target kept"
        ls -a "$1/full"
    ' sh "$work" "$generator" >"$work/out" 2>&1
    grep -q '^exit 1$' "$work/out" || fail "a full disk: $(cat "$work/out")"
    grep -q '^target kept$' "$work/out" || fail "a full disk changed the target: $(cat "$work/out")"
    grep -qx 'zh_CN\.tsv\..*' "$work/out" && fail "a full disk left a partial file: $(cat "$work/out")"
    grep -q 'cannot be written; left as it was' "$work/out" || fail "a full disk is not told: $(cat "$work/out")"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "generator: all cases passed"
