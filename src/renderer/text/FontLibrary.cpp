/*
 * Keeps font files in memory by family and weight, and picks a face for a CSS-style family list.
 * Fonts arrive as bytes, are opened once in FreeType as a check, and are then stored under a fresh
 * source id. Adding or removing a font raises a shared generation counter, which the text engine
 * compares with its own copy to know when its sized faces are stale. The default fonts are found
 * by searching the system folders and go through the same registration.
 */
#include "renderer/text/FontLibrary_private.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zantu::gfx {

namespace {

// Narrows the view without copying, so the result points into the caller's characters; text of
// nothing but blanks gives an empty view.
std::string_view trim(std::string_view text) {
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// The folders fonts are installed in, from the XDG data folders (defaulting as the XDG rules say).
std::vector<std::filesystem::path> systemFontFolders() {
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = (dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> folders;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        // A doubled or leading colon gives an empty entry, which would otherwise become the
        // relative path "fonts" in the current directory.
        if (!entry.empty()) {
            folders.push_back(std::filesystem::path(std::string(entry)) / "fonts");
        }
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return folders;
}

/// Finds a font file by name: first where Debian's fonts-dejavu-core puts it, then anywhere below the folder.
std::optional<std::filesystem::path> findFontFile(const std::vector<std::filesystem::path>& folders,
                                                  const std::string& fileName) {
    // Passing an error code makes the file system calls report an unreadable folder here instead
    // of throwing.
    std::error_code error;
    // The usual place is tried in every folder before the first recursive walk, which may visit
    // thousands of files.
    for (const auto& folder : folders) {
        const auto usual = folder / "truetype" / "dejavu" / fileName;
        if (std::filesystem::is_regular_file(usual, error)) {
            return usual;
        }
    }
    for (const auto& folder : folders) {
        if (!std::filesystem::is_directory(folder, error)) {
            continue;
        }
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, error);
        // A step that fails ends the walk of this folder, and the search goes on with the next
        // one.
        for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == fileName && it->is_regular_file(error)) {
                return it->path();
            }
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Unable to read the font file " + path.string() + ".");
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The list is cut at commas, then each piece is trimmed, unquoted and trimmed again. For example,
// the list 'Open Sans', , Arial gives "Open Sans" and "Arial", since blank pieces are dropped.
std::vector<std::string> splitFamilyList(std::string_view familyList) {
    std::vector<std::string> names;
    while (true) {
        const auto comma = familyList.find(',');
        std::string_view name = trim(familyList.substr(0, comma));
        // A lone quote character is its own front and back; the size test keeps it from counting
        // as a pair, where size() - 2 would wrap around.
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
            name = trim(name.substr(1, name.size() - 2));
        }
        if (!name.empty()) {
            names.emplace_back(name);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        familyList.remove_prefix(comma + 1);
    }
    return names;
}

// The family is settled before the weight: the first registered name wins even if it lacks the
// wanted weight, and the weight fallback stays within that family.
std::optional<ResolvedFont> FontLibrary::Impl::resolve(std::string_view familyList, FontWeight weight) const {
    const FontFamily* family = nullptr;
    for (const std::string& name : splitFamilyList(familyList)) {
        const auto it = families.find(name);
        if (it != families.end()) {
            family = &it->second;
            break;
        }
    }
    if (family == nullptr) {
        const auto it = families.find(kDefaultFamily);
        if (it == families.end()) {
            return std::nullopt;
        }
        family = &it->second;
    }
    if (weight == FontWeight::Bold && family->bold) {
        return ResolvedFont{*family->bold, false};
    }
    // Bold asked of a family with just a regular face uses that face and flags it for emboldening.
    if (family->regular) {
        return ResolvedFont{*family->regular, weight == FontWeight::Bold};
    }
    // registerFont creates a family entry only when it has a face to put in it, so without a
    // regular face the bold one must be set. Normal text then uses the bold face.
    return ResolvedFont{*family->bold, false};
}

FontLibrary::FontLibrary() : m_impl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        throw std::runtime_error("Unable to start the font engine (FreeType).");
    }
}

FontLibrary::~FontLibrary() {
    // FreeType frees the faces that belong to a library along with it, so users of the library
    // must let go of their faces before this runs.
    FT_Done_FreeType(m_impl->library);
}

// The checks that can reject the input come before the map is touched, so a rejected font leaves
// an earlier face of the same family and weight in place.
void FontLibrary::registerFont(const std::string& family, std::vector<std::uint8_t> bytes, FontWeight weight) {
    if (family.empty()) {
        throw std::runtime_error("Unable to load a font without a family name.");
    }
    // Opening the face once checks that the bytes are a font we can scale before anything is replaced.
    FT_Face face = nullptr;
    const FT_Error error =
        FT_New_Memory_Face(m_impl->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    if (error != 0) {
        throw std::runtime_error("Unable to load font " + family + ": the data is not a TrueType or OpenType font.");
    }
    // The flag is read before FT_Done_Face because it lives in the face being freed.
    const bool scalable = FT_IS_SCALABLE(face);
    FT_Done_Face(face);
    if (!scalable) {
        throw std::runtime_error("Unable to load font " + family + ": only scalable fonts are supported.");
    }
    // A replacement also gets a new id, so caches keyed by id can't mistake it for the old font.
    // The bytes are shared and constant, which lets faces already opened from an earlier source
    // keep reading their own copy.
    FontSource source{m_impl->nextSourceId++, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
    FontFamily& entry = m_impl->families[family];
    (weight == FontWeight::Bold ? entry.bold : entry.regular) = std::move(source);
    ++m_impl->generation;
}

bool FontLibrary::unregisterFont(std::string_view family) {
    const auto it = m_impl->families.find(family);
    if (it == m_impl->families.end()) {
        return false;
    }
    // This drops the library's share of the bytes; an open sized face still holds its own until
    // the text engine sees the new generation.
    m_impl->families.erase(it);
    ++m_impl->generation;
    return true;
}

bool FontLibrary::hasFamily(std::string_view family) const {
    return m_impl->families.find(family) != m_impl->families.end();
}

bool FontLibrary::loadDefaultFonts() {
    const auto folders = systemFontFolders();
    const auto regular = findFontFile(folders, "DejaVuSans.ttf");
    if (!regular) {
        m_impl->defaultError = "The default font DejaVu Sans (DejaVuSans.ttf) was not found in the system font "
                               "folders; install the fonts-dejavu-core package.";
        return false;
    }
    try {
        registerFont(std::string(kDefaultFamily), readBytes(*regular), FontWeight::Normal);
        // A missing bold file is no failure, because resolve falls back to emboldening the regular
        // face.
        if (const auto bold = findFontFile(folders, "DejaVuSans-Bold.ttf")) {
            registerFont(std::string(kDefaultFamily), readBytes(*bold), FontWeight::Bold);
        }
    } catch (const std::exception& error) {
        m_impl->defaultError = error.what();
        return false;
    }
    m_impl->defaultError.clear();
    return true;
}

const std::string& FontLibrary::defaultFontError() const {
    return m_impl->defaultError;
}

std::string FontLibrary::resolveFamily(std::string_view familyList) const {
    // The names are tried in the same order as in FontLibrary::Impl::resolve, so the name returned
    // is the family that text with this list is drawn in.
    for (const std::string& name : splitFamilyList(familyList)) {
        if (hasFamily(name)) {
            return name;
        }
    }
    return hasFamily(kDefaultFamily) ? std::string(kDefaultFamily) : std::string();
}

} // namespace zantu::gfx
