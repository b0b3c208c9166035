#!/usr/bin/env python3
"""Writes the seed corpus of the blkcheck_scan fuzz target into
fuzz/corpus/blkcheck_scan/ (see fuzz/targets/blkcheck_scan_target.cpp for
the input layout).  The files are committed; run this again only when the
layout changes."""
import os
import random
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "blkcheck_scan")

# Control byte: named function (bits 0-1), branding function (bits 2-3),
# what is done to the file (bits 4-6).
NONE, CRC32, CHKSUM8, CHKSUM32 = 0, 1, 2, 3
B_CRC32, B_CHKSUM8, B_CHKSUM32 = 0 << 2, 1 << 2, 2 << 2
AS_GIVEN, BRANDED, CHANGED, CUT, EXTENDED, FIELDS_ONLY = (m << 4 for m in range(6))


def filler(size, seed):
    rng = random.Random(seed)
    return bytearray(rng.randrange(256) for _ in range(size))


def record(offset, fsize, crc=0, first_pt=0, bufsize=0):
    return struct.pack("<IIiHH", crc, fsize, offset, first_pt, bufsize)


def seed(name, control, file, chunk=0, offset_word=0, param=0):
    head = struct.pack("<BBHH", control, chunk, offset_word, param)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + bytes(file))


def main():
    os.makedirs(OUT, exist_ok=True)
    seed("recordless", AS_GIVEN, filler(1200, 1))
    seed("recordless_small_reads", AS_GIVEN | CRC32, filler(700, 2), chunk=7)
    seed("branded_crc32", BRANDED | B_CRC32, filler(1400, 3), offset_word=300)
    seed("branded_chksum8_named", BRANDED | B_CHKSUM8 | CHKSUM8, filler(1100, 4), chunk=33,
         offset_word=511)
    seed("branded_chksum32_in_final_block", BRANDED | B_CHKSUM32, filler(900, 5),
         offset_word=900 - 256 - 16)
    seed("changed_crc32", CHANGED | B_CRC32 | CRC32, filler(1300, 6), offset_word=700, param=50)
    seed("changed_other_function", CHANGED | B_CHKSUM32 | CRC32, filler(1300, 7),
         offset_word=256, param=1299)
    seed("truncated", CUT | B_CRC32, filler(1500, 8), offset_word=400, param=0)
    seed("extended", EXTENDED | B_CHKSUM8, filler(1000, 9), chunk=16, offset_word=3, param=40)
    seed("record_fields_only", FIELDS_ONLY | B_CRC32, filler(1000, 10), offset_word=100)

    # One byte per read: every window straddles reads.
    seed("branded_read_size_1", BRANDED | B_CRC32, filler(800, 14), chunk=1, offset_word=20)

    # Windows placed by hand: a misfit that claims just the length that
    # holds it, one that claims a byte less (no record), ones with first_pt
    # or bufsize set (no record), a second misfit (the first one counts), and
    # a window below 256.
    f = filler(2000, 11)
    f[600:616] = record(600, 615)
    f[900:916] = record(900, 914)
    f[1200:1216] = record(1200, 1998, first_pt=4)
    f[1300:1316] = record(1300, 1998, bufsize=1)
    f[1500:1516] = record(1500, 1599)
    f[100:116] = record(100, 1999)
    seed("hand_made_windows", AS_GIVEN, f, chunk=64)
    seed("hand_made_windows_read_size_1", AS_GIVEN, f, chunk=1)

    # A record that fits the file, with a value that does not verify.
    f = filler(1500, 12)
    f[800:816] = record(800, 1499, crc=0xDEADBEEF)
    seed("exact_window_wrong_value", AS_GIVEN, f)

    # Too short for any record.
    seed("short_file", BRANDED, filler(200, 13))


if __name__ == "__main__":
    main()
