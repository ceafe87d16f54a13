/*
 * Checks the free functions beneath project saving and opening, without a host. They judge a
 * document's shape and its path, name an asset's file, turn an asset into bytes, resolve its path
 * inside the project folder and read its file time. Failures are exceptions whose text is
 * compared, often word for word, so changing a message means changing these tables. Much of the
 * input sits just beside an accepted form, to show where each rule ends.
 */
#include "lib/files/assetFiles.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// An empty result means that nothing was thrown, which lets one comparison cover success and
// failure. Exceptions not derived from std::exception pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(ProjectCheck, AcceptsOnlyIntegerSchemaOneWithSceneList) {
    struct Case {
        const char* document;
        bool valid;
    };
    // The values 1.0 and 1e0 equal one but are parsed as floating-point numbers, so the check has
    // to look at the number's type and not only its value.
    const Case cases[] = {
        {R"({"schemaVersion": 1, "scenes": []})", true},
        {R"({"schemaVersion": 1.0, "scenes": []})", false},
        {R"({"schemaVersion": 1e0, "scenes": []})", false},
        {R"({"schemaVersion": 2, "scenes": []})", false},
        {R"({"schemaVersion": "1", "scenes": []})", false},
        {R"({"schemaVersion": 1, "scenes": {}})", false},
        {R"({"schemaVersion": 1})", false},
        {R"([1])", false},
    };
    for (const Case& c : cases) {
        // Parsing happens inside the guarded call too, so a typo in a row shows up as a different
        // message instead of passing as invalid.
        const std::string error = errorOf([&] { checkProjectShape(parseJson(c.document)); });
        EXPECT_EQ(error, c.valid ? "" : "The selected file is not a valid Zantu project") << c.document;
    }
}

TEST(SupportedProjectPath, NeedsAbsolutePathAndKnownExtension) {
    struct Case {
        const char* path;
        bool supported;
    };
    // Extensions are compared with exact case and must end the path, so demo.zantu.bak fails. The
    // last row is absolute and ends in .zantu, but the byte \xff makes it invalid UTF-8.
    const Case cases[] = {
        {"/work/demo.zantu", true},          {"/work/demo.zantu.json", true}, {"/work/old.json", true},
        {"/work/demo.ZANTU", false},         {"/work/demo.Json", false},      {"demo.zantu", false},
        {"./work/demo.zantu", false},        {"/work/demo.zantu.bak", false}, {"/work/demo", false},
        {"/work/bad\xff-name.zantu", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSupportedProjectPath(c.path), c.supported) << c.path;
    }
}

