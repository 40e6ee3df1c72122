#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace fileutils_detail {

// Deletes a file or a folder tree through handles and counts the entries removed. A directory
// link or junction is removed itself and never entered, so nothing outside the tree is
// touched; an entry whose handle leads elsewhere (a Unix link under Wine) is left with the
// error ERROR_REPARSE_POINT_ENCOUNTERED. A missing path removes nothing and is no error. Stops
// at the first failure, reported in `error`.
std::uintmax_t removeTreeWithoutFollowingLinks(const std::wstring& path, std::error_code& error);

}  // namespace fileutils_detail
