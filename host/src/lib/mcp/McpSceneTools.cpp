// Tools that read the project and edit its scenes: every edit goes through the engine's scene, component and
// prefab operations, and the project file is written only once the whole edit succeeded.

#include "lib/mcp/McpTools.h"

#include "engine/components/catalogue.h"
#include "engine/components/remapEntityReferences.h"
#include "engine/core/Scene.h"
#include "engine/prefabs/Prefab.h"
#include "shared/types/components/component.h"
#include "shared/types/components/transform.h"
#include "shared/types/prefab.h"
#include "shared/types/scene.h"
#include "shared/utils/json.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zantu::mcp {

namespace {

// Shared by the tools that work on one scene, so the wording stays in step with sceneIndex, which
// picks the active scene when this argument is missing or empty.
Json sceneIdProperty() {
    return property("string", "Id of the scene; the project's active scene when left out.");
}

// The default text sends the caller to get_scene_tree for ids; create_prefab passes its own
// wording because there the entity becomes the prefab's root.
Json entityIdProperty(std::string_view what = "Id of the entity (see get_scene_tree).") {
    return property("string", what);
}

/// The index of the scene a call names, or of the active scene.
std::size_t sceneIndex(const ProjectData& project, const Json& arguments) {
    // Refused first because the fallback further down takes project.scenes.front(), which needs at
    // least one scene.
    if (project.scenes.empty()) {
        throw McpToolError("The project has no scene.");
    }
    // A missing sceneId and an empty one are treated alike: both select the active scene. When
    // activeScene() gives none, the first scene stands in, so a project with at least one scene
    // has a default.
    std::string wanted = arguments.value("sceneId", std::string());
    if (wanted.empty()) {
        const SceneData* active = project.activeScene();
        wanted = active ? active->id : project.scenes.front()->id;
    }
    // Returns a position rather than a pointer because withScene needs to know which slot to
    // replace in its copy of the project.
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        if (project.scenes[i]->id == wanted) {
            return i;
        }
    }
    // The error lists each scene as `id (name)`, so a caller that passed a name where an id
    // belongs can repeat the call correctly without another lookup.
    std::string ids;
    for (const auto& scene : project.scenes) {
        ids += (ids.empty() ? "" : ", ") + scene->id + " (" + scene->name + ")";
    }
    throw McpToolError("There is no scene " + wanted + ". The scenes are: " + ids + ".");
}

/// The project with one scene replaced; every other record stays shared.
ProjectPtr withScene(const ProjectData& project, std::size_t index, ScenePtr scene) {
    // The copy duplicates the list of scene pointers, not the scenes, so only one slot differs
    // from the original. The original must stay untouched: McpProjectFile::load() hands out its
    // cached project again while the file text is the same, and an edit made in place would show
    // up in later calls even when the commit failed.
    auto copy = std::make_shared<ProjectData>(project);
    copy->scenes[index] = std::move(scene);
    return copy;
}

// Turns a missing entity into an error the caller can act on. The reference points into `scene`,
// so it lasts only as long as that scene record does. Inside editScene, pass `data` for the scene
// as it was loaded, or scene.data() when the entity may have been created earlier in the same
// edit.
const EntityData& requireEntity(const SceneData& scene, const std::string& entityId) {
    const EntityData* entity = scene.findEntity(entityId);
    if (!entity) {
        throw McpToolError("There is no entity " + entityId + " in scene " + scene.name +
                           ". get_scene_tree lists the entities with their ids.");
    }
    return *entity;
}

/// One scene edited by a call: runs `edit` on the engine's Scene and writes the project when it succeeds.
template <typename Edit> auto editScene(McpWorkspace& workspace, const Json& arguments, Edit&& edit) {
    // Each edit starts from a fresh load(), which rereads the file, so a change the editor wrote
    // since the last call is the basis of this one. The local pointer also keeps the loaded
    // records alive while `edit` holds references into them.
    const ProjectPtr project = workspace.file().load();
    const std::size_t index = sceneIndex(*project, arguments);
    // The Scene is local to this call. Operations inside `edit` build up in it and reach the
    // project only through serialize(), so leaving early by an exception discards them all.
    Scene scene(project->scenes[index]);
    try {
        // `edit` receives the working Scene, the scene record as loaded and the whole project. Its
        // result is stored before the commit, so it cannot be void; edits with nothing to report
        // return 0. It is also returned by value, because references into the local Scene would
        // dangle once this function ends.
        auto outcome = edit(scene, *project->scenes[index], *project);
        // Runs only after `edit` returned normally, so a call that fails halfway, for example on
        // the third of four components, writes nothing.
        workspace.file().commit(withScene(*project, index, scene.serialize()));
        return outcome;
    } catch (const SceneError& error) {
        throw McpToolError(error.what());
    }
}

std::string entityLabel(const EntityData& entity) {
    return entity.name + " (" + entity.id + ")";
}

// Lists the components as `type` or `type#id`, separated by commas. Components with an empty id
// show the type alone. The part after `#` is what requireComponent compares with componentId, so
// the ambiguity error can reuse this list to show the valid choices.
std::string componentList(const EntityData& entity) {
    std::string list;
    for (const auto& component : entity.components) {
        list += (list.empty() ? "" : ", ") + std::string(component->type());
        if (!component->id.empty()) {
            list += "#" + component->id;
        }
    }
    return list;
}

