#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zantu::resources {

/// One embedded file: its name and its brotli-compressed bytes, linked into the program.
struct ResourceEntry {
    const char* name;
    const unsigned char* data;
    std::size_t compressedSize;
    /// Size of the file before compression, so reading needs exactly one allocation.
    std::size_t size;
};

/// A table of embedded files sorted by name, made by zantu_resource_pack() in cmake/ZantuResources.cmake.
struct ResourcePack {
    const ResourceEntry* entries;
    std::size_t count;

    /// Every entry, in name order.
    std::span<const ResourceEntry> all() const { return {entries, count}; }

    /// The entry with exactly this name, or nullptr.
    const ResourceEntry* find(std::string_view name) const;
};

/// Decompresses one entry. Throws std::runtime_error when the data is damaged.
std::string decompress(const ResourceEntry& entry);

/// Decompresses the named entry of a pack. Throws std::runtime_error naming the resource when it is not in the
/// pack (a build problem, not something a user can cause) or cannot be decompressed.
std::string readResource(const ResourcePack& pack, std::string_view name);

} // namespace zantu::resources
