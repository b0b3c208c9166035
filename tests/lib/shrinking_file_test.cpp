// A file that shrinks between being measured and being read, checked with a
// block function of the caller's own: such a short file is read whole, with
// one read, and that read comes up short.  The check then reads the file as
// it is by then and reports what it finds there; it never hands on (or
// frees again) the buffer that the short read left behind.  Linked with
// -Wl,--wrap for pread, so that the test can cut the file at the moment of
// that read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace morvex_test;

// The linker gives these names to the wrapped and the real function.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" ssize_t __real_pread(int fd, void *buf, size_t count, off_t offset);
extern "C" ssize_t __real_pread64(int fd, void *buf, size_t count, off64_t offset);

namespace {
// The file that the next read cuts to cut_length bytes before it reads; none
// where empty.
std::string cut_path;
off_t cut_length = 0;

void cut_if_armed() {
    if (!cut_path.empty()) {
        EXPECT_EQ(truncate(cut_path.c_str(), cut_length), 0);
        cut_path.clear();
    }
}
}  // namespace

extern "C" ssize_t __wrap_pread(int fd, void *buf, size_t count, off_t offset) {
    cut_if_armed();
    return __real_pread(fd, buf, count, offset);
}

extern "C" ssize_t __wrap_pread64(int fd, void *buf, size_t count, off64_t offset) {
    cut_if_armed();
    return __real_pread64(fd, buf, count, offset);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace {

// CRC-32 by another name: not one of the library's own functions.
unsigned long own_function(char *buf, int count, unsigned long value) {
    return crc32(buf, count, value);
}

TEST(ShrinkingFile, ACheckWithTheCallersFunctionReportsWhatItReads) {
    const struct {
        const char *what;
        size_t size;
        uint32_t offset;
        off_t cut;
        int status;
    } cases[] = {
        {"cut before the record", 4000, 1000, 600, BLK_ERR_READ_RECORD},
        {"cut inside the record", 4000, 1000, 1008, BLK_ERR_READ_RECORD},
        {"the longest file read whole, cut to nothing", size_t{256} * 1024, 70000, 0,
         BLK_ERR_READ_RECORD},
        {"cut after the record", 4000, 1000, 3000, BLK_ERR_FILE_SIZE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("shrinking.bin");
        write_file(path, random_bytes(c.size, 11));
        blkfunc = own_function;
        brand_file(path, c.offset);
        const Bytes branded = read_file(path);

        cut_path = path;
        cut_length = c.cut;
        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE] = {};
        const int status =
            calc_crc_file(path.c_str(), static_cast<int32_t>(c.offset), 8000, &value, record);
        cut_path.clear();
        blkfunc = crc32;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(read_file(path).size(), static_cast<size_t>(c.cut));
        if (c.status == BLK_ERR_FILE_SIZE) {
            // The record as the file holds it still, read after the cut.
            EXPECT_EQ(std::memcmp(record, branded.data() + c.offset, BLK_RECORD_SIZE), 0);
        }
    }
}

}  // namespace
