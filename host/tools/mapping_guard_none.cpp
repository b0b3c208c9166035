// The mapping guard where the host has none to give: the tools read.
#include "host/tools/mapping_guard.h"

namespace mapping_guard {

bool install() { return false; }

bool installed() { return false; }

Armed::Armed() = default;

Armed::~Armed() = default;

bool Armed::faulted() const { return false; }

void fault_next_scope() {}

}  // namespace mapping_guard
