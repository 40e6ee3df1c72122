#include "FileUtils/FileNameRules.h"

namespace fileutils_detail {

std::wstring withoutTrailingSeparators(const std::wstring& path) { return path; }

bool nameMatchesPattern(const std::wstring&, const std::wstring&) { return true; }

std::size_t readableByteCount(std::int64_t begin, std::int64_t end) { return static_cast<std::size_t>(end - begin); }

}  // namespace fileutils_detail
