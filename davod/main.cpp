// The brander davod.  Its own signature array comes from the generated
// header, included here and nowhere else.
#include "morvex.h"
// The generated header follows morvex.h, which declares what it names.
#include "davod/davod_sig.h"
#include "davod/driver.h"
#include "exit_code.h"

int main(int argc, char **argv) { return host_exit::code(davod_main(argc, argv)); }
