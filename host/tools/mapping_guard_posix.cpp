// The mapping guard on POSIX systems: a SIGBUS handler that puts a page of
// zeros where a mapped page vanished, so that the faulting read resumes.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "host/tools/mapping_guard.h"

namespace {

volatile sig_atomic_t g_installed = 0;
// A scope is armed in one thread and SIGBUS is delivered to the thread whose
// read faulted, so the state of a scope is the thread's own: tools that read
// files on two threads arm one scope in each.  Initial-exec: the handler must
// not be the first to touch the thread's storage.
__attribute__((tls_model("initial-exec"))) thread_local volatile sig_atomic_t g_armed = 0;
__attribute__((tls_model("initial-exec"))) thread_local volatile sig_atomic_t g_faulted = 0;
volatile sig_atomic_t g_fault_next = 0;  // see fault_next_scope()
uintptr_t g_page_mask = 0;

void on_bus_error(int sig, siginfo_t *info, void * /*context*/) {
    if (g_armed != 0 && info->si_code == BUS_ADRERR) {
        // The access was past the end of a mapped file: the same address,
        // now anonymous memory, reads as zeros.
        char *addr = static_cast<char *>(info->si_addr);
        char *page = addr - (reinterpret_cast<uintptr_t>(addr) & g_page_mask);
        const size_t length = g_page_mask + 1;
        if (mmap(page, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            g_faulted = 1;
            return;
        }
    }
    // Not a read of ours: the fault repeats and takes the default action.
    signal(sig, SIG_DFL);
}

}  // namespace

namespace mapping_guard {

bool install() {
    if (g_installed != 0) {
        return true;  // the tools install it once; a second call keeps it
    }
    // Every POSIX host has pages of a power of two and a SIGBUS to catch;
    // these two refusals guard the page mask and are met by none.
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || (page & (page - 1)) != 0) {
        return false;
    }
    g_page_mask = static_cast<uintptr_t>(page) - 1;
    struct sigaction action = {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, nullptr) != 0) {
        return false;
    }
    g_installed = 1;
    return true;
}

bool installed() { return g_installed != 0; }

Armed::Armed() {
    g_faulted = g_fault_next;
    g_fault_next = 0;
    g_armed = 1;
}

Armed::~Armed() { g_armed = 0; }

bool Armed::faulted() const { return g_faulted != 0; }

void fault_next_scope() { g_fault_next = 1; }

}  // namespace mapping_guard
