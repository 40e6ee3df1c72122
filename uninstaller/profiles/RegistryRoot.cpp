/*
 * Fills either borrowed_ or owned_, never both, so get() has one key to give.
 */
#include "uninstaller/profiles/RegistryRoot.h"

#include <utility>

namespace profiles {

RegistryRoot RegistryRoot::borrowed(HKEY key) {
    RegistryRoot root;
    root.borrowed_ = key;
    return root;
}

RegistryRoot RegistryRoot::owned(common::UniqueHkey key) {
    RegistryRoot root;
    root.owned_ = std::move(key);
    return root;
}

}  // namespace profiles