/// The scene's hierarchy as indented lines, walked without recursion so any depth is safe.
std::string sceneTree(const SceneData& scene) {
    std::string text = "Scene " + scene.name + " (" + scene.id + "), " + std::to_string(scene.entities.size()) +
                       (scene.entities.size() == 1 ? " entity" : " entities") + ":\n";
    std::vector<std::pair<std::string, int>> pending;
    // A stack gives back the last item pushed first, so roots are pushed from last to first to
    // print in their stored order. The index runs from size() down to 1 and is read as it - 1,
    // because an unsigned counter could not go below zero to end the loop.
    for (auto it = scene.rootEntityIds.size(); it > 0; --it) {
        pending.emplace_back(scene.rootEntityIds[it - 1], 0);
    }
    while (!pending.empty()) {
        // The pair is copied, not bound by reference, since pop_back() destroys the element and
        // the later emplace_back calls may reallocate the vector.
        const auto [id, depth] = pending.back();
        pending.pop_back();
        const EntityData* entity = scene.findEntity(id);
        // An id without an entity is passed over, so one dangling reference does not cost the
        // caller the rest of the tree. The header's total counts the stored entities, not the
        // lines printed here.
        if (!entity) {
            continue;
        }
        // Two spaces per level: a root at depth 0 starts at the margin and a grandchild at depth 2
        // gets four spaces.
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "- " + entityLabel(*entity) + " [" +
                componentList(*entity) + "]" + (entity->enabled ? "" : " (disabled)") + "\n";
        // Children go on the stack in reverse for the same reason as the roots, and above the
        // waiting siblings, which gives depth-first order. With roots A and B and A's children C
        // and D, the stack pops A, then C, D, and finally B.
        for (auto child = entity->children.rbegin(); child != entity->children.rend(); ++child) {
            pending.emplace_back(*child, depth + 1);
        }
    }
    return text;
}

// Looks a type up by its exact name and, when there is none, names the known types in the error.
// list_component_types also calls this just for that error.
const ComponentType& requireComponentType(const std::string& name) {
    const ComponentType* type = findComponentType(name);
    if (!type) {
        std::string names;
        for (const ComponentType* known : componentTypes()) {
            names += (names.empty() ? "" : ", ") + known->name;
        }
        throw McpToolError("There is no component type " + name + ". The types are: " + names + ".");
    }
    return *type;
}

/// Sets named fields on a record through its declaration: unknown names, values of the wrong type and texts outside
/// an enumeration are refused; numbers are brought into the field's range as the inspector does; an object given
/// for an object field changes only the keys it names.
void applyRecordFields(void* record, const RecordInfo& info, const std::string& typeName, const Json& fields) {
    // Fields are set one after another, so a refusal at the second leaves the first already
    // changed. Callers therefore pass a clone or a copied project's settings, never a record the
    // loaded project still uses, and drop it when this throws.
    for (const auto& [key, given] : fields.items()) {
        // Refused before the lookup, so the answer is the same whether or not the record declares
        // such a field. Changing a component's id would break the componentId lookups that find
        // it.
        if (key == "type" || key == "id") {
            throw McpToolError("`fields." + key + "` cannot be changed.");
        }
        const FieldInfo* field = info.find(key);
        if (!field) {
            std::string names;
            for (const FieldInfo& known : info.fields) {
                // The id is left out of the suggestions because naming it would only lead to the
                // refusal above.
                if (known.name != "id") {
                    names += (names.empty() ? "" : ", ") + known.name;
                }
            }
            throw McpToolError("`fields." + key + "` is not a field of " + typeName + ". Its fields are: " + names +
                               ".");
        }
        // Works on a copy because merging and clamping may change the value, while the error at
        // the end should quote what the caller actually sent.
        Json value = given;
        if (value.is_object()) {
            // Merges one level deep: with {x: 10, y: 20} stored and {x: 5} given, the result is
            // {x: 5, y: 20}. An object nested inside the given one replaces its counterpart whole.
            // When the current value is not an object, such as null, the given one is used as it
            // stands.
            Json current = field->get(record);
            if (current.is_object()) {
                current.update(value);
                value = std::move(current);
            }
        }
        // A missing bound falls back to the number itself and so has no effect. With a minimum of
        // 0 and a maximum of 1, a given 1.5 passes the first step as 1.5 and leaves the second as
        // 1. Only a field that is itself a number is clamped; numbers inside an object or array
        // field are not looked at here.
        if (value.is_number() && (field->meta.min || field->meta.max)) {
            double number = value.get<double>();
            number = std::max(number, field->meta.min.value_or(number));
            number = std::min(number, field->meta.max.value_or(number));
            value = number;
        }
        // An empty option list means the field is not an enumeration. Otherwise the text must
        // match an option exactly, including case, and a value that is not a string, null
        // included, is refused as well.
        if (!field->meta.options.empty()) {
            const bool allowed = value.is_string() && std::find(field->meta.options.begin(), field->meta.options.end(),
                                                                value.get<std::string>()) != field->meta.options.end();
            if (!allowed) {
                std::string options;
                for (const auto option : field->meta.options) {
                    options += (options.empty() ? "" : ", ") + std::string(option);
                }
                throw McpToolError("`fields." + key + "` of " + typeName + " must be one of " + options + ".");
            }
        }
        // The field's own setter decides whether the type fits and reports a mismatch by returning
        // false. Without this check a refused value would be dropped silently and the tool would
        // still report success.
        if (!field->set(record, value)) {
            throw McpToolError("`fields." + key + "` of " + typeName + " cannot take " + given.dump() +
                               " (its current value is " + field->get(record).dump() + ").");
        }
    }
}

