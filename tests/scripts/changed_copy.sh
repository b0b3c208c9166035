# Sourced by the test scripts: changed_copy FILE COPY writes COPY, a copy of
# FILE whose last byte differs.  (The last byte lies outside what the loader
# and a sanitizer runtime read, so the copy still starts.)
changed_copy() {
  cp "$1" "$2"
  _size=$(wc -c <"$1")
  printf '\377' | dd of="$2" bs=1 seek=$((_size - 1)) conv=notrunc 2>/dev/null
  if cmp -s "$1" "$2"; then
    printf '\376' | dd of="$2" bs=1 seek=$((_size - 1)) conv=notrunc 2>/dev/null
  fi
  return 0
}
