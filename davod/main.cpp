// The brander davod.  Its own signature array comes from the generated
// header, included here and nowhere else.
#include "morvex.h"
// The generated header follows morvex.h, which declares what it names.
#include "davod/davod_sig.h"
// The function the header names and the build brands with: the tool links
// all three, so its mark names the one it is protected with.
MORVEX_CHECK_FUNCTION(chksum32);
#include "davod/driver.h"
#include "host/tools/exit_code.h"

int main(int argc, char **argv) { return host_exit::code(davod_main(argc, argv)); }
