// Encoding of the 16-byte check record: crc, fsize, offset (32 bits each),
// first_pt, bufsize (16 bits each), all little-endian.
#include "byte_order.h"
#include "morvex.h"

extern "C" void blk_record_decode(const unsigned char *bytes, struct novblk *rec) {
    rec->crc = blk_load_le32(bytes);
    rec->fsize = blk_load_le32(bytes + 4);
    rec->offset = static_cast<int32_t>(blk_load_le32(bytes + 8));
    rec->first_pt = blk_load_le16(bytes + 12);
    rec->bufsize = blk_load_le16(bytes + 14);
}

extern "C" void blk_record_encode(const struct novblk *rec, unsigned char *bytes) {
    blk_store_le32(bytes, rec->crc);
    blk_store_le32(bytes + 4, rec->fsize);
    blk_store_le32(bytes + 8, static_cast<uint32_t>(rec->offset));
    blk_store_le16(bytes + 12, rec->first_pt);
    blk_store_le16(bytes + 14, rec->bufsize);
}
