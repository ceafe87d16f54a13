/*
 * Exercises the SQLite-backed key-value store against real files in a temporary folder. Every test
 * opens its storage on the same fixture path, so closing and reopening, or opening twice, shows
 * what really reached the disk. Warnings are collected in the fixture, which lets a test tell a
 * quiet open from one that had to recover. The last test stacks the workspace classes on top and
 * sends a whole project through them.
 */
#include "lib/storage/KeyValueStorage.h"
#include "lib/storage/WorkspaceStore.h"

#include "engine/project/createProject.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zantu::host {
namespace {

namespace fs = std::filesystem;

class KeyValueStorageTest : public ::testing::Test {
protected:
    // Each call opens a separate connection to the same file. The callback writes into the
    // fixture's `warnings`, so a storage must not outlive the fixture.
    std::unique_ptr<KeyValueStorage> openStorage() {
        return std::make_unique<KeyValueStorage>(file,
                                                 [this](const std::string& message) { warnings.push_back(message); });
    }

    // Must stay declared before `file`, whose initializer uses it; members are initialized in
    // declaration order.
    test::TempFolder folder;
    // The `nested` folder does not exist at first, so these tests also need opening to create the
    // parent folder.
    fs::path file = folder / "nested/local-storage.sqlite3";
    std::vector<std::string> warnings;
};

TEST_F(KeyValueStorageTest, StoresTextsAcrossReopening) {
    {
        // The inner scope closes this connection before the file is opened again, so the later
        // reads cannot come from its memory.
        auto storage = openStorage();
        EXPECT_EQ(storage->get("zantu.phase-one.project"), std::nullopt);
        // The explicit length of 15 keeps the zero byte in the text. The é takes two bytes in
        // UTF-8, so a plain literal would end after 11 bytes, just before the zero.
        storage->set("zantu.phase-one.project", std::string("{\"big\": \"é\0x\"}", 15));
        storage->set("zantu:audio-mixer", "one");
        storage->set("zantu:audio-mixer", "two");
        storage->set("gone", "soon");
        storage->remove("gone");
        storage->remove("never-there");
    }
    auto storage = openStorage();
    EXPECT_EQ(storage->get("zantu.phase-one.project"), std::string("{\"big\": \"é\0x\"}", 15));
    EXPECT_EQ(storage->get("zantu:audio-mixer"), "two");
    EXPECT_EQ(storage->get("gone"), std::nullopt);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(KeyValueStorageTest, UpdateIsAllOrNothing) {
    auto storage = openStorage();
    storage->set("counter", "1");
    storage->update("counter", [](std::optional<std::string> value) { return value.value_or("?") + "+1"; });
    EXPECT_EQ(storage->get("counter"), "1+1");
    // The callback's exception must reach the caller and leave "1+1" in place. The write that
    // follows shows that the failed update does not block the connection for later work.
    EXPECT_THROW(
        storage->update("counter", [](std::optional<std::string>) -> std::string { throw std::runtime_error("no"); }),
        std::runtime_error);
    EXPECT_EQ(storage->get("counter"), "1+1");
    storage->set("after", "still works");
    EXPECT_EQ(storage->get("after"), "still works");
}

TEST_F(KeyValueStorageTest, TwoConnectionsSeeEachOthersWrites) {
    auto first = openStorage();
    // Opened before the write, so the second connection must read the file's current state and not
    // a copy taken when it opened.
    auto second = openStorage();
    first->set("zantu.desktop.project-paths.v1", "{}");
    EXPECT_EQ(second->get("zantu.desktop.project-paths.v1"), "{}");
}

TEST_F(KeyValueStorageTest, DamagedFileIsMovedAsideAndStorageStartsEmpty) {
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"not a database", [this] { test::writeBytes(file, std::string(8192, 'Z')); }},
        {"truncated database",
         [this] {
             {
                 // The scope closes the database so that its content is in the file before the
                 // bytes are read back. Thirty values of 2000 bytes come to about 60,000 bytes,
                 // far past the first 4096 that are left intact.
                 auto storage = openStorage();
                 for (int i = 0; i < 30; ++i) {
                     storage->set("key" + std::to_string(i), std::string(2000, 'v'));
                 }
             }
             std::string bytes = test::readBytes(file);
             // Keep the header, scribble over the pages that hold the table.
             for (std::size_t i = 4096; i < bytes.size(); i += 7) {
                 bytes[i] = static_cast<char>(0xA5);
             }
             test::writeBytes(file, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, including its moved-aside file; otherwise the count
        // at the end would reach 2.
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        warnings.clear();
        c.damage();
        auto storage = openStorage();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("moved aside"), std::string::npos) << warnings[0];
        // The second case did store `key1`, so its absence shows that the damaged data was not
        // carried over.
        EXPECT_EQ(storage->get("key1"), std::nullopt);
        storage->set("fresh", "yes");
        EXPECT_EQ(openStorage()->get("fresh"), "yes");
        std::size_t aside = 0;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            aside += entry.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(aside, 1u);
    }
}

TEST_F(KeyValueStorageTest, UnusableFolderIsAnErrorNotACrash) {
    // A regular file stands where the parent folder would have to be, so that folder cannot be
    // created and the constructor has to throw.
    test::writeBytes(folder / "blocker", "a file where a folder should be");
    EXPECT_THROW(KeyValueStorage(folder / "blocker/local-storage.sqlite3"), std::runtime_error);
}

TEST_F(KeyValueStorageTest, KeepsTheLocalWorkspaceAcrossReopening) {
    const ProjectPtr project = createTopDownProject();
    {
        auto storage = openStorage();
        WorkspaceStore store(*storage);
        ProjectStorage(store).save(*project);
    }
    auto storage = openStorage();
    WorkspaceStore store(*storage);
    ProjectStorage workspace(store);
    const ProjectPtr loaded = workspace.load();
    ASSERT_NE(loaded, nullptr) << workspace.lastLoadError().value_or("");
    EXPECT_EQ(loaded->name, "Neon Arena");
    EXPECT_TRUE(loaded->settings.collisionMatrix) << "loading completes the stored template";
}

} // namespace
} // namespace zantu::host
