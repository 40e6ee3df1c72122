#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>

// The fixed version block of a PE file's version resource, found by walking the file's own
// headers and resource directory in `image` (the file's bytes as they lie on disk). Every
// offset is checked against `size`; nothing when the file has no such block.
std::optional<VS_FIXEDFILEINFO> findFixedVersionInfo(const unsigned char* image, size_t size);
