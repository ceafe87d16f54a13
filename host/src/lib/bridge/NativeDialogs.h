#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zantu::host {

/// One file-type filter of a file dialog: a name and its extensions without dots.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

/// The native file dialogs the desktop bridge needs. Tests replace them with scripted answers.
class NativeDialogs {
public:
    virtual ~NativeDialogs() = default;

    /// Asks for one existing file; nothing when cancelled.
    virtual std::optional<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) = 0;

    /// Asks where to save a file, offering a default file name; nothing when cancelled.
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& defaultName,
                                                const std::vector<FileFilter>& filters) = 0;

    /// Asks for one folder (creating folders allowed); nothing when cancelled.
    virtual std::optional<std::string> pickFolder(const std::string& title) = 0;
};

/// The real dialogs, shown modally over a parent window.
class QtNativeDialogs final : public NativeDialogs {
public:
    /// `parent` may be null; the dialogs then float on their own.
    explicit QtNativeDialogs(QWidget* parent) : m_parent(parent) {}

    std::optional<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& defaultName,
                                        const std::vector<FileFilter>& filters) override;
    std::optional<std::string> pickFolder(const std::string& title) override;

private:
    QWidget* m_parent;
};

} // namespace zantu::host
