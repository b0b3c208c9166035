// The brander davod.  Its own signature array comes from the generated
// header, included here and nowhere else.
#include "morvex.h"
// The generated header follows morvex.h, which declares what it names.
#include "davod_sig.h"
#include "driver.h"

int main(int argc, char **argv) { return davod_main(argc, argv); }
