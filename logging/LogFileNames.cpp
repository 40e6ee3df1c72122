#include "logging/LogFileNames.h"

namespace ember {

std::string lastRunName(const std::string& name) { return "last_run_" + name; }

std::string sliceName(const std::string& name) {
    const std::string extension = ".txt";
    const std::size_t position = name.rfind(extension);
    if (position == std::string::npos) {
        return name + "1" + extension;
    }
    return name.substr(0, position) + "1" + name.substr(position);
}

}  // namespace ember
