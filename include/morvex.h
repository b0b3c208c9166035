/*
 * morvex.h - the check library's public interface.
 *
 * A protected program includes this header ahead of the header that hdrgen
 * generates, in exactly one source file.  The generated header defines
 * sig_array, blk_user_data_size and blkfunc; this header only declares them,
 * together with the block check functions that blkfunc may name.
 *
 * Check values are 32-bit patterns.  The block check functions keep the
 * historical type unsigned long f(char *, int, unsigned long); where unsigned
 * long is wider than 32 bits they use only the low 32 bits of the running
 * value and always return a value below 2^32.
 *
 * Every module (a program or a shared library) that links the library has its
 * own copy of it and its own sig_array, blkfunc and blk_user_data_size.  On
 * ELF and Mach-O hosts this header gives every name it declares hidden
 * visibility, so that the copies are bound inside their own module and never
 * to the same names in another one (the program, or a library loaded
 * earlier); the generated header, included after this one, inherits it.  On
 * Windows every module binds its own names when it is linked.
 *
 * Compiles as C (C99 and later) and as C++.
 */
#ifndef MORVEX_H
#define MORVEX_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Hidden names on ELF and Mach-O hosts (types keep the default). */
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__ELF__) || defined(__APPLE__))
#define MORVEX_HIDDEN_BEGIN _Pragma("GCC visibility push(hidden)")
#define MORVEX_HIDDEN_END _Pragma("GCC visibility pop")
#else
#define MORVEX_HIDDEN_BEGIN
#define MORVEX_HIDDEN_END
#endif

MORVEX_HIDDEN_BEGIN

/* Type of a block check function and of blkfunc. */
typedef unsigned long (*blk_check_fn)(char *buf, int count, unsigned long value);

/* ---- Defined by the generated header, in exactly one source file. ---- */
extern int blk_user_data_size;
extern unsigned char sig_array[];
extern unsigned long (*blkfunc)(char *, int, unsigned long);

/* ---- The check record: 16 little-endian bytes at the start of sig_array. */
#define BLK_RECORD_SIZE 16

MORVEX_HIDDEN_END
struct novblk {
    uint32_t crc;      /* check value of the file */
    uint32_t fsize;    /* length of the file minus one */
    int32_t offset;    /* file offset of the record (array byte 0) */
    uint16_t first_pt; /* always 0 */
    uint16_t bufsize;  /* always 0 */
};

MORVEX_HIDDEN_BEGIN

/* Decode the 16 record bytes at bytes into *rec. */
void blk_record_decode(const unsigned char *bytes, struct novblk *rec);
/* Encode *rec as 16 record bytes at bytes. */
void blk_record_encode(const struct novblk *rec, unsigned char *bytes);

/* ---- Block check functions. ---- */
/* Reflected CRC-32 table of the polynomial 0xEDB88320. */
extern const uint32_t crc32tab[256];

/* CRC-32 register update, no preset and no final inversion. */
unsigned long crc32(char *buf, int count, unsigned long value);
/* Running value plus every byte as a signed 8-bit number. */
unsigned long chksum8(char *buf, int count, unsigned long value);
/* Running value plus every whole little-endian 32-bit word, then the
 * remaining bytes as signed 8-bit numbers. */
unsigned long chksum32(char *buf, int count, unsigned long value);
/* Calls the function that blkfunc points to, unchanged. */
unsigned long chkblk(char *buffer, int size, unsigned long init);

/* ---- The module's mark. ----
 * A module that links the library carries small notes that name its block
 * check function, so that davod and blkcheck can tell it from the file:
 * each block check function's object names itself when it is linked, and
 * the object that defines morvex() says that the module checks itself.  A
 * module whose code refers to more than one function (or calls one
 * directly) says which one it is protected with by placing
 *   MORVEX_CHECK_FUNCTION(crc32)
 * at file scope in one source, after this header; morvex_protect() does
 * this in its generated source.  Each note is 32 bytes in the module's own
 * byte order: name length 7, description length 12, type, the name
 * "Morvex" padded with zeros to 8 bytes, the description (the function's
 * name, or "morvex") padded with zeros to 12 bytes.  ELF modules keep them
 * in the allocated note section ".note.morvex", which strip keeps; PE
 * modules in the section ".morvex". */
#define BLK_MARK_FUNCTION_LINKED 0x4D580001U /* a block check function is linked */
#define BLK_MARK_FUNCTION_CHOSEN 0x4D580002U /* the module is protected with it */
#define BLK_MARK_CHECK_CODE 0x4D580003U      /* the module calls morvex() */

