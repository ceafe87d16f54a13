/*
 * Gives the host tests shared helpers for temporary folders, raw file content, sample documents
 * and command calls. Commands answer through a callback, so `callAndWait` relies on `waitUntil`,
 * which keeps the Qt event loop turning until the answer is in. Failures inside the helpers are
 * reported through GoogleTest, so they show up in the test that called them.
 */
#include "testSupport.h"

#include "lib/files/assetFiles.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace zantu::host::test {

TempFolder::TempFolder() {
    EXPECT_TRUE(m_dir.isValid());
    // Resolves symbolic links, so that paths built from this folder compare equal to paths the
    // tested code has made canonical. The folder must already exist, because `canonical` throws
    // otherwise.
    m_path = std::filesystem::canonical(m_dir.path().toStdString());
}

// The condition is checked before the deadline, so one that already holds succeeds even with a
// zero timeout. The short sleep keeps the loop from spinning when no events are pending.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion only leaves this helper; the calling test carries on.
    ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void setModifiedMillis(const std::filesystem::path& path, std::int64_t millis) {
    const auto system = std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
    // The file clock may count from another epoch than the system clock, so the time point has to
    // be converted.
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(system));
}

Json makeProject(Json assets) {
    return Json{{"schemaVersion", 1},
                {"id", "project_1"},
                {"name", "Demo"},
                {"scenes", Json::array({Json{{"id", "scene_1"}, {"name", "Main"}}})},
                {"assets", std::move(assets)},
                {"settings", Json{{"width", 640}, {"height", 360}}}};
}

std::string base64Url(const std::string& mimeType, const std::string& bytes) {
    return dataUrl(Json(mimeType), bytes);
}

std::string allByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    // The length of 7 keeps the zero byte and the text after it, which makes 256 + 7 = 263 bytes
    // in all.
    return bytes + std::string("\r\n\0tail", 7);
}

CommandResult callAndWait(HostCommands& commands, const std::string& name, Json arguments) {
    std::optional<CommandResult> answer;
    // The callback may run during the call or later from the event loop; the optional covers both,
    // and its fallback turns a missing answer into a failure result.
    commands.call(name, std::move(arguments), nullptr, [&](const CommandResult& result) { answer = result; });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); })) << name << " never answered";
    return answer.value_or(CommandResult::failure("no answer"));
}

} // namespace zantu::host::test
