#!/bin/sh
# Brands a copy of a linked program: brand.sh DAVOD BLKCHECK INPUT OUTPUT CHECK
# davod runs in the copy's folder with its bare name (it takes names of up
# to 79 characters); a copy that fails to brand or to verify is removed.
set -eu
davod=$1 blkcheck=$2 input=$3 output=$4 check=$5
cp "$input" "$output"
dir=$(dirname "$output")
name=$(basename "$output")
if ! (cd "$dir" && "$davod" "$name" "/c=$check" >/dev/null) ||
   ! "$blkcheck" "$output" "/c=$check"; then
  rm -f "$output"
  echo "brand.sh: $output could not be branded" >&2
  exit 1
fi
