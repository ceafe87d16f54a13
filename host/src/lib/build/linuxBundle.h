#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::host {

// Making a copied Linux program run from its own folder on a machine without our dependencies: the shared
// libraries it loads that a plain Linux desktop does not supply are copied into `lib/` beside it and found
// through an $ORIGIN-relative run path; the Qt plugins it loads at run time go into `plugins/`.

/// One line of `ldd` output: the library's name and where it was found (nothing when the loader names no file,
/// as for the vDSO), or that it was not found.
struct LinkedLibrary {
    std::string name;
    std::optional<std::filesystem::path> path;
    bool notFound = false;
};

/// Parses the output of `ldd`.
std::vector<LinkedLibrary> parseLddOutput(std::string_view output);

/// Runs `ldd` on an ELF file (with the given LD_LIBRARY_PATH when set, else the caller's) and parses its output.
/// Throws with the tool's own error text when it fails.
std::vector<LinkedLibrary> listLinkedLibraries(const std::filesystem::path& file,
                                               const std::optional<std::string>& libraryPath = std::nullopt);

/// The libraries an ELF file names as needed (its DT_NEEDED entries), read with patchelf. Throws the failure's
/// text.
std::vector<std::string> listNeededLibraries(const std::filesystem::path& file);

/// Whether a library is one the system must supply and the game never ships: the C library and dynamic loader,
/// the C++ runtime, the graphics, sound and window-system libraries, and the desktop-session libraries whose
/// copies must match the running system (fontconfig, D-Bus, udev, systemd).
bool isSystemLibrary(std::string_view name);

/// What a bundle holds.
struct BundleReport {
    /// Library file names copied into lib/.
    std::vector<std::string> libraries;
    /// Plugin paths copied under plugins/, relative to it.
    std::vector<std::string> plugins;
};

/// Bundles the shared libraries of the executable `program` (already copied into `folder`) from `original` (the
/// program it was copied from): copies every library it needs that is not a system library, and what those need
/// in turn, into folder/lib as `ldd` locates them, and gives the program the run path $ORIGIN/lib and each
/// library $ORIGIN. A system library's own dependencies are left to the system. When Qt's GUI library is among them,
/// also copies the X11 platform plugin and its GL integrations from `qtPluginFolder` with their own libraries and
/// writes qt.conf so Qt looks for plugins beside the program. Throws the failure's text.
BundleReport bundleLinuxLibraries(const std::filesystem::path& original, const std::filesystem::path& program,
                                  const std::filesystem::path& folder,
                                  const std::optional<std::filesystem::path>& qtPluginFolder);

/// Checks that the tools a Linux build runs (ldd, patchelf, tar) are installed; throws a message naming the
/// missing one and its package.
void requireLinuxBuildTools();

/// Removes the debug sections from a copied program; a program that cannot be stripped stays as it was.
void stripDebugInfo(const std::filesystem::path& program);

/// Writes `folder` as a gzip-compressed tar archive at `archive`, its entries under `entryName` (the folder's own
/// name when empty). The archive appears complete or not at all. Throws the failure's text.
void writeTarGz(const std::filesystem::path& folder, const std::filesystem::path& archive,
                const std::string& entryName = {});

} // namespace zantu::host
