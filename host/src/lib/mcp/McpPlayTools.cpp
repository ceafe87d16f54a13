// Tools that check, play and draw the project. None of them changes the project file.

#include "lib/mcp/McpTools.h"

#include "runtime/core/headlessPlay.h"
#include "runtime/input/inputScript.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"
#include "shared/types/components/transform.h"
#include "shared/types/scene.h"
#include "shared/utils/base64.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <set>

namespace zantu::mcp {

namespace {

/// Enough for a long look at a game without letting one answer grow without bound.
constexpr int kMaxFrames = 36000;
// Counts messages, not lines of text: an error that carries its source location is one message but
// prints as two lines. The first 400 are kept and later ones are only counted.
constexpr std::size_t kMaxLogLines = 400;
// Applies when a play_scene call names no entities; entities asked for by id or name are reported
// in full without this limit.
constexpr std::size_t kMaxListedEntities = 200;
// Upper bound the render_scene schema gives for width and for height separately, so the largest
// picture it describes is 4096 by 4096 pixels.
constexpr int kMaxRenderSide = 4096;

/// The project with every script compiled from its source, as playing it does.
ProjectPtr runnableProject(McpWorkspace& workspace, const ProjectPtr& project) {
    const bool anySource = std::any_of(project->assets.begin(), project->assets.end(),
                                       [](const AssetPtr& asset) { return scripts::hasScriptSource(*asset); });
    // With no script source there is nothing to compile, so the caller gets back the very pointer
    // it passed in. Callers must treat the result as possibly shared with the loaded project.
    if (!anySource) {
        return project;
    }
    // Every script that has a source is recompiled, even if it already holds compiled code, so
    // playing and validating judge the current source and not an earlier result.
    return scripts::compileProjectScripts(workspace.compiler(), project,
                                          scripts::ScriptRecompile::EveryScriptWithSource);
}

/// Collects the runtime's messages as `LEVEL message` lines, script errors with where they happened.
struct LogLines {
    // Kept in order of arrival. An entry may contain a line break, because a script error's
    // location is appended to the same string.
    std::vector<std::string> lines;
    std::size_t dropped = 0;

    // The returned callback holds a pointer to this object, so the LogLines must stay alive and in
    // place for as long as the runtime may log. The tools keep it as a local variable of the call
    // and pass it to play by reference.
    runtime::RuntimeLog sink() {
        return [this](runtime::RuntimeLogLevel level, const std::string& message,
                      const std::optional<runtime::ScriptSourceLocation>& source) {
            // Once full, the newest messages are the ones left out, which keeps the start of the
            // run, where the first error usually explains the later ones. With 405 messages, 400
            // are stored and dropped ends at 5.
            if (lines.size() >= kMaxLogLines) {
                ++dropped;
                return;
            }
            std::string line = std::string(runtime::logLevelName(level)) + " " + message;
            if (source && level == runtime::RuntimeLogLevel::Error && !source->file.empty()) {
                line += "\n    at " + source->file;
                if (source->line > 0) {
                    line += ":" + std::to_string(source->line) + ":" + std::to_string(source->column);
                }
                if (source->method) {
                    line += " (" + *source->method + ")";
                }
            }
            lines.push_back(std::move(line));
        };
    }

    std::string text() const {
        std::string text;
        for (const auto& line : lines) {
            text += line + "\n";
        }
        if (dropped > 0) {
            text += "(" + std::to_string(dropped) + " more messages left out)\n";
        }
        // An explicit placeholder tells the reader that the run was silent, where an empty section
        // could look like a lost log.
        return text.empty() ? "(no messages)\n" : text;
    }
};

/// A headless run: the final live scene and how many frames it played.
struct Played {
    ScenePtr scene;
    // Written by the runtime through options.framesPlayed while the game plays, so it is right
    // even when the run ends early.
    int frames = 0;
    // The number of frames the call requested; framesText compares it with the number played to
    // tell a full run from a shortened one.
    int asked = 0;
    std::chrono::milliseconds limit{};

