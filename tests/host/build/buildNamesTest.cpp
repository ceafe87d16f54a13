/*
 * Pins down how a build derives its names and how the Linux bundle picks its libraries. The name
 * tests cover the slug, the executable name and the game name, along with the fallbacks used when
 * nothing usable is left. The bundle tests feed fixed text to the ldd parser and sort library
 * names into those the system supplies and those it does not, so no real program is inspected.
 */
#include "lib/build/buildNames.h"
#include "lib/build/linuxBundle.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

TEST(BuildNames, SlugKeepsAsciiLettersAndDigitsWithSingleDashes) {
    // A run of other characters gives one dash and none stays at either end. Bytes outside ASCII
    // count as such characters: in "Ünïcode Über" the first letter vanishes, "ï" becomes a dash,
    // and the space with "Ü" becomes a single dash.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Space Shooter 2!", "space-shooter-2"},
        {"Untitled: Part 2?", "untitled-part-2"},
        {"  --Hello__World--  ", "hello-world"},
        {"Ünïcode Über", "n-code-ber"},
        {"\u212Aelvin", "kelvin"}, // the Kelvin sign lower-cases to an ASCII k
        {"!!!", "zantu-game"},
        {"", "zantu-game"},
    };
    for (const auto& [name, slug] : cases) {
        EXPECT_EQ(buildSlug(name), slug) << name;
    }
}

TEST(BuildNames, ExecutableNameReplacesUnsafeCharactersAndTrimsSpacesAndDots) {
    // Here each unsafe character gets its own dash, and a dash at the end stays. Leading dashes go
    // together with spaces: "|| --help" turns into "-- --help" and then "help".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Untitled: Part 2?", "Untitled- Part 2-"},
        {"a*b/c\\d|e\"f<g>h", "a-b-c-d-e-f-g-h"},
        {"tab\there\x7f", "tab-here-"},
        {" .. My Game .. ", "My Game"},
        {" . ", "Zantu Game"},
        // Never a name a command line takes for an option.
        {"-rf", "rf"},
        {"|| --help", "help"},
        {"---", "Zantu Game"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(executableBaseName(name), expected) << name;
    }
    // Long names are cut at 100 characters, not bytes.
    const std::string x99(99, 'x');
    EXPECT_EQ(executableBaseName(std::string(150, 'x')), std::string(100, 'x'));
    // The input has 101 characters in 103 bytes; the result keeps 100 characters, which take 101
    // bytes, so no two-byte letter is split.
    EXPECT_EQ(executableBaseName(x99 + "\u00e9\u00e9"), x99 + "\u00e9");
    // ... and then to what a file name can hold.
    std::string wide;
    // These 100 characters pass the first limit but take four bytes each, 400 in all, so only the
    // byte limit can shorten them.
    for (int i = 0; i < 100; ++i) {
        wide += "\U0001F600";
    }
    EXPECT_LE(executableBaseName(wide).size(), 250u);
}

TEST(BuildNames, GameNameFallsBackFromAppNameToProjectNameToDefault) {
    const Json project{{"name", "Platformer"}};
    // Trimming only decides whether a name is blank; the name itself is returned with its spaces.
    EXPECT_EQ(buildGameName({{"appName", " My Game "}}, project), " My Game ");
    EXPECT_EQ(buildGameName({{"appName", "   "}}, project), "Platformer");
    EXPECT_EQ(buildGameName({{"appName", 5}}, project), "Platformer");
    EXPECT_EQ(buildGameName(Json::object(), Json{{"name", 3}}), "Zantu Game");
}

TEST(LinuxBundle, ParsesLddOutput) {
    // The four lines cover the shapes ldd prints: a name with only an address, a name resolved to
    // a path, a missing library, and a bare path whose last part becomes the name.
    const auto libraries = parseLddOutput("\tlinux-vdso.so.1 (0x00007ffd)\n"
                                          "\tlibQt6Core.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 (0x7f)\n"
                                          "\tlibgone.so.2 => not found\n"
                                          "\t/lib64/ld-linux-x86-64.so.2 (0x7f)\n");
    ASSERT_EQ(libraries.size(), 4u);
    EXPECT_EQ(libraries[0].name, "linux-vdso.so.1");
    EXPECT_FALSE(libraries[0].path.has_value());
    EXPECT_EQ(libraries[1].name, "libQt6Core.so.6");
    EXPECT_EQ(libraries[1].path, std::filesystem::path("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6"));
    EXPECT_TRUE(libraries[2].notFound);
    EXPECT_EQ(libraries[3].name, "ld-linux-x86-64.so.2");
}

TEST(LinuxBundle, SystemLibrariesAreTheOnesADesktopSupplies) {
    for (const char* name : {"libc.so.6", "libstdc++.so.6", "libGL.so.1", "libEGL.so.1", "libX11.so.6", "libxcb.so.1",
                             "libxcb-glx.so.0", "libasound.so.2", "libfontconfig.so.1"}) {
        EXPECT_TRUE(isSystemLibrary(name)) << name;
    }
    // libxcb-icccm is listed here while libxcb and libxcb-glx are above, so matching on the prefix
    // "libxcb" would be wrong.
    for (const char* name : {"libQt6Core.so.6", "libjavascriptcoregtk-4.1.so.0", "libicuuc.so.72", "libbox2d.so.2",
                             "libopenal.so.1", "libSDL2-2.0.so.0", "libxcb-icccm.so.4", "libcrypto.so.3"}) {
        EXPECT_FALSE(isSystemLibrary(name)) << name;
    }
}

} // namespace
} // namespace zantu::host
