/*
 * Finds files embedded in the program by name and unpacks them with brotli. readResource chains
 * the two steps and turns a missing name into an exception, while find alone just returns null.
 */
#include "runtime/resources/ResourcePack.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace zantu::resources {

const ResourceEntry* ResourcePack::find(std::string_view name) const {
    const auto table = all();
    // The binary search needs the table sorted in string_view order. It yields the first name not
    // less than the key, hence the equality check afterwards.
    const auto it =
        std::lower_bound(table.begin(), table.end(), name, [](const ResourceEntry& entry, std::string_view key) {
            return std::string_view(entry.name) < key;
        });
    if (it == table.end() || it->name != name) {
        return nullptr;
    }
    return &*it;
}

std::string decompress(const ResourceEntry& entry) {
    std::string output(entry.size, '\0');
    // Passed in as the buffer's capacity and set by the decoder to the bytes written, so a file
    // that unpacks short is caught below too.
    std::size_t decodedSize = output.size();
    // One-shot decoding needs a non-null output pointer even for an empty file.
    char empty = 0;
    auto* out = reinterpret_cast<std::uint8_t*>(output.empty() ? &empty : output.data());
    const BrotliDecoderResult result = BrotliDecoderDecompress(entry.compressedSize, entry.data, &decodedSize, out);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.size) {
        throw std::runtime_error("Embedded resource " + std::string(entry.name) + " is damaged and cannot be read");
    }
    return output;
}

std::string readResource(const ResourcePack& pack, std::string_view name) {
    const ResourceEntry* entry = pack.find(name);
    if (!entry) {
        throw std::runtime_error("Embedded resource " + std::string(name) + " is missing from this build");
    }
    return decompress(*entry);
}

} // namespace zantu::resources
