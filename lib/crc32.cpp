// CRC-32 of the reflected polynomial 0xEDB88320, no preset and no final
// inversion: the caller supplies the running value.
//
// crc32tab is the classic one-look-up-per-byte table (generated).  The code that runs is
// chosen once per process from the CPU's features:
// - x86 with VPCLMULQDQ and AVX2: carry-less multiply folding of four 256-bit
//   registers, two 128-bit lanes each (x86/crc32_impl.h);
// - x86 with PCLMULQDQ: the same with four 128-bit lanes, in the AVX encoding
//   where the CPU has AVX;
// - AArch64 with the CRC32 instructions, which use this polynomial
//   (arm/crc32_impl.h);
// - elsewhere slicing-by-8, eight table look-ups per 8 bytes.
// The file check hands in runs of many 512-byte blocks from a large read or a
// mapping (span_check.h), and single blocks of 0 to 514 bytes at the ends.  On
// 512-byte blocks the one-byte-at-a-time loop takes about 6 cycles a byte,
// slicing-by-8 about 1.1, 128-bit folding about 0.12 and 256-bit folding about
// 0.06.  Folding 512-bit registers was faster alone but far slower when the
// check still went block by block through fread (its 64-byte loads straddled
// the 32-byte stores that filled the block), so it is not used; over long
// runs the check is bound by memory, not by this code.  Figures: bench/.
#include <stddef.h>

#include "byte_order.h"
#include "cpu_features.h"
#include "crc32_tables.h"
#include "dispatched_function.h"
#include "morvex.h"

// Generated, as the other tables (crc32_tables.h).
extern "C" const uint32_t crc32tab[256] = MORVEX_CRC32_BYTE_TABLE;

// Every module that links this function says so (morvex.h, "The module's mark").
BLK_MARK_NOTE(BLK_MARK_FUNCTION_LINKED, linked_crc32, "crc32");

namespace {

// Slicing-by-8: the register absorbs 8 bytes per step through eight tables.
// Bytes are combined explicitly, so the result does not depend on the host's
// byte order.
uint32_t crc32_slice8_update(const unsigned char *p, size_t n, uint32_t crc) {
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t lo = crc ^ blk_load_le32(p);
        const uint32_t hi = blk_load_le32(p + 4);
        crc = crc32_slice8_tab[6][lo & 0xFFU] ^ crc32_slice8_tab[5][(lo >> 8) & 0xFFU] ^
              crc32_slice8_tab[4][(lo >> 16) & 0xFFU] ^ crc32_slice8_tab[3][lo >> 24] ^
              crc32_slice8_tab[2][hi & 0xFFU] ^ crc32_slice8_tab[1][(hi >> 8) & 0xFFU] ^
              crc32_slice8_tab[0][(hi >> 16) & 0xFFU] ^ crc32tab[hi >> 24];
    }
    for (; n > 0; --n, ++p) {
        crc = (crc >> 8) ^ crc32tab[(crc ^ *p) & 0xFFU];
    }
    return crc;
}

unsigned long crc32_slice8(char *buf, int count, unsigned long value) {
    const uint32_t crc = static_cast<uint32_t>(value);
    if (count <= 0) {
        return crc;
    }
    return crc32_slice8_update(reinterpret_cast<const unsigned char *>(buf),
                               static_cast<size_t>(count), crc);
}

}  // namespace

#if BLK_X86
#include "x86/crc32_impl.h"
#elif BLK_ARM64
#include "arm/crc32_impl.h"
#else
namespace {
blk_check_fn crc32_arch_select(uint32_t) { return nullptr; }
}  // namespace
#endif

namespace {
struct Crc32Tag {};
using Crc32Dispatch = blk_dispatch::DispatchedFunction<Crc32Tag, blk_crc32_select>;
}  // namespace

extern "C" blk_check_fn blk_crc32_select(uint32_t features) {
    const blk_check_fn arch = crc32_arch_select(features);
    return arch != nullptr ? arch : crc32_slice8;
}

extern "C" void blk_crc32_redispatch(void) { Crc32Dispatch::redispatch(); }

extern "C" unsigned long crc32(char *buf, int count, unsigned long value) {
    return Crc32Dispatch::call(buf, count, value);
}