struct blk_mark_note {
    uint32_t namesz; /* 7 */
    uint32_t descsz; /* 12 */
    uint32_t type;   /* BLK_MARK_... */
    char name[8];    /* "Morvex" */
    char desc[12];   /* "crc32", "chksum8", "chksum32" or "morvex" */
};

#if (defined(__GNUC__) || defined(__clang__)) && defined(__ELF__)
#if defined(__has_attribute)
#if __has_attribute(retain)
#define BLK_MARK_RETAIN , retain
#endif
#endif
#ifndef BLK_MARK_RETAIN
#define BLK_MARK_RETAIN
#endif
#define BLK_MARK_PLACE __attribute__((section(".note.morvex"), used, aligned(4) BLK_MARK_RETAIN))
#elif (defined(__GNUC__) || defined(__clang__)) && defined(_WIN32)
#define BLK_MARK_PLACE __attribute__((section(".morvex"), used, aligned(4)))
#endif

#ifdef BLK_MARK_PLACE
/* One note of the given type and description, local to its object. */
#define BLK_MARK_NOTE(type, tag, desc)                                                            \
    static const struct blk_mark_note blk_mark_##tag BLK_MARK_PLACE = {7U, 12U, (type), "Morvex", \
                                                                       desc}
#else
#define BLK_MARK_NOTE(type, tag, desc) struct blk_mark_unused_##tag
#endif

/* The module is protected with fn (crc32, chksum8 or chksum32). */
#define MORVEX_CHECK_FUNCTION(fn) BLK_MARK_NOTE(BLK_MARK_FUNCTION_CHOSEN, chosen_##fn, #fn)

/* ---- File check. ---- */
/* Status codes: 0 unchanged; 1..10 the step of the check that failed (memory,
 * file access or record data); -1 the check value differs; -2 the file
 * length differs. */
#define BLK_OK 0
#define BLK_ERR_NO_MEMORY 1   /* no memory for the block buffer */
#define BLK_ERR_OPEN 2        /* the file cannot be opened */
#define BLK_ERR_NO_BUFFER 3   /* no memory for the stream buffer */
#define BLK_ERR_BUFFERING 4   /* the stream buffer cannot be installed */
#define BLK_ERR_SEEK 5        /* the record's offset cannot be reached */
#define BLK_ERR_READ_RECORD 6 /* the 16 record bytes cannot be read */
#define BLK_ERR_RECORD_INFO 7 /* the record does not fit the file */
#define BLK_ERR_READ_FIRST 8  /* the first block cannot be read */
#define BLK_ERR_READ_BLOCK 9  /* a full block cannot be read */
#define BLK_ERR_READ_LAST 10  /* the final block cannot be read */
#define BLK_ERR_CHECK_VALUE (-1)
#define BLK_ERR_FILE_SIZE (-2)

/* Length of an open stream in bytes, position unchanged; -1 on failure or
 * when the length does not fit in 31 bits. */
int32_t blk_fsize(FILE *fptr);

/* Recompute the check value of filename against the record at offset.
 * bufsize is the stream buffer size (clamped to 512..30000); *crcp receives
 * the computed value on every path; nov1 (16 bytes) receives the record as
 * read from the file.  Reads the file only. */
int calc_crc_file(const char *filename, int32_t offset, uint16_t bufsize, uint32_t *crcp,
                  unsigned char *nov1);

/* ---- Library entry points. ---- */
/* Check the running program's own file against the record in sig_array. */
int morvex(const char *filename, uint16_t bufsize);

/* The user area (sig_array byte 16 on) and its size, or NULL without one. */
unsigned char *blk_user_pointer(int *size);

/* Fixed text for any status; never NULL. */
const char *get_blk_err_msg(int num);
extern const char *const blk_err_msgs[14];

/* ---- Host layer. ---- */
/* Path of the running executable, for the self-check; falls back to argv0.
 * The returned text stays valid until the next call. */
const char *blk_self_path(const char *argv0);

/* Path of the module (the executable or the shared library) that contains
 * address, e.g. the address of one of its own functions; the executable's
 * path where the host cannot tell, NULL when not even that is known.  The
 * returned text stays valid until the next call. */
const char *blk_module_path(const void *address);

MORVEX_HIDDEN_END

#ifdef __cplusplus
}
#endif

#endif /* MORVEX_H */
