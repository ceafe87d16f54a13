/*
 * Decides where an asset may live beside a project file and converts its content between JSON
 * fields and bytes on disk. A relative path is first split into plain names, then joined to the
 * project's canonical folder, and is accepted only when its real location stays inside. On the way
 * out, an asset object yields the bytes to write and a cleaned file name; on the way in, file
 * bytes become a base64 data URL. The functions share no state, so the caller sets the order:
 * resolve the path first, since the two writers create missing folders and check no containment
 * themselves.
 */
#include "lib/files/assetFiles.h"

#include "lib/files/messages.h"
#include "shared/utils/file.h"
#include "shared/utils/text.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwSystemError(std::string_view action, const fs::path& path, const std::error_code& error) {
    throw std::runtime_error("Could not " + std::string(action) + " " + path.string() + ": " + error.message());
}

bool isOneOf(const Json& type, std::initializer_list<std::string_view> names) {
    // The type comes straight from the document and may be missing or of another kind; get_ref
    // would throw on anything but a string.
    if (!type.is_string()) {
        return false;
    }
    const auto& text = type.get_ref<const std::string&>();
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool isDrive(std::string_view part) {
    // Only the first two characters count, so "C:" and "C:art" are both taken as drives, while
    // "1:" is not.
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

/// The plain names of a project-relative path, or nothing when the path is not one.
std::optional<std::vector<std::string>> plainParts(std::string_view relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    bool first = true;
    // The bound is <= so that an empty path still yields one empty first part, which is refused as
    // a root. Both slashes separate: "art//hero\a.png" gives "art", "hero" and "a.png", the empty
    // part in the middle being skipped.
    while (start <= relative.size()) {
        const std::size_t end = relative.find_first_of("/\\", start);
        const std::string_view part =
            relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty()) {
            if (first) {
                return std::nullopt; // a root
            }
        } else if (part == ".") {
            if (first) {
                // Only the first part is this strict: "./a" is refused, while "a/./b" becomes "a"
                // and "b".
                return std::nullopt; // a leading "."
            }
        } else if (part == ".." || (first && isDrive(part))) {
            // Parent steps are refused at every position, even where they would cancel out, as in
            // "a/../b". A drive matters only at the start.
            return std::nullopt;
        } else {
            parts.emplace_back(part);
        }
        first = false;
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    return parts;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    auto pathPart = path.begin();
    // Compares whole path components rather than text, so "/work/game2" does not count as inside
    // "/work/game". A path equal to the folder counts as inside.
    for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++pathPart) {
        if (pathPart == path.end() || *pathPart != *folderPart) {
            return false;
        }
    }
    return true;
}

std::string cleanFileNamePart(std::string_view text, std::string_view fallback) {
    std::string cleaned;
    for (const char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        const char next = safe ? c : '-';
        // Bytes of one non-ASCII character all become "-" and collapse into one, like the character would.
        if (next == '-' && !cleaned.empty() && cleaned.back() == '-') {
            continue;
        }
        cleaned.push_back(next);
    }
    // Dots and dashes go from both ends, so a cleaned name can't be "..", can't be hidden by a
    // leading dot and can't look like a command option. "My Hero (1).png" becomes
    // "My-Hero-1-.png".
    const auto trimmed = [](char c) { return c == '.' || c == '-'; };
    const auto first = std::find_if_not(cleaned.begin(), cleaned.end(), trimmed);
    const auto last = std::find_if_not(cleaned.rbegin(), cleaned.rend(), trimmed).base();
    // When everything is trimmed, as with "...", first is the end and last is the beginning; the
    // comparison avoids building a string from that reversed range.
    std::string result = first < last ? std::string(first, last) : std::string();
    // Only ASCII is left here, so cutting by bytes can't split a character. Two parts and the
    // joining dash reach at most 241 bytes, under the 255-byte name limit common on Linux file
    // systems.
    if (result.size() > 120) {
        result.resize(120);
    }
    return result.empty() ? std::string(fallback) : result;
}

std::string percentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        // An escape needs three bytes, the percent sign and two digits. The subtraction can't wrap
        // because i is below the size.
        if (text.size() - i < 3) {
            throw std::runtime_error(messages::kInvalidPercentEncoding);
        }
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            throw std::runtime_error(messages::kInvalidDigit);
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The result is raw bytes, not necessarily
        // text, and "+" stays a plus sign.
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

bool isBase64Symbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

/// Where standard padded base64 first goes wrong, for the error text.
std::string describeBase64Fault(std::string_view text) {
    // The checks run from the most specific fault to the least: a foreign symbol before the first
    // "=", then the length, then the padding. "ab*=" reports offset 2, "QUI" its length 3, and
    // "QQ=A" bad padding at offset 2.
    const std::size_t padding = text.find('=');
    const std::size_t bodyEnd = padding == std::string_view::npos ? text.size() : padding;
    for (std::size_t i = 0; i < bodyEnd; ++i) {
        if (!isBase64Symbol(text[i])) {
            return "Invalid base64 data: unexpected character at offset " + std::to_string(i) + ".";
        }
    }
    if (text.size() % 4 != 0) {
        return "Invalid base64 data: its length " + std::to_string(text.size()) + " is not a multiple of 4.";
    }
    return "Invalid base64 data: bad padding at offset " + std::to_string(bodyEnd) + ".";
}

} // namespace