/// Holds changed settings to the rules the editor keeps (settingsProblems) and keeps the layer list as the
/// inspector does: names trimmed, none blank or repeated, Default always first.
void checkSettings(ProjectSettings& settings) {
    // Settings without a layer list are left that way, which requireLayer reads as Default alone.
    // Only a list that is present is tidied.
    if (settings.layers) {
        if (settings.layers->empty()) {
            throw McpToolError("`fields.layers` must name at least one layer; Default is always kept first.");
        }
        // Starting the new list with Default puts it first wherever the caller placed it, since a
        // later Default counts as a repeat. For example " Enemies ", "Default", "Enemies" becomes
        // "Default", "Enemies". Repeats are dropped quietly, while a blank name is an error.
        std::vector<std::string> layers{"Default"};
        for (const std::string& name : *settings.layers) {
            std::string trimmed = trimText(name);
            if (trimmed.empty()) {
                throw McpToolError("`fields.layers` cannot hold a blank layer name.");
            }
            if (std::find(layers.begin(), layers.end(), trimmed) == layers.end()) {
                layers.push_back(std::move(trimmed));
            }
        }
        settings.layers = std::move(layers);
    }
    // Runs after the layer list was rebuilt, so the rules are tested against what would be saved.
    // Only the first problem is reported; a caller with several learns of them one call at a time.
    if (const auto problems = settingsProblems(settings); !problems.empty()) {
        throw McpToolError(problems.front());
    }
}

/// Refuses a layer the project does not define: the entity would silently collide as Default.
void requireLayer(const ProjectData& project, const std::string& layer) {
    // Projects that store no layer list have just Default, so that name is accepted even when the
    // settings say nothing about layers. The comparison is exact, with no trimming.
    const std::vector<std::string> layers = project.settings.layers.value_or(std::vector<std::string>{"Default"});
    if (std::find(layers.begin(), layers.end(), layer) != layers.end()) {
        return;
    }
    std::string names;
    for (const auto& name : layers) {
        names += (names.empty() ? "" : ", ") + name;
    }
    throw McpToolError("There is no layer " + layer + ". The layers are: " + names +
                       " (add one with update_project_settings `fields.layers`).");
}

// The record travels on as an untyped pointer, and the field accessors in `type` interpret its
// memory. It must therefore really be a component of `type`: callers compare component->type()
// with type.name first, or get the component from requireComponent, which does so.
void applyFields(Component& record, const ComponentType& type, const Json& fields) {
    applyRecordFields(&record, *type.fields, type.name, fields);
}

/// The JSON Schema of one component type's fields, from its declaration.
Json fieldsSchema(const ComponentType& type) {
    Json properties = Json::object();
    for (const FieldInfo& field : type.fields->fields) {
        // Left out because applyRecordFields refuses to change it.
        if (field.name == "id") {
            continue;
        }
        Json schema = Json::object();
        // Optional strings are the one kind that announces null as a valid value. Fields of kind
        // Any get no `type` at all, which in JSON Schema allows any value.
        switch (field.kind) {
        case FieldKind::Boolean:
            schema["type"] = "boolean";
            break;
        case FieldKind::Number:
            schema["type"] = field.meta.integer ? "integer" : "number";
            break;
        case FieldKind::String:
            schema["type"] = field.optional ? Json::array({"string", "null"}) : Json("string");
            break;
        case FieldKind::Array:
            schema["type"] = "array";
            break;
        case FieldKind::Object:
            schema["type"] = "object";
            break;
        case FieldKind::Any:
            break;
        }
        // These limits inform the caller; applyRecordFields itself pulls a number outside them
        // back into range rather than refusing it.
        if (field.meta.min) {
            schema["minimum"] = *field.meta.min;
        }
        if (field.meta.max) {
            schema["maximum"] = *field.meta.max;
        }
        if (!field.meta.options.empty()) {
            schema["enum"] = Json::array();
            for (const auto option : field.meta.options) {
                schema["enum"].push_back(std::string(option));
            }
        }
        // A field gets at most one hint, and the colour hint wins when both markers are set.
        if (field.meta.color) {
            schema["description"] = "A colour such as #ff8800.";
        } else if (field.meta.entityReference) {
            schema["description"] = "An entity id of the same scene.";
        }
        properties[field.name] = std::move(schema);
    }
    return {{"title", type.name}, {"type", "object"}, {"properties", std::move(properties)}};
}

/// The `fields` argument: any one component type's fields, by name.
Json componentFieldsProperty(std::string_view description) {
    // The forms are joined with anyOf because oneOf would reject an object that fits several
    // types, as {} or a field name shared by two types does. No form forbids extra properties
    // either, so misspelt names get past the schema and are refused by applyRecordFields, which
    // knows the actual type.
    Json forms = Json::array();
    for (const ComponentType* type : componentTypes()) {
        forms.push_back(fieldsSchema(*type));
    }
    return {{"type", "object"}, {"description", description}, {"anyOf", std::move(forms)}};
}

// Takes the names from the same list requireComponentType reports, so schema and error agree.
// Transform is included even though add_component refuses it, because update_component and
// create_entity accept it.
Json componentTypeProperty() {
    Json names = Json::array();
    for (const ComponentType* type : componentTypes()) {
        names.push_back(type->name);
    }
    return {{"type", "string"}, {"enum", std::move(names)}, {"description", "The component type."}};
}

