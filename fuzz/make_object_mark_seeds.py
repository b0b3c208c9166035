#!/usr/bin/env python3
"""Writes the seed corpus of the object_mark fuzz target into
fuzz/corpus/object_mark/ (see fuzz/targets/object_mark_target.cpp for the
input layout: a read size byte, then the file).  The files are committed; run
this again only when the layout changes."""
import os
import random
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "object_mark")
LINKED, CHOSEN, CHECK_CODE = 0x4D580001, 0x4D580002, 0x4D580003
NOTES_AT, FREE_AT = 512, 1024


def filler(size, seed):
    rng = random.Random(seed)
    return bytearray(rng.randrange(256) for _ in range(size))


def note(kind, desc, e):
    return struct.pack(e + "III", 7, 12, kind) + b"Morvex\0\0" + desc.ljust(12, b"\0")


def notes(e):
    return note(LINKED, b"crc32", e) + note(CHOSEN, b"crc32", e) + note(CHECK_CODE, b"morvex", e)


def record(offset, fsize, crc=0):
    return struct.pack("<IIiHH", crc, fsize, offset, 0, 0)


def elf(e64=True, big=False, etype=3, marked=True, sections=True, segments=True,
        code_nobits=False, size=4096):
    e = ">" if big else "<"
    w = "Q" if e64 else "I"
    b = filler(size, 1)
    b[:FREE_AT] = bytes(FREE_AT)
    hdr, ph, sh = (64, 56, 64) if e64 else (52, 32, 40)
    shoff = size - 3 * sh
    nsize = 96 if marked else 0
    if marked:
        b[NOTES_AT:NOTES_AT + 96] = notes(e)
    b[:7] = bytes([0x7F]) + b"ELF" + bytes([2 if e64 else 1, 2 if big else 1, 1])
    fields = struct.pack(e + "HHI" + w + w + w + "IHHHHHH", etype, 62, 1, 0,
                         hdr if segments else 0, shoff if sections else 0, 0, hdr, ph,
                         1 if segments else 0, sh, 3 if sections else 0, 0)
    b[16:16 + len(fields)] = fields
    if segments:
        if e64:
            p = struct.pack(e + "IIQQQQQQ", 4, 4, NOTES_AT, 0, 0, nsize, nsize, 4)
        else:
            p = struct.pack(e + "IIIIIIII", 4, NOTES_AT, 0, 0, nsize, nsize, 4, 4)
        b[hdr:hdr + ph] = p
    if sections:
        b[shoff:] = bytes(3 * sh)
        for i, (t, off, n) in enumerate([(7, NOTES_AT, nsize),
                                         (8 if code_nobits else 1, FREE_AT, 16)]):
            flags = 2 if t == 7 else 6
            s = struct.pack(e + "II" + w + w + w + w + "II" + w + w, 0, t, flags, 0, off, n, 0,
                            0, 4, 0)
            at = shoff + (i + 1) * sh
            b[at:at + sh] = s
    return b


def pe(image=True, marked=True, size=4096):
    b = filler(size, 2)
    b[:FREE_AT] = bytes(FREE_AT)
    b[0:2] = b"MZ"
    b[0x3C:0x40] = struct.pack("<I", 0x80)
    b[0x80:0x98] = b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664, 2, 0, 0, 0, 240,
                                           0x22 if image else 0x20)
    t = 0x98 + 240
    b[t:t + 40] = b".text\0\0\0" + struct.pack("<IIIIIIHHI", 16, 0, 16, FREE_AT, 0, 0, 0, 0, 0)
    name = b".morvex\0" if marked else b".rdata\0\0"
    b[t + 40:t + 80] = name + struct.pack("<IIIIIIHHI", 96, 0, 512, NOTES_AT, 0, 0, 0, 0, 0)
    if marked:
        b[NOTES_AT:NOTES_AT + 96] = notes("<")
    return b


def with_fit(b, grow=0):
    at = FREE_AT + 100
    b[at:at + 16] = record(at, len(b) - 1)
    return b + bytes(grow)


def seed(name, file, chunk=0):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([chunk]) + bytes(file))


def main():
    os.makedirs(OUT, exist_ok=True)
    seed("elf64_shared_object", elf())
    seed("elf32_big_endian_program", elf(e64=False, big=True, etype=2))
    seed("elf_section_table_stripped", elf(e64=False, sections=False))
    seed("elf_cut_before_section_table", elf()[:3000])
    seed("elf_header_cut", elf()[:40])
    seed("elf_relocatable", elf(etype=1))
    seed("elf_debug_file", elf(big=True, code_nobits=True))
    seed("elf_unmarked_with_fit", with_fit(elf(marked=False)), chunk=9)
    lying = elf()
    lying[60:62] = b"\xff\xff"
    seed("elf_lying_section_count", lying)
    seed("pe_image", pe())
    seed("pe_unmarked_with_fit", with_fit(pe(marked=False)), chunk=13)
    seed("pe_not_an_image", pe(image=False))
    seed("pe_header_cut", pe()[:0x90])
    seed("data_with_fit", with_fit(filler(3000, 3)), chunk=1)
    seed("data_with_misfit", with_fit(filler(3000, 3), grow=1))
    seed("archive", b"!<arch>\n" + elf(etype=1))


if __name__ == "__main__":
    main()
