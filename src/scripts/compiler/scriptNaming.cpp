/*
 * Derives a script's file name and class name from typed text. Both paths share the same extension
 * removal, and the class name is built from a file name, so scriptFileName normally runs first.
 * Names are cleaned up and never rejected: an empty result gets a default, and a class name that
 * would clash or start wrongly gets a prefix.
 */
#include "scripts/compiler/scriptNaming.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zantu::scripts {
namespace {

// No entry is a suffix of another, so the order of the search does not matter.
constexpr std::array<std::string_view, 4> kExtensions = {".ts", ".tsx", ".mts", ".cts"};

// Words a class cannot be named after (compared in lower case).
constexpr std::array<std::string_view, 36> kReservedWords = {
    "break", "case",   "catch", "class",      "const",   "continue", "debugger", "default", "delete",
    "do",    "else",   "enum",  "export",     "extends", "false",    "finally",  "for",     "function",
    "if",    "import", "in",    "instanceof", "new",     "null",     "return",   "super",   "switch",
    "this",  "throw",  "true",  "try",        "typeof",  "var",      "void",     "while",   "with"};

// Names a script class cannot take although they are valid identifiers: the templates import `Script` and
// `Debug`, and `Time` and `Object` shadow globals the module needs while it loads.
constexpr std::array<std::string_view, 4> kTakenClassNames = {"Script", "Debug", "Time", "Object"};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Only the comparison uses the lower-case copy; the returned view points into the caller's text,
// which must outlive it. One extension is removed, so "a.ts.ts" gives "a.ts".
std::string_view withoutExtension(std::string_view name) {
    const std::string lowered = lower(name);
    for (std::string_view extension : kExtensions) {
        if (lowered.ends_with(extension)) {
            return name.substr(0, name.size() - extension.size());
        }
    }
    return name;
}

// The cast is needed because passing a negative char to isalnum is undefined. In the default C
// locale the bytes of non-ASCII letters are not identifier parts, so they separate words.
bool isIdentifierPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Reserved words match in any case, because the capitalised "Class" must still be caught. Taken
// names match exactly: "Debug" is taken but "DEBUG" is not.
bool isReserved(std::string_view name) {
    const std::string lowered = lower(name);
    return std::find(kReservedWords.begin(), kReservedWords.end(), lowered) != kReservedWords.end() ||
           std::find(kTakenClassNames.begin(), kTakenClassNames.end(), name) != kTakenClassNames.end();
}

} // namespace

std::string scriptFileName(std::string_view typedName) {
    std::string_view base = withoutExtension(trim(typedName));
    return (base.empty() ? std::string("NewScript") : std::string(base)) + ".ts";
}

std::string scriptClassName(std::string_view fileName) {
    const std::string_view base = withoutExtension(fileName);
    std::string name;
    // Starts true so that the first kept character is upper-cased, and is set again by each
    // separator.
    bool startOfRun = true;
    for (char c : base) {
        if (!isIdentifierPart(c)) {
            startOfRun = true;
            continue;
        }
        // Only the first character of a run changes, so "my bigBoss" gives "MyBigBoss".
        name += startOfRun ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        startOfRun = false;
    }
    if (name.empty()) {
        return "NewScript";
    }
    const char first = name.front();
    // The check runs on the joined name, after upper-casing, which is how a typed "time" is
    // recognised as "Time" and becomes "ScriptTime".
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '_' || first == '$') || isReserved(name)) {
        name = "Script" + name;
    }
    return name;
}

} // namespace zantu::scripts
