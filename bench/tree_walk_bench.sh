#!/usr/bin/env bash
# A recursive blkcheck run against cksum of the same files, warm cache.
#   bench/tree_walk_bench.sh BLKCHECK [FOLDER] [ROUNDS]
# FOLDER defaults to the system's library folder (/usr/lib/x86_64-linux-gnu
# or /usr/lib), ROUNDS to 5.  The regular files of FOLDER and below (links
# not followed, as blkcheck walks) are listed once and read once, so that
# both commands meet them in the page cache; then each round runs, in turn,
#   blkcheck --recursive --quiet FOLDER
#   cksum FILE... (every file, through xargs)
# and prints both wall and processor times (user + system) and their ratio
# blkcheck / cksum.  The last line gives the medians over the rounds.
set -euo pipefail
if (($# < 1)); then
  sed -n '2,12p' "$0"
  exit 2
fi
blkcheck=$1
folder=${2:-}
rounds=${3:-5}
if [ -z "$folder" ]; then
  folder=/usr/lib
  [ -d /usr/lib/x86_64-linux-gnu ] && folder=/usr/lib/x86_64-linux-gnu
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$folder" -type f -print0 >"$work/files"
count=$(tr -cd '\0' <"$work/files" | wc -c)
bytes=$(xargs -0 cat <"$work/files" 2>/dev/null | wc -c)
echo "$folder: $count files, $((bytes / 1048576)) MiB, read once; $rounds rounds"

# Runs a command; prints "wall cpu" in seconds.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/t" | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}

printf '%-6s %22s %22s %16s\n' round "blkcheck wall / cpu" "cksum wall / cpu" "ratio wall / cpu"
: >"$work/rows"
for ((r = 1; r <= rounds; r++)); do
  read -r bw bc < <(timed "$blkcheck" --recursive --quiet "$folder")
  read -r cw cc < <(timed xargs -0 -a "$work/files" cksum)
  row=$(awk -v bw="$bw" -v bc="$bc" -v cw="$cw" -v cc="$cc" 'BEGIN {
    printf "%.3f %.3f %.3f %.3f %.3f %.3f", bw, bc, cw, cc, bw / cw, (cc > 0 ? bc / cc : 0) }')
  echo "$row" >>"$work/rows"
  read -r a b c d e f <<<"$row"
  printf '%-6s %10ss / %7ss %10ss / %7ss %7s / %6s\n' "$r" "$a" "$b" "$c" "$d" "$e" "$f"
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
line="median"
for col in 1 2 3 4 5 6; do
  line+=" $(cut -d' ' -f"$col" "$work/rows" | median)"
done
read -r _ a b c d e f <<<"$line"
printf '%-6s %10ss / %7ss %10ss / %7ss %7s / %6s\n' median "$a" "$b" "$c" "$d" "$e" "$f"
