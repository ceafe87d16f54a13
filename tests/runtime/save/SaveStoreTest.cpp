/*
 * Checks how game saves are named, written to disk and read back. A store changes values in memory
 * and hands its backend a whole snapshot after each change; the file backend writes that snapshot
 * to one file per game under "saves", while the memory backend lets a test look at it directly.
 * File tests work in a throwaway folder and read results through new objects or from the raw file,
 * so they see what reached the disk.
 */
#include "runtime/save/SaveStore.h"

#include "shared/types/project.h"
#include "shared/utils/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zantu::runtime {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for folders within one process. A process id can come round again, so anything left under
    // the same name is cleared first.
    TempFolder()
        : m_path(fs::temp_directory_path() /
                 ("zantu-save-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++))) {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    static inline int s_next = 0;
    fs::path m_path;
};

// Separators, spaces and non-ASCII bytes each become "_", so the two UTF-8 bytes of "é" give two.
// A name that is empty or starts with a dot also gets a leading "_", which keeps
// "../../recent-projects" inside the folder as an ordinary file.
TEST(SaveFileName, EveryNamespaceGivesOnePlainFileName) {
    const std::pair<std::string, std::string> cases[] = {
        {"project_1a2b", "project_1a2b.json"},
        {"My Game", "My_Game.json"},
        {"../../recent-projects", "_.._.._recent-projects.json"},
        {"a/b\\c", "a_b_c.json"},
        {"", "_.json"},
        {".hidden", "_.hidden.json"},
        {"caf\xc3\xa9", "caf__.json"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(saveFileName(name), expected) << name;
    }
}

TEST(FileSaveBackend, EachGameKeepsItsOwnFile) {
    TempFolder folder;
    {
        FileSaveBackend first(folder.path(), "game_one");
        FileSaveBackend second(folder.path(), "game_two");
        first.persist(Json{{"level", 3}});
        second.persist(Json{{"level", 9}});
        first.persist(Json{{"level", 4}, {"coins", 12}}); // the newest snapshot wins
    }
    // The writing backends are gone by now, so a new one has to get the data from the file. The
    // "coins" key shows that the later snapshot replaced the earlier one.
    EXPECT_EQ(FileSaveBackend(folder.path(), "game_one").load(), (Json{{"level", 4}, {"coins", 12}}));
    EXPECT_EQ(FileSaveBackend(folder.path(), "game_two").load(), (Json{{"level", 9}}));
    EXPECT_TRUE(fs::exists(folder.path() / "saves" / "game_one.json"));
    EXPECT_FALSE(fs::exists(folder.path() / "save.json"));
    // Written whole through a temporary file that does not stay behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path() / "saves")) {
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// A missing file, broken JSON and valid JSON that is not an object all load as an empty object.
// Loading must leave the text untouched, so a damaged save can still be recovered by hand.
TEST(FileSaveBackend, UnreadableSavesStartEmptyAndAreNotDestroyed) {
    TempFolder folder;
    EXPECT_EQ(FileSaveBackend(folder.path(), "fresh").load(), Json::object());
    fs::create_directories(folder.path() / "saves");
    for (const char* text : {"{ not json", "[1, 2]", "\"text\""}) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the backend loads it.
        std::ofstream(folder.path() / "saves" / "broken.json") << text;
        FileSaveBackend backend(folder.path(), "broken");
        EXPECT_EQ(backend.load(), Json::object()) << text;
        EXPECT_EQ(readFile(folder.path() / "saves" / "broken.json"), text);
    }
}

TEST(FileSaveBackend, AFolderThatCannotBeWrittenIsSilent) {
    TempFolder folder;
    // A plain file named "saves" keeps the folder from being created. Writing and flushing must
    // then return without throwing, so that a game goes on without its saves.
    std::ofstream(folder.path() / "saves") << "a file where the folder should be";
    FileSaveBackend backend(folder.path(), "game");
    backend.persist(Json{{"a", 1}});
    backend.flush();
    EXPECT_EQ(backend.load(), Json::object());
}

TEST(SaveStore, ChangesArePersistedWholeAndReadBack) {
    auto backend = std::make_shared<MemorySaveBackend>();
    SaveStore store(backend);
    store.load();
    EXPECT_EQ(store.get("missing"), Json(nullptr));
    EXPECT_EQ(store.get("missing", 7), Json(7));
    EXPECT_FALSE(store.has("missing"));

    store.set("coins", 5);
    store.set("name", "Ada");
    EXPECT_EQ(backend->data(), (Json{{"coins", 5}, {"name", "Ada"}}));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"coins", "name"}));
    store.remove("coins");
    EXPECT_EQ(backend->data(), (Json{{"name", "Ada"}}));
    store.clear();
    EXPECT_EQ(backend->data(), Json::object());
    // Two sets, one remove and one clear; loading and reading write nothing.
    EXPECT_EQ(backend->writes(), 4);

    // Written past the first store, so only a new store that loads can find it.
    backend->persist(Json{{"restored", true}});
    SaveStore next(backend);
    next.load();
    EXPECT_EQ(next.get("restored"), Json(true));
}

TEST(SaveStore, TheFileFactoryNamesTheSaveAfterTheProject) {
    TempFolder folder;
    ProjectData project;
    project.id = "project_abc";
    {
        SaveStore store(fileSaveBackendFactory(folder.path())(project));
        store.load();
        store.set("best", 42);
    }
    // Read after the store is gone, straight from the file named after the project id.
    EXPECT_EQ(parseJson(readFile(folder.path() / "saves" / "project_abc.json")), (Json{{"best", 42}}));
}

} // namespace
} // namespace zantu::runtime
