/*
 * Turns the JSON answers of the TypeScript driver into the C++ result types, and a script into a
 * stored module. Compilation flows from the context's transpile call through JSON parsing into
 * small readers for diagnostics, properties and the source map, and ends with the cleaned output
 * text. Most fields are read with a default, while the four top-level parts of a compile answer
 * are required. A missing part or mistyped field throws, and compileScriptAsset turns that into a
 * failed result. The type check shares the diagnostic reader, but its exceptions reach the caller.
 */
#include "scripts/compiler/compileScriptAsset.h"

#include "scripts/compiler/TypeScriptContext.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace zantu::scripts {
namespace {

using nlohmann::json;

// A value of another type counts as absent here, whereas json::value() throws when the key exists
// with the wrong type.
std::optional<double> optionalNumber(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
}

// An item that is not a string becomes an empty string so that later items keep their positions:
// ["a", null, "c"] gives three entries. Source map mappings refer to sources and names by index,
// so dropping an item would shift them.
std::vector<std::string> strings(const json& object, const char* key) {
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array()) {
        for (const json& item : *it) {
            out.push_back(item.is_string() ? item.get<std::string>() : std::string());
        }
    }
    return out;
}

// Integers and fractions both become double, so 3 is stored as 3.0. An object is read as a vector
// whose missing coordinate is 0, so {"x": 2} gives (2, 0). Null and arrays end as monostate,
// meaning no value.
ScriptPropertyValue readValue(const json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_object()) {
        return ScriptVector2{value.value("x", 0.0), value.value("y", 0.0)};
    }
    return std::monostate{};
}

ScriptPropertyMetadata readProperty(const json& entry) {
    ScriptPropertyMetadata property;
    property.name = entry.value("name", "");
    property.label = entry.value("label", "");
    property.type = entry.value("type", "string");
    // An absent default is passed on as JSON null, which readValue turns into monostate.
    property.defaultValue = readValue(entry.value("defaultValue", json()));
    property.min = optionalNumber(entry, "min");
    property.max = optionalNumber(entry, "max");
    property.step = optionalNumber(entry, "step");
    if (entry.contains("options")) {
        property.options = strings(entry, "options");
    }
    return property;
}

// The category has to be read before the downgrade below, which changes only "error"; an
// unnecessary entry of another category keeps it.
ScriptDiagnostic readDiagnostic(const json& entry) {
    ScriptDiagnostic diagnostic;
    diagnostic.message = entry.value("message", "");
    diagnostic.category = entry.value("category", "error");
    diagnostic.unnecessary = entry.value("unnecessary", false);
    // Unused code (an unused import or local) is worth a warning, never a blocked script.
    if (diagnostic.unnecessary && diagnostic.category == "error") {
        diagnostic.category = "warning";
    }
    diagnostic.code = entry.value("code", 0);
    diagnostic.file = entry.value("file", "");
    diagnostic.line = entry.value("line", 0);
    diagnostic.column = entry.value("column", 0);
    diagnostic.endLine = entry.value("endLine", 0);
    diagnostic.endColumn = entry.value("endColumn", 0);
    return diagnostic;
}

// The three lists go through strings(), which keeps index positions, so the mappings text can be
// copied unchanged.
ScriptSourceMap readSourceMap(const json& map) {
    ScriptSourceMap sourceMap;
    sourceMap.version = map.value("version", 3);
    sourceMap.file = map.value("file", "");
    sourceMap.sources = strings(map, "sources");
    sourceMap.sourcesContent = strings(map, "sourcesContent");
    sourceMap.names = strings(map, "names");
    sourceMap.mappings = map.value("mappings", "");
    return sourceMap;
}

// Accepts the current "#" and the older "@" form after optional spaces or tabs. A line with code
// before the comment does not match and is kept whole.
bool isSourceMapComment(std::string_view line) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    line.remove_prefix(start);
    return line.starts_with("//# sourceMappingURL=") || line.starts_with("//@ sourceMappingURL=");
}

} // namespace

// Copies line by line, each with its own line ending, so kept lines stay byte for byte the same
// until the final trim. For example "a;\r\n//# sourceMappingURL=a.js.map\r\n" first becomes
// "a;\r\n" and then "a;".
std::string stripSourceMapComments(std::string_view output) {
    std::string text;
    text.reserve(output.size());
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a newline ends at the text's size, which also ends the loop.
        const std::size_t next = end == std::string_view::npos ? output.size() : end + 1;
        std::string_view line = output.substr(start, next - start);
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
            content.remove_suffix(1);
        }
        if (!isSourceMapComment(content)) {
            text.append(line);
        }
        start = next;
    }
    // When only white space is left, find_last_not_of returns npos and the whole text is erased.
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

// The same text goes into both diagnostic lists, which compileScriptAsset also fills in step, so
// an index refers to the same problem in either.
ScriptCompileResult failedCompileResult(const ScriptCompileInput& input, std::string_view message) {
    ScriptCompileResult result;
    result.assetId = input.assetId;
    result.name = input.name;
    result.compilerFailed = true;
    const std::string text = message.empty() ? std::string("TypeScript compilation failed") : std::string(message);
    result.diagnostics.push_back(text);
    ScriptDiagnostic detail;
    detail.message = text;
    detail.file = input.name;
    result.diagnosticDetails.push_back(std::move(detail));
    return result;
}

ScriptCompileResult compileScriptAsset(TypeScriptContext& typescript, const ScriptCompileInput& input) {
    try {
        const json answer = json::parse(typescript.transpile(input.name, input.sourceText));
        ScriptCompileResult result;
        result.assetId = input.assetId;
        result.name = input.name;
        // at() throws on a missing key, so an incomplete answer is reported as a compiler failure
        // and not as a script without problems.
        for (const json& entry : answer.at("diagnostics")) {
            ScriptDiagnostic diagnostic = readDiagnostic(entry);
            // The file named by the driver is replaced with the asset's own name.
            diagnostic.file = input.name;
            // The message is copied before the next line moves the diagnostic away.
            result.diagnostics.push_back(diagnostic.message);
            result.diagnosticDetails.push_back(std::move(diagnostic));
        }
        for (const json& entry : answer.at("properties")) {
            result.scriptProperties.push_back(readProperty(entry));
        }
        // Any value that is not an object, such as null, leaves the result without a source map.
        if (answer.at("sourceMap").is_object()) {
            result.sourceMap = readSourceMap(answer.at("sourceMap"));
        }
        if (result.diagnostics.empty()) {
            result.compiledSource = stripSourceMapComments(answer.at("outputText").get<std::string>());
        }
        return result;
    } catch (const std::exception& error) {
        // This also catches JSON parse and type errors, so a malformed answer takes the same path
        // as a failed transpile.
        return failedCompileResult(input, error.what());
    } catch (...) {
        // An exception of another type carries no readable message, so the empty one selects the
        // default text.
        return failedCompileResult(input, {});
    }
}

ScriptTypeCheckResult checkScriptTypes(TypeScriptContext& typescript, const std::vector<ScriptSource>& scripts) {
    return {readDiagnostics(typescript.checkTypes(scripts))};
}

std::vector<ScriptDiagnostic> readDiagnostics(std::string_view answer) {
    std::vector<ScriptDiagnostic> diagnostics;
    for (const json& entry : json::parse(answer)) {
        diagnostics.push_back(readDiagnostic(entry));
    }
    return diagnostics;
}

} // namespace zantu::scripts