void checkProjectShape(const Json& project) {
    // The order matters: each contains() must come before the lookup of the same key, because
    // operator[] on a const object requires the key to be present.
    const bool valid = project.is_object() && project.contains("schemaVersion") &&
                       project["schemaVersion"].is_number_integer() && project["schemaVersion"] == 1 &&
                       project.contains("scenes") && project["scenes"].is_array();
    if (!valid) {
        throw std::runtime_error(messages::kInvalidProject);
    }
}

bool isSupportedProjectPath(const fs::path& path) {
    if (!path.is_absolute()) {
        return false;
    }
    // Judges the name alone; whether the file exists is not looked at here.
    const std::string name = path.filename().string();
    try {
        checkUtf8(name);
    } catch (const std::runtime_error&) {
        return false;
    }
    return name.ends_with(".zantu") || name.ends_with(".zantu.json") || name.ends_with(".json");
}

bool isExternalisableType(const Json& type) {
    return isOneOf(type, {"json", "font", "image", "audio", "script", "tilemap", "spritesheet"});
}

bool isTextType(const Json& type) {
    // These types must stay a subset of the externalisable ones. For them contentForWriting
    // prefers `sourceText` over `src`.
    return isOneOf(type, {"json", "tilemap", "script"});
}

std::optional<fs::path> resolveInsideFolder(const fs::path& canonicalFolder, std::string_view relativePath) {
    const auto parts = plainParts(relativePath);
    if (!parts) {
        return std::nullopt;
    }
    fs::path joined = canonicalFolder;
    for (const std::string& part : *parts) {
        joined /= part;
    }
    // Containment is decided on the real location: the nearest entry that exists (a link counts as existing,
    // so a dangling link cannot point a later write outside the folder).
    fs::path nearest = joined;
    std::error_code error;
    // Climbs from the full path to the first entry that exists. For "img/new/a.png" with only
    // "img" present, it stops at "img", so files not yet written can be resolved too. The root is
    // its own parent, which ends the climb.
    while (!fs::exists(fs::symlink_status(nearest, error))) {
        if (nearest == nearest.parent_path()) {
            return std::nullopt;
        }
        nearest = nearest.parent_path();
    }
    const fs::path real = fs::canonical(nearest, error);
    if (error) {
        // A link whose target can't be resolved counts as leading outside; any other failure is
        // reported as a system error.
        if (fs::is_symlink(fs::symlink_status(nearest))) {
            return std::nullopt;
        }
        throwSystemError("resolve", nearest, error);
    }
    if (!isInside(real, canonicalFolder)) {
        return std::nullopt;
    }
    // The joined path is returned, not the real one, because the real one may belong to a parent
    // and lack the names still to be created.
    return joined;
}

fs::path resolveAssetPath(const fs::path& projectFile, std::string_view relativePath) {
    // Tested before the folder is touched, so a malformed path gets the invalid-path message even
    // when the project's folder is missing. The folder itself must exist, as canonicalPath throws
    // otherwise.
    if (!plainParts(relativePath)) {
        throw std::runtime_error(messages::invalidAssetPath(relativePath));
    }
    const fs::path folder = projectFile.parent_path();
    if (folder.empty()) {
        throw std::runtime_error(messages::kNoParentDirectory);
    }
    const auto resolved = resolveInsideFolder(canonicalPath(folder), relativePath);
    if (!resolved) {
        throw std::runtime_error(messages::invalidAssetPath(relativePath));
    }
    return *resolved;
}

std::optional<std::string> contentForWriting(const Json& asset) {
    if (!asset.is_object()) {
        return std::nullopt;
    }
    // Text wins over `src`, and an empty string is still content: it returns empty bytes, not
    // nothing.
    if (isTextType(asset.value("type", Json())) && asset.contains("sourceText") && asset["sourceText"].is_string()) {
        return asset["sourceText"].get<std::string>();
    }
    const auto src = textField(asset, "src");
    if (!src || src->size() <= 4 || !src->starts_with("data:")) {
        return std::nullopt;
    }
    // Only the first comma separates header from payload; later ones belong to the content.
    // "data:text/plain;base64,QUI=" splits before "QUI=", which decodes to "AB".
    const std::size_t comma = src->find(',');
    if (comma == std::string::npos) {
        throw std::runtime_error(messages::kInvalidAssetDataUrl);
    }
    const std::string_view header = std::string_view(*src).substr(0, comma);
    const std::string_view payload = std::string_view(*src).substr(comma + 1);
    if (header.ends_with(";base64")) {
        return decodeBase64(payload);
    }
    return percentDecode(payload);
}