/// The components an Add Component entry gives an entity (the defaults the inspector uses), or the type's default.
std::vector<ComponentPtr> newComponents(const ComponentType& type, const EntityData& entity,
                                        const ProjectSettings& settings) {
    // The first catalogue entry of the type decides, so the order of the catalogue matters when a
    // type has several entries.
    for (const auto& entry : componentCatalogue()) {
        // The entry is recognised by its label text. If that label changes in the catalogue, this
        // test stops matching and the entry becomes a candidate for its type again.
        if (entry.type != type.name || entry.label == "Image (UI)") {
            continue;
        }
        // The offer depends on what the entity holds now. Not listed is reported as already
        // present, while listed but not usable carries its reason in the tooltip, which becomes
        // the end of the error.
        const CatalogueOffer offer = catalogueOffer(entry, entity);
        if (!offer.listed) {
            throw McpToolError(entity.name + " already has a " + type.name +
                               "; change it with update_component instead.");
        }
        if (!offer.usable) {
            throw McpToolError("A " + type.name + " cannot be added to " + entity.name + ": " + offer.tooltip + ".");
        }
        // The result may hold components of other types besides the one asked for, which is why
        // callers compare the type before they overlay `fields`.
        return componentsForEntry(entry, entity, settings);
    }
    // Reached only by types without a usable entry in the catalogue, so the limit of one per
    // entity has to be enforced here; the offer did that for the others.
    if (!type.multiple && entity.hasComponent(type.name)) {
        throw McpToolError(entity.name + " already has a " + type.name + "; change it with update_component instead.");
    }
    return {type.create()};
}

/// The component a call names: the only one of its type, or the script or collider with `componentId`.
const Component& requireComponent(const EntityData& entity, const ComponentType& type, const Json& arguments) {
    // An empty id switches the id filter off, so every component of the type matches. `found` then
    // holds the last match, but it is returned only when it was the only one.
    const std::string componentId = arguments.value("componentId", std::string());
    const Component* found = nullptr;
    int count = 0;
    for (const auto& component : entity.components) {
        if (component->type() == type.name && (componentId.empty() || component->id == componentId)) {
            found = component.get();
            ++count;
        }
    }
    if (!found) {
        throw McpToolError(entity.name + " has no " + type.name +
                           (componentId.empty() ? std::string() : " with id " + componentId) + ".");
    }
    // Refuses to guess. If an entity has two components of the type with ids a and b and no id is
    // given, count is 2 and the error lists both with their ids; with id a, count is 1 and that
    // component is returned.
    if (count > 1) {
        throw McpToolError(entity.name + " has several " + type.name + " components; name one with componentId (" +
                           componentList(entity) + ").");
    }
    return *found;
}

Json entityJson(const EntityData& entity) {
    return toJson(entity);
}

// The closing `true` in this initialiser is given to the four tools here that never call commit();
// the tools that write the project leave it out.
McpTool getProjectSummary(McpWorkspace& workspace) {
    McpTool tool{"get_project_summary",
                 "Project summary",
                 "Summarises the open project: name, resolution, scenes (with the active one), entity counts, assets "
                 "by type, prefabs and input actions. Start here.",
                 objectSchema(Json::object()),
                 {},
                 true};
    // The workspace is captured by reference, here and in the other tools that use it, so it has
    // to outlive the returned tools.
    tool.call = [&workspace](const Json&) {
        const ProjectPtr project = workspace.file().load();
        std::string text = "Project " + project->name + " (" + project->id + ")\n";
        text += "File: " + workspace.file().path().string() + "\n";
        text += "Resolution: " + numberText(project->settings.width) + "x" + numberText(project->settings.height) +
                ", background " + project->settings.backgroundColor + "\n";
        text += "Scenes:\n";
        // The active scene is recognised by comparing addresses, which works because both pointers
        // come from the same loaded project. If there is no active scene, no line gets the mark.
        const SceneData* active = project->activeScene();
        for (const auto& scene : project->scenes) {
            text += "- " + scene->name + " (" + scene->id + "), " + std::to_string(scene->entities.size()) +
                    " entities" + (scene.get() == active ? " [active]" : "") + "\n";
        }
        // A sorted map keeps the types in a stable order from call to call, whatever the order of
        // the assets.
        std::map<std::string, int> byType;
        for (const auto& asset : project->assets) {
            ++byType[asset->type];
        }
        text += "Assets: " + std::to_string(project->assets.size());
        for (const auto& [type, count] : byType) {
            // The first type opens the bracket and later ones add a comma. Three assets of types
            // b, a and a give "Assets: 3 (2 a, 1 b)".
            text += (type == byType.begin()->first ? " (" : ", ") + std::to_string(count) + " " + type;
        }
        // The bracket is closed only if the loop opened it; without assets the line ends right
        // after the 0.
        text += byType.empty() ? "\n" : ")\n";
        text += "Prefabs:";
        for (const auto& prefab : project->prefabs) {
            text += " " + prefab->name + " (" + prefab->id + ")";
        }
        text += project->prefabs.empty() ? " none\n" : "\n";
        text += "Input actions:";
        for (const auto& action : project->input.actions) {
            text += " " + action.name;
        }
        text += project->input.actions.empty() ? " none\n" : "\n";
        return McpToolResult::text(text);
    };
    return tool;
}

McpTool getSceneTree(McpWorkspace& workspace) {
    McpTool tool{"get_scene_tree",
                 "Scene tree",
                 "Lists a scene's entities as a tree: name, id, components (scripts and colliders with their ids).",
                 objectSchema({{"sceneId", sceneIdProperty()}}),
                 {},
                 true};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        return McpToolResult::text(sceneTree(*project->scenes[sceneIndex(*project, arguments)]));
    };
    return tool;
}

