#include "webinstaller/PngResource.h"

#include "common/ScopedHandles.h"
#include "logging/Log.h"

#include <cstring>

namespace {

// The stream owns the memory block and frees it with its last reference, which the image
// keeps for as long as it reads from it.
common::ComPtr<IStream> copyIntoStream(const void* data, DWORD size) {
    common::ComPtr<IStream> stream;
    common::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) {
        LOG_ERROR("Could not allocate memory for the image resource");
        return stream;
    }
    void* target = GlobalLock(memory.get());
    if (target == nullptr) {
        LOG_ERROR("Could not lock memory for the image resource");
        return stream;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(memory.get());
    if (SUCCEEDED(CreateStreamOnHGlobal(memory.get(), TRUE, stream.put()))) {
        memory.release();
    }
    return stream;
}

}  // namespace

std::shared_ptr<Gdiplus::Image> loadPngResource(int id) {
    const HRSRC resourceHandle = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resourceHandle == nullptr) {
        LOG_ERROR("resourceHandle for ID " << id << " is null!");
    }
    // A missing resource is not passed on to the other resource calls; they would fail anyway.
    const DWORD imageSize = resourceHandle != nullptr ? SizeofResource(nullptr, resourceHandle) : 0;
    if (imageSize == 0) {
        LOG_ERROR("imageSize is null!");
    }
    const void* data = resourceHandle != nullptr ? LockResource(LoadResource(nullptr, resourceHandle)) : nullptr;
    if (data == nullptr) {
        LOG_ERROR("pointer to data resource is null!");
    }
    if (imageSize == 0 || data == nullptr) {
        return nullptr;
    }

    common::ComPtr<IStream> stream = copyIntoStream(data, imageSize);
    if (!stream) {
        return nullptr;
    }
    std::shared_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream.get()));
    if (!image) {
        LOG_DEBUG("image could not be created from stream");
        return nullptr;
    }
    if (image->GetLastStatus() != Gdiplus::Ok) {
        // Reading the status clears it; the image is still handed out and simply draws nothing.
        LOG_ERROR("Image for ID " << id << " could not be decoded from the resource");
    }
    return image;
}
