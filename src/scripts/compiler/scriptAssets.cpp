/*
 * Decides which script assets need compiling, sends them to the compiler and writes the results
 * into copies of the project records. Existing assets and projects are never changed in place:
 * each result gets a new asset, and one new project holds them. All requests are queued before the
 * first wait, so the worker has the full batch while the caller blocks. The helpers convert the
 * compiler's property and source map types into the JSON-based ones stored in assets.
 */
#include "scripts/compiler/scriptAssets.h"

#include "scripts/compiler/ScriptCompiler.h"

#include <nlohmann/json.hpp>

#include <future>
#include <utility>
#include <vector>

namespace zantu::scripts {

namespace {

// The visitor names Json as its return type because its branches yield different types. No value
// becomes a pointer to JSON null, not a null pointer.
std::shared_ptr<const Json> toJson(const ScriptPropertyValue& value) {
    return std::make_shared<const Json>(std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, ScriptVector2>) {
                return Json{{"x", v.x}, {"y", v.y}};
            } else {
                return v;
            }
        },
        value));
}

// The two metadata types share a name but live in different namespaces; the default value is the
// one field that needs converting.
std::vector<zantu::ScriptPropertyMetadata> toRecords(const std::vector<ScriptPropertyMetadata>& properties) {
    std::vector<zantu::ScriptPropertyMetadata> records;
    records.reserve(properties.size());
    for (const auto& property : properties) {
        zantu::ScriptPropertyMetadata record;
        record.name = property.name;
        record.label = property.label;
        record.type = property.type;
        record.defaultValue = toJson(property.defaultValue);
        record.min = property.min;
        record.max = property.max;
        record.step = property.step;
        record.options = property.options;
        records.push_back(std::move(record));
    }
    return records;
}

std::shared_ptr<const Json> toJson(const ScriptSourceMap& map) {
    return std::make_shared<const Json>(Json{{"version", map.version},
                                             {"file", map.file},
                                             {"sources", map.sources},
                                             {"sourcesContent", map.sourcesContent},
                                             {"names", map.names},
                                             {"mappings", map.mappings}});
}

// An unset sourceChanged counts as unchanged, so under ChangedOrUncompiled such a script is
// compiled only when it has no compiled module.
bool needsCompile(const AssetData& asset, ScriptRecompile which) {
    if (!hasScriptSource(asset)) {
        return false;
    }
    if (which == ScriptRecompile::EveryScriptWithSource) {
        return true;
    }
    return asset.sourceChanged.value_or(false) || !asset.compiledSource;
}

} // namespace

bool hasScriptSource(const AssetData& asset) {
    return asset.type == "script" && asset.sourceText && !asset.sourceText->empty();
}

// Starts from a full copy, so fields not written here carry over.
AssetPtr withCompileResult(const AssetData& asset, const ScriptCompileResult& result) {
    auto compiled = std::make_shared<AssetData>(asset);
    compiled->diagnostics = result.diagnostics;
    if (result.compiledSource) {
        compiled->compiledSource = SharedText(*result.compiledSource);
    } else {
        // The old module is dropped so that it cannot be taken for the output of the current
        // source.
        compiled->compiledSource.reset();
    }
    // A compiler failure says nothing about the script's properties or source map, so the previous
    // ones stay.
    if (!result.compilerFailed) {
        compiled->scriptProperties = toRecords(result.scriptProperties);
        if (result.sourceMap) {
            compiled->sourceMap = toJson(*result.sourceMap);
        } else {
            compiled->sourceMap.reset();
        }
    }
    return compiled;
}

ProjectPtr compileProjectScripts(ScriptCompiler& compiler, const ProjectPtr& project, ScriptRecompile which) {
    // Each future is kept with its asset's index, since skipped assets make positions here differ:
    // if only assets 1 and 4 compile, entries 0 and 1 hold indexes 1 and 4.
    std::vector<std::pair<std::size_t, std::future<ScriptCompileResult>>> pending;
    for (std::size_t i = 0; i < project->assets.size(); ++i) {
        const AssetData& asset = *project->assets[i];
        if (needsCompile(asset, which)) {
            pending.emplace_back(i, compiler.compileScriptAsset({asset.id, asset.name, asset.sourceText->str()}));
        }
    }
    if (pending.empty()) {
        return project;
    }
    // The copy is made only once there is work, which lets callers compare pointers to see whether
    // anything was compiled.
    auto next = std::make_shared<ProjectData>(*project);
    for (auto& [index, result] : pending) {
        // get() blocks until that script is done and rethrows an exception stored in the future.
        next->assets[index] = withCompileResult(*project->assets[index], result.get());
    }
    return next;
}

} // namespace zantu::scripts
