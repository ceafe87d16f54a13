#pragma once

#include "renderer/text/TextStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::gfx {

/// The font faces text can use, registered from file bytes under a family name (project font assets, the
/// default font). Families are matched exactly; a text whose families are all unknown uses the default.
class FontLibrary {
public:
    /// The family name the bundled default font is registered under.
    static constexpr std::string_view kDefaultFamily = "DejaVu Sans";

    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    /// Registers (or replaces) the face of a family and weight from the bytes of a TrueType or OpenType file.
    /// Throws std::runtime_error naming the family when the bytes are not a usable scalable font.
    void registerFont(const std::string& family, std::vector<std::uint8_t> bytes,
                      FontWeight weight = FontWeight::Normal);

    /// Removes every weight of a family; false when it was not registered.
    bool unregisterFont(std::string_view family);

    bool hasFamily(std::string_view family) const;

    /// Looks for DejaVu Sans (regular and bold) in the system font folders and registers it as the default
    /// family. Returns false, and keeps a sentence for `defaultFontError`, when it is not installed.
    bool loadDefaultFonts();

    /// Why the default font is missing, or empty when it loaded.
    const std::string& defaultFontError() const;

    /// The family a CSS-style list resolves to: the first registered family in it, else the default family,
    /// else an empty string when no font at all is registered.
    std::string resolveFamily(std::string_view familyList) const;

private:
    friend class TextEngine;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu::gfx
