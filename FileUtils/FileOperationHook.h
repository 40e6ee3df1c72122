#pragma once

#include <string>

namespace fileutils_detail {

// Tells the operation hook, when one is set, which operation is about to run.
void announceOperation(const char* qualifiedName);

}  // namespace fileutils_detail
