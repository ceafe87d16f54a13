#include "shared/utils/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zantu {
namespace {

namespace fs = std::filesystem;

std::runtime_error fileError(const char* action, const fs::path& path, int error) {
    return std::runtime_error(std::string("Could not ") + action + " " + path.string() + ": " + std::strerror(error));
}

std::runtime_error notRegularError(const char* action, const fs::path& path) {
    return std::runtime_error(std::string("Could not ") + action + " " + path.string() + ": it is not a regular file");
}

fs::path temporarySibling(const fs::path& path) {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%06x", digits(device));
    auto name = path.filename();
    name += suffix;
    return path.parent_path() / name;
}

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

/// The file a write replaces: the path itself, or the regular file a link leads to. Refuses a path that exists as
/// anything but a regular file (a device, a pipe, a folder): renaming over it would put a plain file in its place.
/// `existing` is set to the replaced file's status when there is one.
fs::path replacementTarget(const fs::path& path, struct stat& existing, bool& exists) {
    exists = false;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT) {
            return path;
        }
        throw fileError("write", path, errno);
    }
    fs::path target = path;
    if (S_ISLNK(entry.st_mode)) {
        if (::stat(path.c_str(), &entry) != 0) {
            if (errno == ENOENT) {
                throw notRegularError("write", path); // a dangling link: writing would replace the link itself
            }
            throw fileError("write", path, errno);
        }
        std::error_code error;
        target = fs::canonical(path, error);
        if (error) {
            throw fileError("write", path, error.value());
        }
    }
    if (!S_ISREG(entry.st_mode)) {
        throw notRegularError("write", path);
    }
    existing = entry;
    exists = true;
    return target;
}

} // namespace

std::string fileTooLargeMessage(const fs::path& path, std::uintmax_t maxBytes) {
    return path.filename().string() + " exceeds the " + std::to_string(maxBytes / 1'048'576) + " MB asset limit";
}

void writeFileAtomically(const fs::path& path, std::string_view bytes) {
    writeFileAtomically(path, bytes, {});
}

void writeFileAtomically(const fs::path& path, std::string_view bytes, const std::function<void()>& beforeReplace) {
    struct stat existing {};
    bool exists = false;
    const fs::path target = replacementTarget(path, existing, exists);
    const auto temporary = temporarySibling(target);
    Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        throw fileError("write", path, errno);
    }
    const auto fail = [&](int error) {
        ::close(file.fd);
        file.fd = -1;
        ::unlink(temporary.c_str());
        return fileError("write", path, error);
    };
    if (exists) {
        // The replacement takes the place of the old file, so it keeps who may read it: a private project stays
        // private. The owner can only be kept by a privileged process or when it is already ours.
        if (::fchmod(file.fd, existing.st_mode & 07777) != 0) {
            throw fail(errno);
        }
        [[maybe_unused]] const int ignored = ::fchown(file.fd, existing.st_uid, existing.st_gid);
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file.fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(file.fd) != 0) {
        throw fail(errno);
    }
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw fileError("write", path, error);
    }
    if (beforeReplace) {
        try {
            beforeReplace();
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw fileError("replace", path, error);
    }
}

std::string readFile(const fs::path& path, std::uintmax_t maxBytes) {
    // Checked before opening: opening a pipe for reading waits for a writer, and a device reads without end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw fileError("read", path, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw std::runtime_error("Could not read " + path.string() + ": it is a folder, not a file");
    }
    if (!S_ISREG(status.st_mode)) {
        throw notRegularError("read", path);
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        throw std::runtime_error(fileTooLargeMessage(path, maxBytes));
    }
    // Opened without blocking and checked again: the path may have been replaced by a pipe meanwhile.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        throw fileError("read", path, errno);
    }
    if (::fstat(file.fd, &status) != 0) {
        throw fileError("read", path, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw notRegularError("read", path);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(status.st_size, maxBytes)));
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fileError("read", path, errno);
        }
        if (count == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            throw std::runtime_error(fileTooLargeMessage(path, maxBytes)); // it grew while being read
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

} // namespace zantu
