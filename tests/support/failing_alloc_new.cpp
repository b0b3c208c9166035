// The C++ allocations of a test copy of a program under the choice of
// failing_alloc.c: operator new fails (throws std::bad_alloc) for the
// request that MORVEX_TEST_FAIL_ALLOC chooses.  The replacements take their
// memory from the C library's own malloc, past the wrapper, so that each
// request is counted once; delete frees it the same way.
#include <cstdlib>
#include <new>

extern "C" {
int morvex_test_allocation_fails(std::size_t size);
// The linker's name for the C library's malloc under --wrap=malloc.
void *__real_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
}

namespace {

void *allocate(std::size_t size) noexcept {
    if (morvex_test_allocation_fails(size)) {
        return nullptr;
    }
    return __real_malloc(size != 0 ? size : 1);
}

}  // namespace

void *operator new(std::size_t size) {
    void *p = allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
