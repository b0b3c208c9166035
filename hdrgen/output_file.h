// An output file that is replaced whole or not at all: the text goes to a
// temporary file in the target's folder, which takes the target's place only
// once every write and the close have succeeded.  Names are DOS-style (see
// dos_names.h): an existing file whose name differs only in letter case is
// the one replaced.
#ifndef MORVEX_HDRGEN_OUTPUT_FILE_H
#define MORVEX_HDRGEN_OUTPUT_FILE_H

#include <cstdio>
#include <string>

namespace hdrgen {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // an uncommitted temporary file is removed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Opens the temporary text stream for name; false when the target cannot
    // be written (an ambiguous name, a missing folder, an existing folder or
    // a file that may not be written) or no temporary file can be made.
    bool open(const char *name);

    FILE *stream() const { return td_; }

    // Closes the stream and puts the file in place; false, with the
    // temporary file removed and the target untouched, when a write, the
    // close or the replacement failed.
    bool commit();

private:
    void discard();

    FILE *td_ = nullptr;
    std::string target_;
    std::string temp_;
};

}  // namespace hdrgen

#endif
