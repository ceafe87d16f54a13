#pragma once

#include "shared/types/assets.h"

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zantu {

/// A file handed over for import by the user interface's file picker, a drop, or the host: its name
/// (without folders), the MIME type the platform reports (may be empty) and its bytes.
struct AssetFile {
    std::string name;
    std::string mimeType;
    std::string bytes;
};

/// A file that cannot become an asset. The message is user-facing and names the file where it can.
class AssetImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads files into asset records. Files come from users, so everything about them is checked: the name,
/// the size, the kind, and for images the whole picture.
class AssetLoader {
public:
    /// Reads each file into a new asset record, in order. Throws AssetImportError with the first bad file's
    /// message; then no record is returned at all.
    static std::vector<AssetData> importFiles(std::span<const AssetFile> files);

    /// Reads one file: a fresh `asset` id, the file name, the kind (AssetType), the reported MIME type (or
    /// the fallback type), the bytes as a data URL, the byte count, the natural size and default import
    /// settings of an image, and the text of a script or JSON file. Throws AssetImportError with
    /// "{name} exceeds the 64 MB asset limit", "{name} is not a supported asset type", "Unable to decode
    /// image", or one of our sentences for a name that is not a plain file name or an empty binary file.
    static AssetData readFile(const AssetFile& file);
};

/// The text of a file's bytes read as UTF-8, the way a browser's file reader reads text: a leading byte
/// order mark is dropped and every malformed sequence becomes U+FFFD, so the result is always valid UTF-8.
std::string decodeUtf8Text(std::string_view bytes);

} // namespace zantu
