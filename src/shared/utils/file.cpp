#include "shared/utils/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace zantu {
namespace {

std::runtime_error fileError(const char* action, const std::filesystem::path& path, int error) {
    return std::runtime_error(std::string("Could not ") + action + " " + path.string() + ": " + std::strerror(error));
}

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%06x", digits(device));
    auto name = path.filename();
    name += suffix;
    return path.parent_path() / name;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto temporary = temporarySibling(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw fileError("write", path, errno);
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw fileError("write", path, error);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw fileError("write", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw fileError("replace", path, error);
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw fileError("read", path, errno ? errno : ENOENT);
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw fileError("read", path, errno);
    }
    return bytes;
}

} // namespace zantu
