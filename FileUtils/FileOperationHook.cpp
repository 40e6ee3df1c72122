/*
 * Keeps one process-wide hook, empty at start, and calls it on the thread announcing the
 * operation.
 */
#include "FileUtils/FileOperationHook.h"

#include "FileUtils/IFileUtils.h"

std::function<void(const std::string&)> fileOperationHook;

namespace fileutils_detail {

void announceOperation(const char* qualifiedName) {
    if (fileOperationHook) {
        fileOperationHook(qualifiedName);
    }
}

}  // namespace fileutils_detail
