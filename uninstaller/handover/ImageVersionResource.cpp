/*
 * Walks the bytes of a PE file from the DOS header through the NT headers and the section table
 * into the resource tree, and ends at the fixed version block. The reads go through one
 * bounds-checked reader, and a failed read becomes an empty optional that ends the walk. Two kinds
 * of address meet here: directory entries hold offsets from the root of the resource tree, whereas
 * the data directory and the data entry hold RVAs, which must be mapped to file offsets through
 * the section table.
 */
#include "uninstaller/handover/ImageVersionResource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// In a directory entry this bit of Name marks a string name instead of an id, and in OffsetToData
// it marks a subdirectory instead of a data entry.
constexpr DWORD kHighBit = 0x80000000u;

// Refers to the bytes without owning them, so the image must outlive this object.
class FileBytes {
public:
    FileBytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    // Copies the value at `offset`, so that no unaligned or out-of-range pointer is ever made.
    template <typename T>
    std::optional<T> read(uint64_t offset) const {
        // Comparing the remainder avoids the wrap that `offset + sizeof(T)` could suffer. With 100
        // bytes, a 4-byte read at 96 passes, and one at 97 fails because only 3 bytes remain.
        if (offset > size_ || size_ - offset < sizeof(T)) {
            return std::nullopt;
        }
        T value;
        std::memcpy(&value, data_ + offset, sizeof(T));
        return value;
    }

private:
    const unsigned char* data_;
    size_t size_;
};

struct Sections {
    uint64_t firstHeader = 0;
    WORD count = 0;
};

// Finds the section that contains the RVA and carries the distance from its start over to the raw
// data: for a section at RVA 0x3000 with raw data at 0x1200, RVA 0x3010 gives 0x1210. The result
// is not compared with the file size here; the caller's next read does that.
std::optional<uint64_t> fileOffsetOf(const FileBytes& bytes, const Sections& sections, DWORD rva) {
    for (WORD i = 0; i < sections.count; ++i) {
        const auto section = bytes.read<IMAGE_SECTION_HEADER>(sections.firstHeader + i * sizeof(IMAGE_SECTION_HEADER));
        if (!section) {
            return std::nullopt;
        }
        const DWORD extent = std::max<DWORD>(section->Misc.VirtualSize, section->SizeOfRawData);
        // The first test keeps the unsigned subtraction from wrapping for an RVA below the
        // section.
        if (rva >= section->VirtualAddress && rva - section->VirtualAddress < extent) {
            return uint64_t{section->PointerToRawData} + (rva - section->VirtualAddress);
        }
    }
    return std::nullopt;
}

// The entry of a resource directory with the given id, or its first entry when `id` is empty.
std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> findEntry(const FileBytes& bytes, uint64_t directory,
                                                       std::optional<WORD> id) {
    const auto header = bytes.read<IMAGE_RESOURCE_DIRECTORY>(directory);
    if (!header) {
        return std::nullopt;
    }
    // Named entries and id entries lie one after the other in a single array, so one loop covers
    // both.
    const unsigned total = unsigned{header->NumberOfNamedEntries} + header->NumberOfIdEntries;
    for (unsigned i = 0; i < total; ++i) {
        const auto entry = bytes.read<IMAGE_RESOURCE_DIRECTORY_ENTRY>(directory + sizeof(IMAGE_RESOURCE_DIRECTORY) +
                                                                      i * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY));
        if (!entry) {
            return std::nullopt;
        }
        if (!id || ((entry->Name & kHighBit) == 0 && entry->Name == *id)) {
            return entry;
        }
    }
    return std::nullopt;
}

// Accepts a missing entry, so that a failed search passes through to the caller as nothing. The
// offset counts from the root of the tree, not from the directory that holds the entry.
std::optional<uint64_t> subdirectoryOf(const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY>& entry, uint64_t root) {
    if (!entry || (entry->OffsetToData & kHighBit) == 0) {
        return std::nullopt;
    }
    return root + (entry->OffsetToData & ~kHighBit);
}

}  // namespace