TEST(AssetFileName, CleansIdAndNameSeparately) {
    struct Case {
        Json asset;
        const char* fileName;
    };
    // A run of characters outside the kept set becomes one dash, then dots and dashes are trimmed
    // from both ends. So "../../etc/passwd" turns into "..-..-etc-passwd" and then "etc-passwd",
    // and "ü.png" into "-.png" and then "png". A part that is empty or not a string falls back to
    // "asset" or "source.bin".
    const Case cases[] = {
        {{{"id", "sprite_1"}, {"name", "Hero Idle.png"}}, "sprite_1-Hero-Idle.png"},
        {{{"id", "a"}, {"name", "..Weird -- name!!.ogg.."}}, "a-Weird-name-.ogg"},
        {{{"id", 7}, {"name", "x.png"}}, "asset-x.png"},
        {{{"id", "a"}}, "a-source.bin"},
        {{{"id", "---"}, {"name", "..."}}, "asset-source.bin"},
        {{{"id", "é"}, {"name", "ü.png"}}, "asset-png"},
        {Json::array(), "asset-source.bin"},
        {{{"id", "b"}, {"name", "../../etc/passwd"}}, "b-etc-passwd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assetFileName(c.asset), c.fileName) << c.asset.dump();
    }
    // The limit of 120 applies to the cleaned name alone; the id and the dash come on top.
    const std::string longName(300, 'n');
    EXPECT_EQ(assetFileName({{"id", "i"}, {"name", longName}}), "i-" + std::string(120, 'n'));
}

TEST(ContentForWriting, DecodesDataUrlsAndPrefersSourceText) {
    struct Case {
        Json asset;
        std::optional<std::string> bytes;
        std::string error;
    };
    const std::string binary = test::allByteValues();
    // An src that does not begin with "data:" is no content and no error, so "data" and a plain
    // path give nullopt, while "data:" without a comma is an error. A "+" stays a plus, unlike in
    // form encoding. The text in sourceText wins for the script but is ignored for the image.
    const Case cases[] = {
        {{{"type", "image"}, {"src", test::base64Url("image/png", binary)}}, binary, ""},
        {{{"type", "script"}, {"src", "data:text/plain;base64,QUJD"}, {"sourceText", "new text"}}, "new text", ""},
        {{{"type", "image"}, {"src", "data:text/plain;base64,QUJD"}, {"sourceText", "ignored"}}, "ABC", ""},
        {{{"type", "json"}, {"src", "data:application/json,%7B%22a%22%3A1%7D+x"}}, R"({"a":1}+x)", ""},
        {{{"type", "json"}, {"src", "data:text/plain,caf%C3%A9 é"}}, "café é", ""},
        {{{"type", "image"}, {"src", ""}}, std::nullopt, ""},
        {{{"type", "image"}, {"src", "data"}}, std::nullopt, ""},
        {{{"type", "image"}, {"src", "data:"}}, std::nullopt, "Invalid asset data URL"},
        {{{"type", "image"}, {"src", "assets/x.png"}}, std::nullopt, ""},
        {{{"type", "image"}, {"src", "data:image/png;base64"}}, std::nullopt, "Invalid asset data URL"},
        {{{"type", "json"}, {"src", "data:text/plain,abc%4"}}, std::nullopt, "Invalid percent-encoded data URL"},
        {{{"type", "json"}, {"src", "data:text/plain,abc%zz"}}, std::nullopt, "invalid digit found in string"},
        {{{"type", "image"}, {"src", "data:image/png;base64,QUJ"}}, std::nullopt, "Invalid base64 data"},
        {{{"type", "image"}, {"src", "data:image/png;base64,QU!D"}}, std::nullopt, "Invalid base64 data"},
        {{{"type", "image"}, {"src", "data:image/png;base64,QQ=A"}}, std::nullopt, "Invalid base64 data"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> bytes;
        // The assignment is inside the guarded call, so bytes stays empty when decoding throws.
        const std::string error = errorOf([&] { bytes = contentForWriting(c.asset); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.asset.dump();
            EXPECT_EQ(bytes, c.bytes) << c.asset.dump();
        } else {
            EXPECT_TRUE(error.starts_with(c.error)) << c.asset.dump() << " gave " << error;
        }
    }
}

TEST(CheckUtf8, NamesTheByteIndexOfTheFirstBadSequence) {
    EXPECT_EQ(errorOf([] { checkUtf8("plain ascii"); }), "");
    EXPECT_EQ(errorOf([] { checkUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xae"); }), "");
    // The index is where the bad sequence starts, not where it breaks off: "a\xc3" ends too early
    // after index 1 and reports 1.
    const std::pair<std::string, std::size_t> bad[] = {
        {"ab\xff", 2},           // never valid
        {"a\xc3", 1},            // cut short
        {"xy\xc0\xaf", 2},       // overlong "/"
        {"\xed\xa0\x80", 0},     // surrogate
        {"ok\xf4\x90\x80\x80", 2}, // above U+10FFFF
    };
    for (const auto& [bytes, index] : bad) {
        EXPECT_EQ(errorOf([&] { checkUtf8(bytes); }), "invalid UTF-8 sequence at byte index " + std::to_string(index));
    }
}

class ResolveAssetPath : public ::testing::Test {
protected:
    TempFolder outside;
    TempFolder folder;
    // Only the parent folder matters for resolving, so these tests never create game.zantu itself.
    fs::path project() const { return folder / "game.zantu"; }
};

TEST_F(ResolveAssetPath, JoinsPlainNamesInsideTheProjectFolder) {
    // Backslashes count as separators on every platform, and an inner "." is dropped. The target
    // need not exist, since a first save resolves paths for files it has yet to write.
    const std::pair<const char*, const char*> cases[] = {
        {"assets/hero.png", "assets/hero.png"},
        {"art/./tiles.png", "art/tiles.png"},
        {"art//tiles.png", "art/tiles.png"},
        {"art\\sub\\tiles.png", "art/sub/tiles.png"},
        {"new/folder/file.bin", "new/folder/file.bin"},
    };
    for (const auto& [relative, expected] : cases) {
        EXPECT_EQ(resolveAssetPath(project(), relative), folder / expected) << relative;
    }
}

TEST_F(ResolveAssetPath, RefusesPathsThatAreNotPlainRelativeNames) {
    // A leading "." is refused although an inner one is dropped, and "art/.." is refused although
    // it stays inside the folder. Drive letters fail here too, and the message repeats the path
    // exactly as it was given.
    for (const char* relative : {"../shared/tiles.png", "./art/tiles.png", "/etc/passwd", "\\server\\x", "C:\\x.png",
                                 "c:x.png", "art/../../x.png", "art/..", "", "."}) {
        EXPECT_EQ(errorOf([&] { resolveAssetPath(project(), relative); }),
                  std::string("Invalid project-relative asset path: ") + relative);
    }
}

TEST_F(ResolveAssetPath, RefusesLinksThatLeadOutsideTheFolder) {
    test::writeBytes(outside / "secret.txt", "secret");
    fs::create_symlink(outside / "secret.txt", folder / "link.txt");
    fs::create_directory_symlink(outside.path(), folder / "linked");
    fs::create_symlink(outside / "not-yet.txt", folder / "dangling.txt");
    fs::create_symlink(outside / "no-folder", folder / "dangling-folder");
    // The names cover an outside target that exists, a new file in a linked folder and links whose
    // target is absent. The last two kinds cannot be judged by looking for an existing file.
    for (const char* relative : {"link.txt", "linked/secret.txt", "linked/new.txt", "dangling.txt",
                                 "dangling-folder/new.txt"}) {
        EXPECT_EQ(errorOf([&] { resolveAssetPath(project(), relative); }),
                  std::string("Invalid project-relative asset path: ") + relative);
    }
    test::writeBytes(folder / "real.txt", "inside");
    fs::create_symlink(folder / "real.txt", folder / "inner-link.txt");
    // The result is the link's own path and not its target, so code that writes to it has to
    // follow the link itself.
    EXPECT_EQ(resolveAssetPath(project(), "inner-link.txt"), folder / "inner-link.txt");
}

TEST_F(ResolveAssetPath, NeedsAnExistingProjectFolder) {
    // A bare file name has an empty parent path, which is not taken to mean the working directory.
    EXPECT_EQ(errorOf([&] { resolveAssetPath("game.zantu", "a.png"); }), "The project path has no parent directory");
    EXPECT_NE(errorOf([&] { resolveAssetPath(folder / "missing" / "game.zantu", "a.png"); }), "");
}

TEST(ModifiedMillis, ReadsTheFileTimeAndClampsBefore1970) {
    TempFolder folder;
    test::writeBytes(folder / "a.bin", "x");
    test::setModifiedMillis(folder / "a.bin", 1'700'000'123'456);
    EXPECT_EQ(modifiedMillis(folder / "a.bin"), 1'700'000'123'456);
    // Five seconds before 1970 would be -5000; the result is held at 0 so that a stored time is
    // never negative.
    test::setModifiedMillis(folder / "a.bin", -5'000);
    EXPECT_EQ(modifiedMillis(folder / "a.bin"), 0);
    EXPECT_NE(errorOf([&] { modifiedMillis(folder / "missing.bin"); }), "");
}

} // namespace
} // namespace zantu::host
