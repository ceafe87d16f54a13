/*
 * Checks a pack of files embedded at build time against the same files read from disk. The
 * expected bytes come from the test data and source directories through fileBytes, and the pack's
 * come through find for the entry and readResource for the content. Entries built by hand then go
 * straight to decompress, to show that bad data ends in an exception.
 */
#include "zantu_test_resources.h"

#include "runtime/resources/ResourcePack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zantu::resources {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ResourcePack, ListsEntriesSortedByName) {
    std::vector<std::string> names;
    for (const ResourceEntry& entry : testResources().all()) {
        names.emplace_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a-source-file.cpp", "empty.txt", "hello.txt", "nested/binary.bin"}));
}

TEST(ResourcePack, ReadsBackTheExactBytesOfEachFile) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"hello.txt", ZANTU_TEST_DATA_DIR "/hello.txt"},
        {"empty.txt", ZANTU_TEST_DATA_DIR "/empty.txt"},
        {"nested/binary.bin", ZANTU_TEST_DATA_DIR "/nested/binary.bin"},
        {"a-source-file.cpp", ZANTU_TEST_SOURCE_DIR "/ResourcePackTest.cpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = fileBytes(c.path);
        const ResourceEntry* entry = testResources().find(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, expected.size());
        EXPECT_EQ(readResource(testResources(), c.name), expected);
    }
}

TEST(ResourcePack, StoresFilesCompressed) {
    const ResourceEntry* entry = testResources().find("a-source-file.cpp");
    ASSERT_NE(entry, nullptr);
    // Source text compresses well, so less than half its size shows that the stored form is not a
    // plain copy.
    EXPECT_LT(entry->compressedSize, entry->size / 2);
}

TEST(ResourcePack, MissingNamesAreNotFound) {
    // Lookup needs the whole name exactly: a missing extension, a trailing space, other letter
    // case or a bare directory gives nullptr.
    for (const char* name : {"", "hello", "hello.txt ", "HELLO.TXT", "nested", "zzz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testResources().find(name), nullptr);
    }
    try {
        readResource(testResources(), "missing.txt");
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Embedded resource missing.txt is missing from this build");
    }
}

TEST(ResourcePack, DamagedDataIsReportedNotReturned) {
    const unsigned char garbage[] = {0xff, 0xff, 0x00, 0x12, 0x34};
    // The last two values are the compressed size and the size expected after decompression, here
    // 5 and 10.
    const ResourceEntry damaged{"broken.txt", garbage, sizeof(garbage), 10};
    EXPECT_THROW(decompress(damaged), std::runtime_error);

    // Valid data whose recorded size is wrong must not be trusted either.
    const ResourceEntry* hello = testResources().find("hello.txt");
    ASSERT_NE(hello, nullptr);
    // Only the expected size is off, by one byte, so the check must compare the decompressed
    // length with the record.
    const ResourceEntry wrongSize{"hello.txt", hello->data, hello->compressedSize, hello->size + 1};
    EXPECT_THROW(decompress(wrongSize), std::runtime_error);
}

} // namespace
} // namespace zantu::resources
