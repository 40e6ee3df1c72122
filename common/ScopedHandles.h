#pragma once

// Move-only owners for the Win32 handles the program holds. Each owner knows its own
// "no handle" values and keeps GetLastError intact while it closes, so callers can
// still read the error of the call that failed.

#include <windows.h>

#include <utility>

namespace common {

template <typename Traits>
class ScopedResource {
public:
    using Handle = typename Traits::Handle;

    ScopedResource() = default;
    explicit ScopedResource(Handle handle) : handle_(handle) {}
    ~ScopedResource() { reset(); }

    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;
    ScopedResource(ScopedResource&& other) noexcept : handle_(other.release()) {}
    ScopedResource& operator=(ScopedResource&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    Handle get() const { return handle_; }
    bool isValid() const { return Traits::isValid(handle_); }
    explicit operator bool() const { return isValid(); }

    // For out-parameters: frees what is held and hands out the slot.
    Handle* put() {
        reset();
        return &handle_;
    }

    Handle release() { return std::exchange(handle_, Traits::invalid()); }

    void reset(Handle handle = Traits::invalid()) {
        Handle old = std::exchange(handle_, handle);
        if (Traits::isValid(old)) {
            const DWORD savedError = GetLastError();
            Traits::close(old);
            SetLastError(savedError);
        }
    }

private:
    Handle handle_ = Traits::invalid();
};

template <typename H, auto CloseFunction>
struct NullIsInvalidTraits {
    using Handle = H;
    static Handle invalid() { return nullptr; }
    static bool isValid(Handle h) { return h != nullptr; }
    static void close(Handle h) { CloseFunction(h); }
};

// Kernel handles: both NULL and INVALID_HANDLE_VALUE mean "no handle".
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return nullptr; }
    static bool isValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static bool isValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { FindClose(h); }
};

inline void closeRegistryKey(HKEY key) { RegCloseKey(key); }
inline void freeLibrary(HMODULE module) { FreeLibrary(module); }
inline void freeGlobal(HGLOBAL memory) { GlobalFree(memory); }
inline void freeLocal(HLOCAL memory) { LocalFree(memory); }
inline void deleteGdiObject(HGDIOBJ object) { DeleteObject(object); }
inline void deleteDeviceContext(HDC dc) { DeleteDC(dc); }

using UniqueHandle = ScopedResource<KernelHandleTraits>;
using UniqueFindHandle = ScopedResource<FindHandleTraits>;
using UniqueHkey = ScopedResource<NullIsInvalidTraits<HKEY, closeRegistryKey>>;
using UniqueModule = ScopedResource<NullIsInvalidTraits<HMODULE, freeLibrary>>;
using UniqueGlobal = ScopedResource<NullIsInvalidTraits<HGLOBAL, freeGlobal>>;
using UniqueLocal = ScopedResource<NullIsInvalidTraits<HLOCAL, freeLocal>>;
using UniqueBitmap = ScopedResource<NullIsInvalidTraits<HBITMAP, deleteGdiObject>>;
using UniqueFont = ScopedResource<NullIsInvalidTraits<HFONT, deleteGdiObject>>;
using UniqueBrush = ScopedResource<NullIsInvalidTraits<HBRUSH, deleteGdiObject>>;
using UniqueMemoryDc = ScopedResource<NullIsInvalidTraits<HDC, deleteDeviceContext>>;

// A device context taken with GetDC, released to its window.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_ != nullptr) {
            ReleaseDC(hwnd_, dc_);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects an object into a DC for a scope and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Reference-counted COM interface pointer.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }
    ComPtr& operator=(const ComPtr& other) {
        ComPtr copy(other);
        std::swap(pointer_, copy.pointer_);
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    Interface** put() {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    void reset() {
        if (Interface* old = std::exchange(pointer_, nullptr)) {
            old->Release();
        }
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace common
