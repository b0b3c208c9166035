// The process exit code of a tool: the low eight bits of its status, which is
// all that a caller sees on POSIX hosts and on DOS.  Windows would pass a
// negative status on whole, so every host reduces it here.
#ifndef MORVEX_HOST_EXIT_CODE_H
#define MORVEX_HOST_EXIT_CODE_H

namespace host_exit {

constexpr int code(int status) { return status & 0xFF; }

}  // namespace host_exit

#endif