McpTool getEntity(McpWorkspace& workspace) {
    McpTool tool{"get_entity",
                 "Entity details",
                 "Gives one entity as JSON with every component and all their fields.",
                 objectSchema({{"entityId", entityIdProperty()}, {"sceneId", sceneIdProperty()}}, {"entityId"}),
                 {},
                 true};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        // A reference into the loaded project, valid here because `project` holds the shared
        // pointer until the call returns.
        const SceneData& scene = *project->scenes[sceneIndex(*project, arguments)];
        // entityId is read without testing for it because the schema lists it as required. An
        // argument that becomes optional needs a contains() test or value() with a default, as
        // sceneId has.
        return McpToolResult::text(jsonText(entityJson(requireEntity(scene, arguments["entityId"]))));
    };
    return tool;
}

// Takes the workspace only to match the other factories. The answer comes from the type
// declarations alone, so this tool needs no readable project file.
McpTool listComponentTypes(McpWorkspace&) {
    McpTool tool{"list_component_types",
                 "Component types",
                 "Lists the component types with each field's JSON type, range and allowed values, for add_component "
                 "and update_component.",
                 objectSchema({{"type", property("string", "Only this type.")}}),
                 {},
                 true};
    tool.call = [](const Json& arguments) {
        Json types = Json::array();
        const std::string only = arguments.value("type", std::string());
        for (const ComponentType* type : componentTypes()) {
            if (only.empty() || only == type->name) {
                Json schema = fieldsSchema(*type);
                schema["multiple"] = type->multiple;
                if (!type->requiredType.empty()) {
                    schema["requires"] = type->requiredType;
                }
                // These are the values of the type's blank record. add_component starts from the
                // catalogue entry when there is one, so a newly added component can differ from
                // what is shown here.
                schema["defaults"] = writeComponent(*type->blank());
                types.push_back(std::move(schema));
            }
        }
        // With a list of known types, this is empty only when the requested name matched none of
        // them. The call is made for its exception, which names the valid types.
        if (types.empty()) {
            requireComponentType(only);
        }
        return McpToolResult::text(jsonText(types));
    };
    return tool;
}

McpTool createEntity(McpWorkspace& workspace) {
    McpTool tool{
        "create_entity", "Create entity",
        "Creates an entity with a Transform (at `position` when given) and optional components, at the top level or "
        "under a parent. Answers with the new entity's id.",
        objectSchema({{"name", property("string", "The entity's name.")},
                      {"sceneId", sceneIdProperty()},
                      {"parentId", property("string", "Id of the parent entity; top level when left out.")},
                      {"position", objectSchema({{"x", property("number", "World x in pixels.")},
                                                 {"y", property("number", "World y in pixels.")}},
                                                {"x", "y"})},
                      {"components",
                       {{"type", "array"},
                        {"description", "Components to add: each an object with `type` and optionally `fields`."},
                        {"items", objectSchema({{"type", componentTypeProperty()},
                                                {"fields", componentFieldsProperty("Field values by name.")}},
                                               {"type"})}}}},
                     {"name"})};
    tool.call = [&workspace](const Json& arguments) {
        // Entity, position and components form one edit, so a bad component name or field leaves
        // no half-built entity in the file.
        const std::string id =
            editScene(workspace, arguments, [&](Scene& scene, const SceneData&, const ProjectData& project) {
                std::optional<std::string> parentId;
                if (arguments.contains("parentId")) {
                    parentId = arguments["parentId"].get<std::string>();
                    // Checked before the entity is created so that a wrong parent gives the
                    // message that points to get_scene_tree.
                    requireEntity(scene.data(), *parentId);
                }
                const EntityPtr created = scene.createEntity(arguments["name"], parentId);
                if (arguments.contains("position")) {
                    const auto& transform = *created->transform();
                    // Component records are replaced, not changed in place: the Transform is
                    // cloned, the clone gets the position and updateComponent puts it back. The
                    // cast is sound because the clone comes from a TransformComponent.
                    auto moved = std::static_pointer_cast<TransformComponent>(transform.clone());
                    moved->position =
                        Vector2{arguments["position"]["x"].get<double>(), arguments["position"]["y"].get<double>()};
                    scene.updateComponent(created->id, moved);
                }
                for (const Json& wanted : arguments.value("components", Json::array())) {
                    const ComponentType& type = requireComponentType(wanted["type"]);
                    // Looked up again on each pass, from the working scene, so newComponents sees
                    // what earlier passes added. Asking twice for a type that allows only one is
                    // therefore refused the second time, and a component that depends on another
                    // can follow it in the list.
                    const EntityData& entity = requireEntity(scene.data(), created->id);
                    std::vector<ComponentPtr> components = type.name == "Transform"
                                                               ? std::vector<ComponentPtr>{}
                                                               : newComponents(type, entity, project.settings);
                    // The new entity already has a Transform, so its current one is cloned instead
                    // of adding another. `fields` thus land on top of the `position` argument: a
                    // position of (1, 2) followed by Transform fields that set only x to 5 gives
                    // (5, 2).
                    if (type.name == "Transform") {
                        components.push_back(entity.transform()->clone());
                    }
                    for (auto& component : components) {
                        // The caller's fields belong to the requested type. Companion components
                        // from the catalogue entry keep their defaults, as their fields may have
                        // other names.
                        if (component->type() == type.name && wanted.contains("fields")) {
                            auto copy = component->clone();
                            applyFields(*copy, type, wanted["fields"]);
                            component = std::move(copy);
                        }
                        scene.updateComponent(created->id, component);
                    }
                }
                return created->id;
            });
        return McpToolResult::text("Created entity " + arguments["name"].get<std::string>() + " with id " + id + ".");
    };
    return tool;
}

