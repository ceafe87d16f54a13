/*
 * Checks that files are replaced without losing their permissions or breaking links, and that
 * reading and writing refuse anything but regular files. The fixture gives a test its own
 * temporary folder, so entries can be counted and errors compared by their full message. A last
 * test covers NUL bytes in JSON text, which must be refused with the position where they stand.
 */
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zantu {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed afterwards.
class Files : public ::testing::Test {
protected:
    Files() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "zantu-file-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~Files() override { fs::remove_all(folder); }

    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller uses the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static unsigned modeOf(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky
        // bits.
        return status.st_mode & 07777;
    }

    /// The message a call throws, or "ok".
    template <class F> static std::string messageOf(F&& call) {
        try {
            call();
            return "ok";
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    fs::path folder;
};

TEST_F(Files, ReplacingAFileKeepsItsPermissionsAndANewFileGetsTheUsualOnes) {
    const fs::path project = write("private.zantu", "old");
    ASSERT_EQ(::chmod(project.c_str(), 0600), 0);
    writeFileAtomically(project, "new");
    EXPECT_EQ(readFile(project), "new");
    EXPECT_EQ(modeOf(project), 0600u) << "a private project stays private";

    // umask can be read only by setting it, so the next call puts the old mask back at once. With
    // a mask of 022 the new file is expected to have mode 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const fs::path fresh = folder / "fresh.zantu";
    writeFileAtomically(fresh, "x");
    EXPECT_EQ(modeOf(fresh), 0666u & ~static_cast<unsigned>(mask));
}

TEST_F(Files, OnlyRegularFilesAreReplacedAndALinkKeepsPointingAtItsFile) {
    const fs::path target = write("real.zantu", "old");
    const fs::path link = folder / "link.zantu";
    fs::create_symlink(target, link);
    writeFileAtomically(link, "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link stays a link";
    EXPECT_EQ(readFile(target), "new");

    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path sub = folder / "sub";
    fs::create_directory(sub);
    const fs::path dangling = folder / "dangling";
    fs::create_symlink(folder / "nowhere", dangling);
    for (const fs::path& path : {pipe, sub, dangling}) {
        EXPECT_EQ(messageOf([&] { writeFileAtomically(path, "x"); }),
                  "Could not write " + path.string() + ": it is not a regular file");
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(sub));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling)));
    // The five entries are real.zantu, link.zantu, pipe, sub and dangling. A leftover from a
    // refused write would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5) << "no temporary file left";
}

TEST_F(Files, ReadsOnlyRegularFilesUpToTheLimitWithoutWaiting) {
    const fs::path pipe = folder / "pipe";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang. The type has to
    // be settled without waiting.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path large = folder / "huge.png";
    {
        std::ofstream(large).put('x');
        // One byte past the limit is the smallest size that must be refused.
        fs::resize_file(large, kMaxReadBytes + 1); // sparse: nothing is written
    }
    const fs::path exact = folder / "exact.bin";
    {
        std::ofstream(exact).put('x');
        fs::resize_file(exact, 1024);
    }
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {
        {pipe, "Could not read " + pipe.string() + ": it is not a regular file"},
        {"/dev/zero", "Could not read /dev/zero: it is not a regular file"},
        {folder, "Could not read " + folder.string() + ": it is a folder, not a file"},
        {large, "huge.png exceeds the 64 MB asset limit"},
        {folder / "missing", "Could not read " + (folder / "missing").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { readFile(c.path); }), c.message);
    }
    EXPECT_EQ(readFile(exact).size(), 1024u);
}

TEST(JsonText, ANulByteIsRefusedWhereverItIs) {
    // The explicit lengths keep the bytes after the NUL, where a string built from the bare
    // literal would end. Lines and columns count from 1: the first object takes 8 characters, so
    // its NUL is at column 9.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string("{\"a\": 1}\0{\"b\": 2}", 17), "Invalid JSON at line 1, column 9: the text holds a NUL byte"},
        {std::string("{\n  \"a\": 1\n}\n\0garbage", 21), "Invalid JSON at line 4, column 1: the text holds a NUL byte"},
        {std::string("[\"a\0b\"]", 7), "Invalid JSON at line 1, column 4: the text holds a NUL byte"},
    };
    for (const auto& c : cases) {
        try {
            parseJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // The escape is six ordinary characters in the text. The NUL appears only in the decoded
    // value, which the check on the raw text does not concern.
    EXPECT_EQ(parseJson("{\"a\": \"\\u0000\"}")["a"].get<std::string>(), std::string(1, '\0')) << "escaped is fine";
}

} // namespace
} // namespace zantu