std::string assetFileName(const Json& asset) {
    // An absent field and one that cleans to nothing both end in the fallback, so an asset with
    // neither id nor name gets "asset-source.bin". Id "a1" with name "Hero Walk.png" gives
    // "a1-Hero-Walk.png".
    const std::string id = cleanFileNamePart(textField(asset, "id").value_or("asset"), "asset");
    const std::string name = cleanFileNamePart(textField(asset, "name").value_or("source.bin"), "source.bin");
    return id + "-" + name;
}

std::string dataUrl(const Json& mimeType, std::string_view bytes) {
    const QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64(QByteArray::Base64Encoding);
    std::string url = "data:";
    url += mimeType.is_string() ? mimeType.get<std::string>() : std::string("application/octet-stream");
    url += ";base64,";
    url.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return url;
}

std::string decodeBase64(std::string_view text) {
    // Qt's decoder tolerates missing padding, so the length is checked first to require it. Empty
    // text passes and decodes to no bytes.
    if (text.size() % 4 != 0) {
        throw std::runtime_error(describeBase64Fault(text));
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                       QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw std::runtime_error(describeBase64Fault(text));
    }
    return std::string(decoded.decoded.constData(), static_cast<std::size_t>(decoded.decoded.size()));
}

void checkUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        // A length of 0 marks a byte that can't start a sequence: a stray continuation byte, 0xC0
        // or 0xC1, or anything above 0xF4. The low and high bounds apply to the second byte only.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        }
        // Testing the length first keeps the loop from reading past the end when the last sequence
        // is cut short. E0 80 80 fails at its second byte, which must be at least A0; the index
        // reported is that of the lead byte.
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char byte = data[i + k];
            valid = k == 1 ? (byte >= low && byte <= high) : (byte >= 0x80 && byte <= 0xBF);
        }
        if (!valid) {
            throw std::runtime_error("invalid UTF-8 sequence at byte index " + std::to_string(i));
        }
        i += length;
    }
}

fs::path canonicalPath(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (error) {
        throwSystemError("open", path, error);
    }
    return canonical;
}

std::int64_t modifiedMillis(const fs::path& path) {
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error) {
        throwSystemError("read the properties of", path, error);
    }
    // The file clock's epoch depends on the library, so the time is converted to the system clock
    // before counting from 1970.
    const auto system = std::chrono::file_clock::to_sys(time);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return millis < 0 ? 0 : static_cast<std::int64_t>(millis);
}

std::string readAssetFile(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        throwSystemError("read", path, std::make_error_code(std::errc::is_a_directory));
    }
    return readFile(path);
}

bool fileExists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Checked before the error, because a missing file also sets the error code and must give
    // false rather than throw.
    if (status.type() == fs::file_type::not_found) {
        return false;
    }
    if (error) {
        throwSystemError("look up", path, error);
    }
    return true;
}

void writeFileInPlace(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        throwSystemError("create the folder", path.parent_path(), error);
    }
    // Only a regular file is written: opening a pipe would wait for a reader, and a device is no file of ours.
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw std::runtime_error("Could not write " + path.string() + ": it is not a regular file");
    }
    // O_TRUNC empties the old file at once, so a later failure leaves it partly written;
    // atomicWrite is the one that keeps the old content. O_NONBLOCK makes a pipe without a reader
    // fail to open instead of waiting, should one appear after the check above.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        throwSystemError("write", path, std::error_code(errno, std::generic_category()));
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at the
        // fifth with 6 left.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved first because close may overwrite errno.
            const int code = errno;
            ::close(fd);
            throwSystemError("write", path, std::error_code(code, std::generic_category()));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Some file systems report a failed write only on close, so its result decides success too.
    if (::close(fd) != 0) {
        throwSystemError("write", path, std::error_code(errno, std::generic_category()));
    }
}

void atomicWrite(const fs::path& path, std::string_view bytes, const std::function<void()>& beforeReplace) {
    if (path.has_parent_path()) {
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error) {
            throwSystemError("create the folder", path.parent_path(), error);
        }
    }
    // Folders created above remain even when beforeReplace throws.
    writeFileAtomically(path, bytes, beforeReplace);
}

std::int64_t nonNegativeInteger(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return 0;
    }
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return 0;
    }
    // Unsigned values are read as such, since one above INT64_MAX would turn negative in a signed
    // read. 9223372036854775808 therefore gives 0, as do -5 and 1.0.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value);
    }
    const auto value = found->get<std::int64_t>();
    return value < 0 ? 0 : value;
}

std::optional<std::string> textField(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    // An empty string is returned as a present value, distinct from a missing field.
    return found->get<std::string>();
}

} // namespace zantu::host