    /// What the answer says about the frames: all of them, or how far playing got and why it stopped early.
    std::string framesText() const {
        if (frames >= asked) {
            return std::to_string(asked) + " frames";
        }
        // Dividing by 1000.0 keeps fractions of a second: a limit of 2500 ms is given as 2.5,
        // where integer division would give 2. A run stopped at frame 1200 of 3600 starts with
        // "1200 of 3600 frames".
        return std::to_string(frames) + " of " + std::to_string(asked) + " frames (one call plays for at most " +
               numberText(static_cast<double>(limit.count()) / 1000.0) + " s; ask for fewer frames)";
    }
};

/// Plays the scene a call names for its frames with its scripted input, within the call's time limit; a
/// cancelled call stops at once and is refused.
Played play(McpWorkspace& workspace, const ProjectPtr& project, const Json& arguments, int frames, LogLines& log) {
    // Declared at function level because options.input later points into it; it has to outlive the
    // playHeadless call. It stays empty when the call brings no input.
    std::optional<ScriptedInput> input;
    if (arguments.contains("input")) {
        std::vector<ScriptedInputEvent> events;
        try {
            // The parser takes text, so the already parsed argument is turned back into JSON text.
            // Its errors are rethrown as tool errors with an "input: " prefix, so the caller knows
            // which argument to correct.
            events = parseInputScript(arguments["input"].dump());
        } catch (const std::exception& error) {
            throw McpToolError(std::string("input: ") + error.what());
        }
        // A headless game's surface is its logical viewport: pointer positions are game pixels.
        input.emplace(std::move(events), Vector2{project->settings.width, project->settings.height});
    }
    const ProjectPtr runnable = runnableProject(workspace, project);
    runtime::HeadlessPlayOptions options;
    options.frames = frames;
    if (arguments.contains("sceneId")) {
        options.sceneId = arguments["sceneId"].get<std::string>();
    }
    // A null pointer stands for no scripted input. An input array that is present but empty still
    // passes a ScriptedInput, with no events in it.
    options.input = input ? &*input : nullptr;
    options.systems.scripts = runtime::makeScriptSystemFactory();
    // Taken after the scripts are compiled, so compile time does not use up the playing time. The
    // steady clock keeps the limit independent of changes to the system's time.
    const auto deadline = std::chrono::steady_clock::now() + workspace.playTimeLimit();
    // Both reasons to stop end the run the same way here; they are told apart after playHeadless
    // returns. The deadline is captured by value, so the callback does not depend on this
    // function's variables.
    options.keepGoing = [deadline] { return !toolCallCancelled() && std::chrono::steady_clock::now() < deadline; };
    Played played{nullptr, 0, frames, workspace.playTimeLimit()};
    // Must be set before playHeadless runs. The pointer refers to the local result, which stays in
    // place until the run is over.
    options.framesPlayed = &played.frames;
    played.scene = runtime::playHeadless(*runnable, options, log.sink());
    // Running out of time is not an error: the shortened run is returned and framesText explains
    // it. Cancelling is refused even if the last frame had already been played.
    if (toolCallCancelled()) {
        throw McpToolError("Cancelled after " + std::to_string(played.frames) + " frames.");
    }
    return played;
}

/// The values the file stores that opening it replaces (defaults filled in are left out), one line each, at most
/// a screenful: what loading would quietly change.
std::vector<std::string> loadCorrections(const std::string& fileText, const ProjectData& opened) {
    constexpr std::size_t kMaxLines = 30;
    std::vector<std::string> lines;
    Json stored;
    try {
        stored = parseJson(fileText);
    } catch (const std::exception&) {
        // Text that does not parse cannot be compared, so the report simply has no corrections.
        // The project itself was opened separately and is not affected.
        return lines;
    }
    std::size_t more = 0;
    // The diff describes how to turn the stored JSON into what the opened project would be written
    // as. A default filled in appears as "add" and a dropped value as "remove"; only "replace" is
    // listed.
    for (const Json& operation : Json::diff(stored, writeProject(opened))) {
        const std::string path = operation.value("path", std::string());
        // Assets are filled from the files beside a saved project; that is reading, not correcting.
        if (operation.value("op", std::string()) != "replace" || path.starts_with("/assets")) {
            continue;
        }
        // Lines past the limit are still counted: 34 replaced values give 30 lines and a final "(4
        // more)".
        if (lines.size() >= kMaxLines) {
            ++more;
            continue;
        }
        const auto shown = [](const Json& value) {
            // Compact output on one line. The replace handler substitutes invalid UTF-8, which
            // would otherwise make dump throw and lose the whole validation answer.
            std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The result never exceeds 80 bytes: a text of 81 is cut to 77 plus three dots, while
            // one of exactly 80 is shown whole.
            return text.size() > 80 ? text.substr(0, 77) + "..." : text;
        };
        const Json::json_pointer pointer(path);
        // An empty path means the whole document is replaced, as when the stored top level is not
        // an object. Looking up a value by pointer throws on anything but an object, so that case
        // uses the document directly.
        const Json before = pointer.empty() ? stored : stored.value(pointer, Json());
        lines.push_back("- " + path + ": " + shown(before) + " becomes " + shown(operation["value"]));
    }
    if (more > 0) {
        lines.push_back("(" + std::to_string(more) + " more)");
    }
    return lines;
}

Json entityState(const EntityData& entity) {
    Json state = {{"id", entity.id}, {"name", entity.name}, {"enabled", entity.enabled}};
    // An entity without a transform is still listed, just without position, rotation and scale.
    if (const auto* transform = entity.transform()) {
        state["position"] = {{"x", transform->position.x}, {"y", transform->position.y}};
        state["rotation"] = transform->rotation;
        state["scale"] = {{"x", transform->scale.x}, {"y", transform->scale.y}};
    }
    return state;
}

Json inputProperty() {
    // The schema only asks for an array of objects. The events themselves are checked by
    // parseInputScript when play runs, so a new event kind needs a change there as well as in this
    // description.
    return {
        {"type", "array"},
        {"description",
         "Scripted input by frame (frames count from 1), such as {\"frame\": 10, \"type\": \"keydown\", \"code\": "
         "\"ArrowRight\"}, {\"frame\": 40, \"type\": \"keyup\", \"code\": \"ArrowRight\"}, {\"frame\": 5, \"type\": "
         "\"pointerdown\", \"x\": 100, \"y\": 50}, {\"frame\": 12, \"type\": \"gamepad\", \"pad\": 0, \"buttons\": "
         "[0], \"axes\": [0.8, 0]} or {\"frame\": 30, \"type\": \"blur\"}."},
        {"items", {{"type", "object"}}}};
}

McpTool validateProject(McpWorkspace& workspace) {
    McpTool tool{"validate_project",
                 "Validate project",
                 "Opens the project the way the editor does (shape test, repairs, hierarchy checks) and compiles every "
                 "script; answers with a summary and every problem found.",
                 objectSchema(Json::object()),
                 {},
                 true};
    // The project is loaded anew on each call, so the answer follows edits made between calls. The
    // workspace is captured by reference and must outlive the tool.
    tool.call = [&workspace](const Json&) {
        const ProjectPtr project = workspace.file().load();
        const std::size_t entities =
            std::accumulate(project->scenes.begin(), project->scenes.end(), std::size_t{0},
                            [](std::size_t sum, const ScenePtr& scene) { return sum + scene->entities.size(); });
        std::string text = "ok: " + project->name + ": " + std::to_string(project->scenes.size()) + " scene(s), " +
                           std::to_string(entities) + " entities, " + std::to_string(project->assets.size()) +
                           " asset(s)\n";
        // Diagnostics are read from the compiled project, not from the loaded one, since compiling
        // the sources is what brings them up to date.
        const ProjectPtr compiled = runnableProject(workspace, project);
        std::size_t problems = 0;
        for (const auto& asset : compiled->assets) {
            if (asset->type == "script" && asset->diagnostics && !asset->diagnostics->empty()) {
                for (const auto& message : *asset->diagnostics) {
                    text += asset->name + " (" + asset->id + "): " + message + "\n";
                    ++problems;
                }
            }
        }
        text += problems == 0 ? "Every script compiles.\n" : std::to_string(problems) + " script problem(s).\n";
        std::vector<std::string> found = settingsProblems(project->settings);
        const auto layers = layerProblems(*project);
        found.insert(found.end(), layers.begin(), layers.end());
        for (const auto& problem : found) {
            text += problem + "\n";
        }
        // Compares the raw file text with the project as opened, before scripts are compiled, so
        // compile results do not show up as corrections.
        const auto corrections = loadCorrections(workspace.file().text(), *project);
        if (!corrections.empty()) {
            text += "Opening the file corrects what it stores:\n";
            for (const auto& line : corrections) {
                text += line + "\n";
            }
        }
        McpToolResult result = McpToolResult::text(text);
        // Script, settings and layer problems mark the answer as an error. Corrections alone do
        // not, since the project opened and they are only information.
        result.isError = problems > 0 || !found.empty();
        return result;
    };
    return tool;
}

McpTool playScene(McpWorkspace& workspace) {
    McpTool tool{
        "play_scene", "Play headless",
        "Plays the game without a window at fixed 1/60 s frames, running its scripts and physics, with optional "
        "scripted input. Answers with the runtime's log and the final state of the chosen entities (all entities' "
        "transforms when none are chosen). The project is not changed.",
        objectSchema({{"frames",
                       {{"type", "integer"},
                        {"minimum", 0},
                        {"maximum", kMaxFrames},
                        {"description", "Frames to play (60 per second); 60 when left out."}}},
                      {"sceneId", property("string", "The scene to start; the active scene when left out.")},
                      {"input", inputProperty()},
                      {"entities",
                       {{"type", "array"},
                        {"items", {{"type", "string"}}},
                        {"description", "Ids or names of the entities whose full final state to report."}}}})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        // Sixty frames at 1/60 s are one second of game time. Zero is allowed and plays no frames.
        const int frames = arguments.value("frames", 60);
        LogLines log;
        const Played played = play(workspace, project, arguments, frames, log);
        const ScenePtr& scene = played.scene;
        std::string text = "Played " + played.framesText() + " of " + scene->name + ".\nLog:\n" + log.text();
        Json states = Json::array();
        if (arguments.contains("entities")) {
            // A set, so a key given twice is reported once if it is missing, and missing keys are
            // listed in sorted order.
            std::set<std::string> wanted;
            for (const auto& key : arguments["entities"]) {
                wanted.insert(key.get<std::string>());
            }
            std::set<std::string> found;
            for (const auto& entity : scene->entities) {
                // The id is tried before the name, and the break keeps an entity from being listed
                // twice when both match. A name shared by several entities reports each of them.
                for (const auto* key : {&entity->id, &entity->name}) {
                    if (wanted.count(*key)) {
                        found.insert(*key);
                        Json state = toJson(*entity);
                        states.push_back(std::move(state));
                        break;
                    }
                }
            }
            // The search runs on the final scene, so an entity that existed at the start but was
            // destroyed during play is named here.
            for (const auto& key : wanted) {
                if (!found.count(key)) {
                    text += "No entity " + key + " in the scene at the end.\n";
                }
            }
        } else {
            for (const auto& entity : scene->entities) {
                // Tested before adding, so the note appears only when something is really left
                // out: a scene with exactly 200 entities is listed without it, one with 201 gets
                // it.
                if (states.size() >= kMaxListedEntities) {
                    text += "(only the first " + std::to_string(kMaxListedEntities) + " entities are listed)\n";
                    break;
                }
                states.push_back(entityState(*entity));
            }
        }
        text += "Final state:\n" + jsonText(states);
        return McpToolResult::text(text);
    };
    return tool;
}

McpTool renderScene(McpWorkspace& workspace) {
    // Shared bounds for both sides; each is copied below so that it can carry its own description.
    const Json side = {{"type", "integer"}, {"minimum", 1}, {"maximum", kMaxRenderSide}};
    Json width = side;
    width["description"] = "Picture width in pixels; the game's viewport when left out.";
    Json height = side;
    height["description"] = "Picture height in pixels; the game's viewport when left out.";
    McpTool tool{"render_scene",
                 "Render scene",
                 "Draws a scene as the game shows it (after playing `frames` frames, scripts included, when given) "
                 "and answers with the picture as a PNG image. The project is not changed.",
                 objectSchema({{"sceneId", property("string", "The scene to draw; the active scene when left out.")},
                               {"frames",
                                {{"type", "integer"},
                                 {"minimum", 0},
                                 {"maximum", kMaxFrames},
                                 {"description", "Frames to play before drawing."}}},
                               {"input", inputProperty()},
                               {"width", width},
                               {"height", height}}),
                 {},
                 true};
    tool.call = [&workspace](const Json& arguments) {
        if (!workspace.renderer()) {
            throw McpToolError("Drawing is not available in this program.");
        }
        // One side alone is refused, so the code below can read the height whenever a width is
        // present.
        if (arguments.contains("width") != arguments.contains("height")) {
            throw McpToolError("Give both width and height, or neither.");
        }
        const ProjectPtr project = workspace.file().load();
        ScenePtr scene;
        LogLines log;
        std::string after;
        // The presence of the argument decides, not its value: `frames` of 0 still goes through
        // play, with compiled scripts and a log, while leaving it out draws the scene as stored.
        if (arguments.contains("frames")) {
            const Played played = play(workspace, project, arguments, arguments["frames"].get<int>(), log);
            scene = played.scene;
            after = " after " + played.framesText();
        } else {
            const SceneData* chosen = arguments.contains("sceneId")
                                          ? project->findScene(arguments["sceneId"].get<std::string>())
                                          : project->activeScene();
            if (!chosen) {
                throw McpToolError(arguments.contains("sceneId")
                                       ? "There is no scene " + arguments["sceneId"].get<std::string>() + "."
                                       : std::string("The project has no scene to draw."));
            }
            // findScene and activeScene give a plain pointer, so the scene is copied into an
            // owning one, and both branches end with the same type.
            scene = std::make_shared<const SceneData>(*chosen);
        }
        // Left empty when no size was given, which leaves the picture's size to the renderer.
        std::optional<std::pair<int, int>> size;
        if (arguments.contains("width")) {
            size = std::pair{arguments["width"].get<int>(), arguments["height"].get<int>()};
        }
        const std::vector<std::uint8_t> png = workspace.renderer()(*project, *scene, size);
        McpToolResult result = McpToolResult::text(
            "Rendered " + scene->name + after + " (" + std::to_string(png.size()) + " bytes of PNG)." +
            (arguments.contains("frames") ? "\nLog:\n" + log.text() : std::string()));
        // The length is passed explicitly because PNG data contains zero bytes, which would end a
        // C string early.
        result.addImage(encodeBase64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size())),
                        "image/png");
        return result;
    };
    return tool;
}

} // namespace

std::vector<McpTool> playTools(McpWorkspace& workspace) {
    return {validateProject(workspace), playScene(workspace), renderScene(workspace)};
}

} // namespace zantu::mcp