McpTool updateEntity(McpWorkspace& workspace) {
    McpTool tool{"update_entity", "Rename or change entity",
                 "Renames an entity or changes whether it is enabled (given to its descendants too), its tags or its "
                 "layer.",
                 objectSchema({{"entityId", entityIdProperty()},
                               {"sceneId", sceneIdProperty()},
                               {"name", property("string", "The new name.")},
                               {"enabled", property("boolean", "Whether the entity takes part in the game.")},
                               {"tags", {{"type", "array"}, {"items", {{"type", "string"}}}, {"description", "Tags."}}},
                               {"layer", property("string", "The physics and sorting layer.")}},
                              {"entityId"})};
    tool.call = [&workspace](const Json& arguments) {
        editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData& project) {
            requireEntity(data, arguments["entityId"]);
            // Only arguments that are present are filled in; the others stay unset, which keeps
            // "not mentioned" apart from a real value such as enabled = false or an empty tag
            // list.
            EntityUpdate update;
            if (arguments.contains("name")) {
                update.name = arguments["name"].get<std::string>();
            }
            if (arguments.contains("enabled")) {
                update.enabled = arguments["enabled"].get<bool>();
            }
            if (arguments.contains("tags")) {
                update.tags = arguments["tags"].get<std::vector<std::string>>();
            }
            if (arguments.contains("layer")) {
                update.layer = arguments["layer"].get<std::string>();
                // The check sits here because the layer names live in the project settings, while
                // the Scene is built from the scene record alone. It runs before updateEntity, so
                // a wrong layer stops the other changes too.
                requireLayer(project, *update.layer);
            }
            scene.updateEntity(arguments["entityId"].get<std::string>(), update);
            return 0;
        });
        return McpToolResult::text("Updated entity " + arguments["entityId"].get<std::string>() + ".");
    };
    return tool;
}

McpTool reparentEntity(McpWorkspace& workspace) {
    McpTool tool{"reparent_entity", "Reparent entity",
                 "Moves an entity (with its subtree) under another entity, or to the top level when parentId is null.",
                 objectSchema({{"entityId", entityIdProperty()},
                               {"parentId",
                                {{"type", {"string", "null"}},
                                 {"description", "The new parent's id, or null for the top level."}}},
                               {"sceneId", sceneIdProperty()}},
                              {"entityId", "parentId"})};
    tool.call = [&workspace](const Json& arguments) {
        editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData&) {
            requireEntity(data, arguments["entityId"]);
            std::optional<std::string> parentId;
            // parentId is required although it may be null, so moving to the top level has to be
            // asked for explicitly and cannot happen by leaving the argument out.
            if (arguments["parentId"].is_string()) {
                parentId = arguments["parentId"].get<std::string>();
                requireEntity(data, *parentId);
            }
            scene.reparent(arguments["entityId"].get<std::string>(), parentId);
            return 0;
        });
        return McpToolResult::text("Moved entity " + arguments["entityId"].get<std::string>() + ".");
    };
    return tool;
}

McpTool duplicateEntity(McpWorkspace& workspace) {
    McpTool tool{"duplicate_entity", "Duplicate entity",
                 "Copies an entity and its subtree with fresh ids next to the original. Answers with the copy's id.",
                 objectSchema({{"entityId", entityIdProperty()}, {"sceneId", sceneIdProperty()}}, {"entityId"})};
    tool.call = [&workspace](const Json& arguments) {
        const std::string id =
            editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData&) {
                requireEntity(data, arguments["entityId"]);
                // The id is copied out as a string, since the duplicate belongs to a Scene that is
                // gone once editScene returns.
                return scene.duplicate(arguments["entityId"].get<std::string>())->id;
            });
        return McpToolResult::text("Duplicated entity " + arguments["entityId"].get<std::string>() +
                                   "; the copy's id is " + id + ".");
    };
    return tool;
}

McpTool deleteEntity(McpWorkspace& workspace) {
    McpTool tool{"delete_entity", "Delete entity", "Deletes an entity and all its descendants.",
                 objectSchema({{"entityId", entityIdProperty()}, {"sceneId", sceneIdProperty()}}, {"entityId"})};
    tool.call = [&workspace](const Json& arguments) {
        const std::size_t removed =
            editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData&) {
                requireEntity(data, arguments["entityId"]);
                // `data` is the scene as loaded and is not affected by the edit, so the difference
                // counts the entity together with its descendants: 10 before and 7 after reports 3
                // removed.
                const std::size_t before = data.entities.size();
                scene.deleteEntity(arguments["entityId"].get<std::string>());
                return before - scene.data().entities.size();
            });
        return McpToolResult::text("Deleted entity " + arguments["entityId"].get<std::string>() + " (" +
                                   std::to_string(removed) + (removed == 1 ? " entity" : " entities") + " removed).");
    };
    return tool;
}

McpTool addComponent(McpWorkspace& workspace) {
    McpTool tool{
        "add_component", "Add component",
        "Adds a component to an entity, with the editor's defaults overlaid by `fields`. Scripts and colliders "
        "may be added several times; each gets an id. list_component_types gives every field.",
        objectSchema({{"entityId", entityIdProperty()},
                      {"type", componentTypeProperty()},
                      {"fields", componentFieldsProperty("Field values by name; the rest keep their defaults.")},
                      {"sceneId", sceneIdProperty()}},
                     {"entityId", "type"})};
    tool.call = [&workspace](const Json& arguments) {
        const std::string id =
            editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData& project) {
                const EntityData& entity = requireEntity(data, arguments["entityId"]);
                const ComponentType& type = requireComponentType(arguments["type"]);
                // Refused here rather than in newComponents so that the message can point to
                // update_component, the tool that does change a Transform.
                if (type.name == "Transform") {
                    throw McpToolError("Every entity has a Transform; change it with update_component.");
                }
                std::string added;
                // newComponents builds the whole list before anything is added, and `entity`
                // refers to the scene as loaded, so the updates in this loop do not disturb
                // either.
                for (auto component : newComponents(type, entity, project.settings)) {
                    if (component->type() == type.name) {
                        auto copy = component->clone();
                        applyFields(*copy, type, arguments.value("fields", Json::object()));
                        // Remembers the id of the requested component, not of a companion added
                        // with it. It stays empty for types without ids, and the answer then
                        // leaves the id out.
                        added = copy->id;
                        component = std::move(copy);
                    }
                    scene.updateComponent(entity.id, component);
                }
                return added;
            });
        return McpToolResult::text("Added " + arguments["type"].get<std::string>() + " to " +
                                   arguments["entityId"].get<std::string>() +
                                   (id.empty() ? std::string(".") : " with component id " + id + "."));
    };
    return tool;
}