std::optional<VS_FIXEDFILEINFO> findFixedVersionInfo(const unsigned char* image, size_t size) {
    const FileBytes bytes(image, size);
    const auto dos = bytes.read<IMAGE_DOS_HEADER>(0);
    // e_lfanew is signed; a negative value would turn into a huge offset in the cast below.
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0) {
        return std::nullopt;
    }
    const uint64_t nt = static_cast<uint64_t>(dos->e_lfanew);
    const auto signature = bytes.read<DWORD>(nt);
    const auto fileHeader = bytes.read<IMAGE_FILE_HEADER>(nt + sizeof(DWORD));
    if (!signature || *signature != IMAGE_NT_SIGNATURE || !fileHeader) {
        return std::nullopt;
    }
    const uint64_t optionalHeader = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    const auto magic = bytes.read<WORD>(optionalHeader);
    std::optional<IMAGE_DATA_DIRECTORY> resources;
    if (magic && *magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        const auto header = bytes.read<IMAGE_OPTIONAL_HEADER64>(optionalHeader);
        // The header states how many data directories it really has. The resource directory has
        // index 2, so the count must be at least 3 for the slot to mean anything.
        if (header && header->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_RESOURCE) {
            resources = header->DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
        }
    } else if (magic && *magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        const auto header = bytes.read<IMAGE_OPTIONAL_HEADER32>(optionalHeader);
        if (header && header->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_RESOURCE) {
            resources = header->DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
        }
    }
    if (!resources || resources->VirtualAddress == 0) {
        return std::nullopt;
    }
    // The section table follows the optional header, whose length is taken from the file header
    // rather than from the size of the structure read above.
    const Sections sections{optionalHeader + fileHeader->SizeOfOptionalHeader, fileHeader->NumberOfSections};
    const std::optional<uint64_t> root = fileOffsetOf(bytes, sections, resources->VirtualAddress);
    if (!root) {
        return std::nullopt;
    }
    // Type, then name, then language: the first version resource in the first language.
    const std::optional<uint64_t> names =
        subdirectoryOf(findEntry(bytes, *root, static_cast<WORD>(reinterpret_cast<uintptr_t>(RT_VERSION))), *root);
    const std::optional<uint64_t> languages = names ? subdirectoryOf(findEntry(bytes, *names, {}), *root) : std::nullopt;
    std::optional<DWORD> languageData;
    if (languages) {
        if (const std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> language = findEntry(bytes, *languages, {})) {
            languageData = language->OffsetToData;
        }
    }
    // At the language level the entry must lead to data; a further subdirectory is not followed.
    if (!languageData || (*languageData & kHighBit) != 0) {
        return std::nullopt;
    }
    const auto data = bytes.read<IMAGE_RESOURCE_DATA_ENTRY>(*root + *languageData);
    // Despite its name, OffsetToData of a data entry is an RVA, so it needs the section table
    // again.
    const std::optional<uint64_t> block = data ? fileOffsetOf(bytes, sections, data->OffsetToData) : std::nullopt;
    if (!block) {
        return std::nullopt;
    }
    // VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" with its NUL, padding to a DWORD
    // boundary, then the fixed block.
    constexpr uint64_t kFixedInfoOffset = (3 * sizeof(WORD) + 16 * sizeof(WCHAR) + 3) & ~uint64_t{3};
    // The offset above comes to 40: 6 bytes of WORDs and 32 of key make 38, rounded up to a
    // multiple of 4. The second WORD of the block is the length of its value, which is zero when
    // there is no fixed block.
    const auto valueLength = bytes.read<WORD>(*block + sizeof(WORD));
    if (!valueLength || *valueLength < sizeof(VS_FIXEDFILEINFO) || data->Size < kFixedInfoOffset + sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto fixed = bytes.read<VS_FIXEDFILEINFO>(*block + kFixedInfoOffset);
    if (!fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        return std::nullopt;
    }
    return fixed;
}
