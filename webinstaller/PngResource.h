#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

// Decodes the RT_RCDATA resource `id` of the program's module. Empty when the resource is
// missing; callers then draw nothing.
std::shared_ptr<Gdiplus::Image> loadPngResource(int id);