McpTool updateComponent(McpWorkspace& workspace) {
    McpTool tool{"update_component", "Update component",
                 "Changes fields of a component of an entity. An object given for an object field (such as a "
                 "position) changes only the keys it names. Scripts and colliders are named by componentId when the "
                 "entity has several.",
                 objectSchema({{"entityId", entityIdProperty()},
                               {"type", componentTypeProperty()},
                               {"componentId", property("string", "Id of the script or collider.")},
                               {"fields", componentFieldsProperty("Field values by name.")},
                               {"sceneId", sceneIdProperty()}},
                              {"entityId", "type", "fields"})};
    tool.call = [&workspace](const Json& arguments) {
        editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData&) {
            const EntityData& entity = requireEntity(data, arguments["entityId"]);
            const ComponentType& type = requireComponentType(arguments["type"]);
            // Cloned because the found component belongs to the loaded project, which the file
            // object may hand out again. Changing it directly would make an edit visible that was
            // refused or never written.
            auto copy = requireComponent(entity, type, arguments).clone();
            applyFields(*copy, type, arguments["fields"]);
            scene.updateComponent(entity.id, std::move(copy));
            return 0;
        });
        return McpToolResult::text("Updated " + arguments["type"].get<std::string>() + " of " +
                                   arguments["entityId"].get<std::string>() + ".");
    };
    return tool;
}

McpTool removeComponent(McpWorkspace& workspace) {
    McpTool tool{"remove_component", "Remove component",
                 "Removes a component from an entity (every component of the type, or the script or collider named by "
                 "componentId). The Transform cannot be removed.",
                 objectSchema({{"entityId", entityIdProperty()},
                               {"type", componentTypeProperty()},
                               {"componentId", property("string", "Id of the script or collider.")},
                               {"sceneId", sceneIdProperty()}},
                              {"entityId", "type"})};
    tool.call = [&workspace](const Json& arguments) {
        editScene(workspace, arguments, [&](Scene& scene, const SceneData& data, const ProjectData&) {
            const EntityData& entity = requireEntity(data, arguments["entityId"]);
            const ComponentType& type = requireComponentType(arguments["type"]);
            // Tested before the component is looked up, so the Transform is protected whatever
            // componentId says.
            if (type.name == "Transform") {
                throw McpToolError("The Transform cannot be removed; every entity needs one.");
            }
            requireComponent(entity, type, Json{{"componentId", arguments.value("componentId", std::string())}});
            // No id is passed on as an absent optional, not as an empty string, which would read
            // as an id to look for. The optional holds only a view of `given`, so that string has
            // to be a named local that lives until removeComponent returns.
            std::optional<std::string_view> componentId;
            const std::string given = arguments.value("componentId", std::string());
            if (!given.empty()) {
                componentId = given;
            }
            scene.removeComponent(entity.id, type.name, componentId);
            return 0;
        });
        return McpToolResult::text("Removed " + arguments["type"].get<std::string>() + " from " +
                                   arguments["entityId"].get<std::string>() + ".");
    };
    return tool;
}

McpTool createPrefabTool(McpWorkspace& workspace) {
    McpTool tool{"create_prefab", "Create prefab",
                 "Saves an entity and its descendants as a new prefab. The scene is not changed. Answers with the "
                 "prefab's id.",
                 objectSchema({{"entityId", entityIdProperty("Id of the prefab's root entity.")},
                               {"name", property("string", "The prefab's name; the entity's name when left out.")},
                               {"sceneId", sceneIdProperty()}},
                              {"entityId"})};
    tool.call = [&workspace](const Json& arguments) {
        // Does not use editScene because the change goes to the project's prefab list and the
        // scene stays as it is. The translation of SceneError is repeated here for that reason.
        const ProjectPtr project = workspace.file().load();
        const SceneData& scene = *project->scenes[sceneIndex(*project, arguments)];
        requireEntity(scene, arguments["entityId"]);
        // Stays empty when no name is given, which leaves the choice of name to createPrefab.
        std::optional<std::string> name;
        if (arguments.contains("name")) {
            name = arguments["name"].get<std::string>();
        }
        PrefabPtr prefab;
        try {
            prefab = createPrefab(scene, arguments["entityId"].get<std::string>(), name);
        } catch (const SceneError& error) {
            throw McpToolError(error.what());
        }
        workspace.file().commit(withPrefabAdded(*project, prefab));
        return McpToolResult::text("Created prefab " + prefab->name + " with id " + prefab->id + ".");
    };
    return tool;
}

