// A C++ program protected by its build alone, with a constructor of its own
// that must run only after the guard has passed the file.
#include <cstdio>

namespace {

struct Announce {
    Announce() { std::puts("constructor ran"); }
};

const Announce announce;

}  // namespace

int main() {
    std::puts("main ran");
    return 0;
}
