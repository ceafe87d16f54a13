/*
 * Derives the names a build uses from a game's title: the display name, a dash-separated slug and
 * a file name for the executable. The slug and the file name are worked out on whole code points,
 * so a multi-byte character is never cut in half, and both fall back to a default when nothing
 * usable is left.
 */
#include "lib/build/buildNames.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace zantu::host {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isAsciiAlphanumeric(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool isReplacedInExecutableName(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
        return true;
    }
    return std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

} // namespace

bool isBlankText(std::string_view text) {
    return fromUtf8(text).trimmed().isEmpty();
}

std::string buildGameName(const Json& options, const Json& project) {
    if (options.is_object()) {
        const auto appName = options.find("appName");
        if (appName != options.end() && appName->is_string() && !isBlankText(appName->get_ref<const std::string&>())) {
            return appName->get<std::string>();
        }
    }
    if (project.is_object()) {
        const auto name = project.find("name");
        // Unlike appName, a project name is taken even when blank; buildSlug and
        // executableBaseName put their defaults in place of an empty one.
        if (name != project.end() && name->is_string()) {
            return name->get<std::string>();
        }
    }
    return buildMessages::kDefaultGameName;
}

std::string buildSlug(std::string_view gameName) {
    // Full lower-casing first: some characters lower-case to ASCII letters (the Kelvin sign gives "k").
    const QList<uint> lowered = fromUtf8(gameName).toLower().toUcs4();
    std::string slug;
    bool pendingDash = false;
    for (const uint c : lowered) {
        if (isAsciiAlphanumeric(c)) {
            // A dash is written only once another letter or digit follows, so runs collapse and
            // neither end gets one: "Rock & Roll!" gives "rock-roll".
            if (pendingDash && !slug.empty()) {
                slug += '-';
            }
            pendingDash = false;
            slug += static_cast<char>(c);
        } else {
            pendingDash = true;
        }
    }
    return slug.empty() ? std::string(buildMessages::kDefaultSlug) : slug;
}

std::string executableBaseName(std::string_view gameName) {
    std::u32string name;
    for (const uint c : fromUtf8(gameName).toUcs4()) {
        // Replacing comes before trimming, so a leading "?" turns into "-" and is then dropped:
        // "?Who: Me. " gives "Who- Me".
        name += isReplacedInExecutableName(c) ? U'-' : static_cast<char32_t>(c);
    }
    const auto trimmed = [](char32_t c) { return c == U' ' || c == U'.'; };
    std::size_t begin = 0;
    std::size_t end = name.size();
    // Nor a leading "-": a program named like an option is misread by every command line that names it.
    while (begin < end && (trimmed(name[begin]) || name[begin] == U'-')) {
        ++begin;
    }
    while (end > begin && trimmed(name[end - 1])) {
        --end;
    }
    name = name.substr(begin, end - begin);
    if (name.empty()) {
        return buildMessages::kDefaultGameName;
    }
    name.resize(std::min<std::size_t>(name.size(), 100));
    std::string text = QString::fromUcs4(name.data(), static_cast<qsizetype>(name.size())).toStdString();
    // A file name holds at most 255 bytes; a hundred characters of some scripts take more.
    while (text.size() > 250 && !name.empty()) {
        // Whole code points go, one at a time: a hundred four-byte characters take 400 bytes and
        // are cut to 62, which take 248.
        name.pop_back();
        text = QString::fromUcs4(name.data(), static_cast<qsizetype>(name.size())).toStdString();
    }
    return text;
}

} // namespace zantu::host