McpTool instantiatePrefabTool(McpWorkspace& workspace) {
    McpTool tool{"instantiate_prefab", "Instantiate prefab",
                 "Adds a copy of a prefab's entities to a scene (fresh ids, linked to the prefab), its root at "
                 "`position` when given. Answers with the new root's id.",
                 objectSchema({{"prefabId", property("string", "Id of the prefab (see get_project_summary).")},
                               {"position", objectSchema({{"x", property("number", "World x in pixels.")},
                                                          {"y", property("number", "World y in pixels.")}},
                                                         {"x", "y"})},
                               {"sceneId", sceneIdProperty()}},
                              {"prefabId"})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        const std::size_t index = sceneIndex(*project, arguments);
        // Points into the loaded project, so it stays valid for the later uses only while
        // `project` is held.
        const PrefabData* prefab = findPrefab(*project, arguments["prefabId"].get<std::string>());
        if (!prefab) {
            throw McpToolError("There is no prefab " + arguments["prefabId"].get<std::string>() + ".");
        }
        std::optional<Vector2> position;
        if (arguments.contains("position")) {
            position = Vector2{arguments["position"]["x"].get<double>(), arguments["position"]["y"].get<double>()};
        }
        PrefabInstance instance;
        // instantiatePrefab gives back a finished scene record instead of editing a Scene, so this
        // tool goes around editScene and translates the engine's errors itself. `instance` is
        // declared outside the block because the commit and the answer still need it.
        try {
            instance =
                instantiatePrefab(project->scenes[index], *prefab, position, scriptPropertyKindsOf(project->assets));
            Scene check(instance.scene); // refuse a result that breaks the hierarchy rules before writing it
        } catch (const SceneError& error) {
            throw McpToolError(error.what());
        }
        workspace.file().commit(withScene(*project, index, instance.scene));
        return McpToolResult::text("Added an instance of " + prefab->name + "; its root is " + instance.rootId + ".");
    };
    return tool;
}

McpTool createSceneTool(McpWorkspace& workspace) {
    McpTool tool{"create_scene", "Create scene",
                 "Adds an empty scene to the project, and makes it the active scene when asked. Answers with its id.",
                 objectSchema({{"name", property("string", "The scene's name.")},
                               {"makeActive", property("boolean", "Make it the scene the game starts with.")}},
                              {"name"})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        const ScenePtr scene = Scene::create(arguments["name"].get<std::string>());
        // Copied before the scene is appended, so the cached project does not gain a scene that a
        // failed commit never wrote.
        auto copy = std::make_shared<ProjectData>(*project);
        copy->scenes.push_back(scene);
        // Without makeActive the active scene stays as it was, and later calls that omit sceneId
        // go on using that one rather than the new scene.
        if (arguments.value("makeActive", false)) {
            copy->activeSceneId = scene->id;
        }
        workspace.file().commit(copy);
        return McpToolResult::text("Created scene " + scene->name + " with id " + scene->id + ".");
    };
    return tool;
}

McpTool setActiveScene(McpWorkspace& workspace) {
    McpTool tool{"set_active_scene", "Set active scene",
                 "Makes a scene the active one: the scene the game starts with and the tools use by default.",
                 objectSchema({{"sceneId", property("string", "Id of the scene.")}}, {"sceneId"})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        // An unknown id is refused here with the list of scenes, so activeSceneId cannot be set to
        // a scene that does not exist. An empty string resolves to the current active scene, or to
        // the first when there is none.
        const std::size_t index = sceneIndex(*project, arguments);
        auto copy = std::make_shared<ProjectData>(*project);
        copy->activeSceneId = project->scenes[index]->id;
        workspace.file().commit(copy);
        return McpToolResult::text(project->scenes[index]->name + " is now the active scene.");
    };
    return tool;
}

McpTool updateProjectSettings(McpWorkspace& workspace) {
    McpTool tool{
        "update_project_settings", "Project settings",
        "Renames the project or changes its settings: `width` and `height` (the game's resolution when no "
        "camera gives one), `backgroundColor`, `gridSize`, `layers`, `collisionMatrix`, `audioMixer`.",
        objectSchema(
            {{"name", property("string", "The project's new name.")},
             {"fields", {{"type", "object"}, {"description", "Settings by name; the rest stay as they are."}}}})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        // The name and the settings are both changed in this one copy. If a field or a rule is
        // refused below, the copy is dropped and the new name goes with it.
        auto copy = std::make_shared<ProjectData>(*project);
        if (arguments.contains("name")) {
            copy->name = arguments["name"].get<std::string>();
        }
        // Settings take the same route as component fields, so clamping, option checks and the
        // merging of objects apply here too. An array such as the layer list replaces the old one
        // whole.
        applyRecordFields(&copy->settings, recordInfoOf<ProjectSettings>(), "the project settings",
                          arguments.value("fields", Json::object()));
        // Comes after all fields are set, so rules are judged on the final combination and not on
        // a state in between, and before the commit, so refused settings never reach the file.
        checkSettings(copy->settings);
        workspace.file().commit(copy);
        return McpToolResult::text("Updated the project settings.");
    };
    return tool;
}

} // namespace

// Collects the tools of this group. The tools that use the workspace keep a reference to it rather
// than a copy, so it must exist for as long as the returned tools can be called.
std::vector<McpTool> sceneTools(McpWorkspace& workspace) {
    return {getProjectSummary(workspace),  getSceneTree(workspace),          getEntity(workspace),
            listComponentTypes(workspace), createEntity(workspace),          updateEntity(workspace),
            reparentEntity(workspace),     duplicateEntity(workspace),       deleteEntity(workspace),
            addComponent(workspace),       updateComponent(workspace),       removeComponent(workspace),
            createPrefabTool(workspace),   instantiatePrefabTool(workspace), createSceneTool(workspace),
            setActiveScene(workspace),     updateProjectSettings(workspace)};
}

} // namespace zantu::mcp
