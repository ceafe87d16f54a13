/*
 * Reduces a project document to a small JSON picture: a background, a view box and a list of
 * coloured or image-filled rectangles. The helpers at the top read fields and turn missing or
 * mistyped ones into null, an empty string or a fallback, so the later steps can chain lookups
 * without checks. buildProjectPreview picks a scene and walks its entities once, taking the view
 * from the first suitable camera and a shape from each drawable sprite until the limit. Placements
 * resolves parent chains for both, and the view box is settled last because without a camera it
 * depends on the bounds of the shapes.
 */
#include "editor/launcher/projectPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu::editor {

namespace {

constexpr const char* kFallbackBackground = "#111613";
// Used for a shape that names an asset but has no valid tint; the next colour is for one that
// names no asset.
constexpr const char* kAssetColor = "#dbe6dc";
constexpr const char* kPlainColor = "#9fe870";

// Halves round away from zero: 3.14159 gives 3.14 and -0.125 gives -0.13.
double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Takes a # and three to eight hex digits. A colour name such as "red" fails, and the callers then
// use their own default.
bool isHexColor(const Json& value) {
    static const std::regex pattern("^#[0-9a-fA-F]{3,8}$");
    return value.is_string() && std::regex_match(value.get_ref<const std::string&>(), pattern);
}

// The result points into the document and is valid only while that stays unchanged. A key that
// holds JSON null gives a pointer to that null, not nullptr.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Numeric strings are not converted, so "12" gives the fallback. Infinities and NaN do too, which
// keeps them out of the bounds and sizes computed later.
double number(const Json& object, const char* key, double fallback) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return fallback;
    }
    const double n = value->get<double>();
    return std::isfinite(n) ? n : fallback;
}

// A missing key, a value of another type and a stored empty string all look the same to the
// caller: empty.
std::string text(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// Only an explicit false disables a record; a missing or non-boolean flag counts as enabled.
bool enabled(const Json& record) {
    const Json* value = member(record, "enabled");
    return value == nullptr || !value->is_boolean() || value->get<bool>();
}

// Gives the first match in list order. With mustBeEnabled set, a disabled component is passed over
// and a later enabled one of the same type can still be found.
const Json* component(const Json& entity, std::string_view type, bool mustBeEnabled) {
    const Json* list = member(entity, "components");
    if (list == nullptr || !list->is_array()) {
        return nullptr;
    }
    for (const Json& candidate : *list) {
        if (text(candidate, "type") == type && (!mustBeEnabled || enabled(candidate))) {
            return &candidate;
        }
    }
    return nullptr;
}

const Json* byId(const Json& project, const char* listKey, const std::string& id) {
    const Json* list = member(project, listKey);
    // An empty id must not be searched for: text gives an empty string for items without an id, so
    // the first such item would match.
    if (id.empty() || list == nullptr || !list->is_array()) {
        return nullptr;
    }
    for (const Json& item : *list) {
        if (text(item, "id") == id) {
            return &item;
        }
    }
    return nullptr;
}

// The defaults are the identity placement, which an entity without a Transform keeps.
struct Placement {
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
};

Placement localPlacement(const Json& entity) {
    Placement local;
    // A disabled Transform still places its entity, as the enabled flag is not asked for here.
    if (const Json* transform = component(entity, "Transform", false)) {
        static const Json empty = Json::object();
        const Json* position = member(*transform, "position");
        const Json* scale = member(*transform, "scale");
        local.x = number(position ? *position : empty, "x", 0);
        local.y = number(position ? *position : empty, "y", 0);
        local.scaleX = number(scale ? *scale : empty, "x", 1);
        local.scaleY = number(scale ? *scale : empty, "y", 1);
        local.rotation = number(*transform, "rotation", 0);
    }
    return local;
}

/// World placements of a scene's entities; the parent's rotation does not turn the child's offset.
class Placements {
public:
    // Stores pointers to the entities, so the array must outlive this object and stay unmodified.
    // When an id occurs twice, the first entity is the one found as a parent.
    explicit Placements(const Json& entities) {
        if (!entities.is_array()) {
            return;
        }
        for (const Json& entity : entities) {
            const std::string id = text(entity, "id");
            if (!id.empty()) {
                m_entities.emplace(id, &entity);
            }
        }
    }

    Placement of(const Json& entity) {
        std::unordered_set<std::string> visiting;
        return resolve(entity, visiting);
    }

private:
    Placement resolve(const Json& entity, std::unordered_set<std::string>& visiting) {
        const std::string id = text(entity, "id");
        // Entities without an id would all share the empty key, so they are neither looked up nor
        // stored and are worked out anew each time.
        if (const auto known = m_cache.find(id); !id.empty() && known != m_cache.end()) {
            return known->second;
        }
        // Marked before climbing, so a parent link that leads back here, or straight to itself, is
        // treated as no parent and the recursion ends.
        visiting.insert(id);
        Placement world = localPlacement(entity);
        const std::string parentId = text(entity, "parentId");
        const auto parent = m_entities.find(parentId);
        // A parent cycle stops at the entity already visited.
        if (!parentId.empty() && parent != m_entities.end() && !visiting.contains(parentId)) {
            const Placement up = resolve(*parent->second, visiting);
            // The child's offset is stretched by the parent's scale, then moved by its position: a
            // parent at x 100 with scale 2 puts a child at offset 10 at 120. Scales multiply and
            // rotations add up.
            world.x = up.x + world.x * up.scaleX;
            world.y = up.y + world.y * up.scaleY;
            world.scaleX *= up.scaleX;
            world.scaleY *= up.scaleY;
            world.rotation += up.rotation;
        }
        if (!id.empty()) {
            m_cache.emplace(id, world);
        }
        return world;
    }

    std::unordered_map<std::string, const Json*> m_entities;
    std::unordered_map<std::string, Placement> m_cache;
};

/// The clip an animator starts with: its default clip, else its controller's default state's clip, else its
/// first clip.
std::string animatorClipId(const Json& project, const Json& animator) {
    if (std::string clip = text(animator, "defaultClipId"); !clip.empty()) {
        return clip;
    }
    if (const Json* controller = byId(project, "animatorControllers", text(animator, "controllerId"))) {
        const std::string stateId = text(*controller, "defaultStateId");
        if (const Json* states = member(*controller, "states"); states != nullptr && states->is_array()) {
            for (const Json& state : *states) {
                if (text(state, "id") == stateId) {
                    if (std::string clip = text(state, "clipId"); !clip.empty()) {
                        return clip;
                    }
                }
            }
        }
    }
    // Also reached when the controller, its default state or that state's clip is missing. Only
    // the first entry is looked at; if it is not a string, the result is empty.
    const Json* clips = member(animator, "clipIds");
    if (clips != nullptr && clips->is_array() && !clips->empty() && clips->front().is_string()) {
        return clips->front().get<std::string>();
    }
    return {};
}

// Finds a clip's opening sprite: the first frame's asset if it names one, else the first string
// value in a "sprite.assetId" track. Keyframes are taken in stored order, not sorted by time. A
// sprite track without a string value is skipped in favour of the next.
std::string clipSpriteAssetId(const Json& clip) {
    const Json* frames = member(clip, "frames");
    if (frames != nullptr && frames->is_array() && !frames->empty()) {
        if (std::string asset = text(frames->front(), "spriteAssetId"); !asset.empty()) {
            return asset;
        }
    }
    const Json* tracks = member(clip, "tracks");
    if (tracks == nullptr || !tracks->is_array()) {
        return {};
    }
    for (const Json& track : *tracks) {
        if (text(track, "property") != "sprite.assetId") {
            continue;
        }
        const Json* keyframes = member(track, "keyframes");
        if (keyframes == nullptr || !keyframes->is_array()) {
            continue;
        }
        for (const Json& keyframe : *keyframes) {
            if (const Json* value = member(keyframe, "value"); value != nullptr && value->is_string()) {
                return value->get<std::string>();
            }
        }
    }
    return {};
}

// The renderer's own asset wins over the animator's, and an animator counts even when disabled. An
// empty result means that no sprite could be named.
std::string spriteAssetId(const Json& project, const Json& entity, const Json& renderer) {
    if (std::string asset = text(renderer, "assetId"); !asset.empty()) {
        return asset;
    }
    const Json* animator = component(entity, "Animator", false);
    if (animator == nullptr) {
        return {};
    }
    const Json* clip = byId(project, "animations", animatorClipId(project, *animator));
    return clip == nullptr ? std::string() : clipSpriteAssetId(*clip);
}

/// The image crop of a sprite's asset, when the image is embedded as a data URL.
Json imageOf(const Json& project, const std::string& assetId, double width, double height) {
    const Json* asset = byId(project, "assets", assetId);
    if (asset == nullptr) {
        return nullptr;
    }
    const std::string type = text(*asset, "type");
    const Json* image = nullptr;
    const Json* frame = nullptr;
    if (type == "image" || type == "spritesheet") {
        image = asset;
    } else if (type == "sprite-frame") {
        // A sprite frame has no picture of its own here; it names a source asset that holds the
        // image, and its rect selects the part to show.
        frame = member(*asset, "spriteFrame");
        if (frame != nullptr) {
            image = byId(project, "assets", text(*frame, "sourceAssetId"));
        }
    }
    if (image == nullptr) {
        return nullptr;
    }
    const std::string src = text(*image, "src");
    // Any other source gives null, and the shape is then shown by its colour alone.
    if (!src.starts_with("data:image/")) {
        return nullptr;
    }
    // An asset that doesn't state its size is given that of the shape it fills.
    const double imageWidth = number(*image, "width", width);
    const double imageHeight = number(*image, "height", height);
    Json crop = {{"src", src},
                 {"sourceX", 0.0},
                 {"sourceY", 0.0},
                 {"sourceWidth", round2(imageWidth)},
                 {"sourceHeight", round2(imageHeight)},
                 {"imageWidth", round2(imageWidth)},
                 {"imageHeight", round2(imageHeight)}};
    // Without a rect the crop is the whole image. A rect of 16, 0, 16, 16 on a 64 by 32 image
    // changes only the source fields, while imageWidth and imageHeight stay 64 and 32. Rect fields
    // that are missing keep the whole-image values.
    if (const Json* rect = frame != nullptr ? member(*frame, "rect") : nullptr) {
        crop["sourceX"] = round2(number(*rect, "x", 0));
        crop["sourceY"] = round2(number(*rect, "y", 0));
        crop["sourceWidth"] = round2(number(*rect, "width", imageWidth));
        crop["sourceHeight"] = round2(number(*rect, "height", imageHeight));
    }
    return crop;
}

bool isPureWhite(std::string colour) {
    // The string is a private copy, so it can be lowered in place: "#FFF" becomes "#fff". The
    // unsigned char parameter matters, since tolower is undefined for negative values.
    std::transform(colour.begin(), colour.end(), colour.begin(), [](unsigned char c) { return std::tolower(c); });
    return colour == "#fff" || colour == "#ffffff" || colour == "#ffffffff";
}

Json box(double x, double y, double width, double height) {
    return {{"x", round2(x)}, {"y", round2(y)}, {"width", round2(width)}, {"height", round2(height)}};
}

} // namespace

Json buildProjectPreview(const Json& project) {
    // Lets number be called for an absent size, anchor or viewport and simply give its fallback.
    static const Json empty = Json::object();
    const Json* settingsValue = member(project, "settings");
    const Json& settings = settingsValue != nullptr ? *settingsValue : empty;
    const Json* background = member(settings, "backgroundColor");
    const std::string backgroundColor =
        background != nullptr && isHexColor(*background) ? background->get<std::string>() : kFallbackBackground;

    const Json* scene = byId(project, "scenes", text(project, "activeSceneId"));
    if (scene == nullptr) {
        const Json* scenes = member(project, "scenes");
        if (scenes != nullptr && scenes->is_array() && !scenes->empty()) {
            scene = &scenes->front();
        }
    }
    // The fixed view is 16:9 and centred on the origin: from -160 to 160 across and from -90 to 90
    // down.
    if (scene == nullptr) {
        return {{"backgroundColor", backgroundColor},
                {"sceneName", "Empty scene"},
                {"entityCount", 0},
                {"viewBox", box(-160, -90, 320, 180)},
                {"shapes", Json::array()}};
    }

    const Json* entitiesValue = member(*scene, "entities");
    static const Json noEntities = Json::array();
    const Json& entities = entitiesValue != nullptr && entitiesValue->is_array() ? *entitiesValue : noEntities;
    Placements placements(entities);

    Json shapes = Json::array();
    // Starting from reversed infinities makes the first shape set all four bounds without a
    // special case.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    std::optional<Json> cameraBox;
    for (const Json& entity : entities) {
        // A disabled entity gives neither a view nor a shape, but it still counts in entityCount
        // and still places its children.
        if (!enabled(entity)) {
            continue;
        }
        // The first enabled camera whose primary flag is not false wins. This comes before the
        // shape limit, so a camera listed after the last kept shape is still found.
        if (!cameraBox) {
            const Json* camera = component(entity, "Camera2D", true);
            const Json* primary = camera != nullptr ? member(*camera, "primary") : nullptr;
            if (camera != nullptr && (primary == nullptr || !primary->is_boolean() || primary->get<bool>())) {
                const Placement at = placements.of(entity);
                // The floor keeps a zero or negative zoom from dividing by zero or turning the
                // view inside out. At zoom 2 a 1280 by 720 viewport covers 640 by 360 units, so a
                // camera at 100, 50 gives a box starting at -220, -130.
                const double zoom = std::max(0.05, number(*camera, "zoom", 1));
                const Json* viewport = member(*camera, "viewport");
                const double viewWidth = number(viewport ? *viewport : empty, "x", number(settings, "width", 1280));
                const double viewHeight = number(viewport ? *viewport : empty, "y", number(settings, "height", 720));
                const double width = std::max(160.0, viewWidth / zoom);
                const double height = std::max(90.0, viewHeight / zoom);
                cameraBox = box(at.x - width / 2, at.y - height / 2, width, height);
            }
        }
        const Json* renderer = component(entity, "SpriteRenderer", true);
        if (renderer == nullptr || shapes.size() >= kPreviewShapeLimit) {
            continue;
        }
        const Placement at = placements.of(entity);
        const Json* size = member(*renderer, "size");
        // A negative scale mirrors the sprite but must not give a negative width: size 16 at scale
        // -2 is 32 wide. The minimum of 2 keeps very thin sprites visible.
        const double width = std::max(2.0, std::abs(number(size ? *size : empty, "x", 16) * at.scaleX));
        const double height = std::max(2.0, std::abs(number(size ? *size : empty, "y", 16) * at.scaleY));
        const Json* anchor = member(*renderer, "anchor");
        // The anchor is a fraction of the size, so 0.5 puts the position at the middle: a width of
        // 32 starts 16 to the left of it.
        const double x = at.x - width * number(anchor ? *anchor : empty, "x", 0.5);
        const double y = at.y - height * number(anchor ? *anchor : empty, "y", 0.5);

        const std::string assetId = spriteAssetId(project, entity, *renderer);
        const Json image = assetId.empty() ? Json() : imageOf(project, assetId, width, height);
        const Json* tint = member(*renderer, "tint");
        std::string color = tint != nullptr && isHexColor(*tint) ? tint->get<std::string>()
                                                                 : (assetId.empty() ? kPlainColor : kAssetColor);
        // White suits a tint laid over an image, but with no image to show it would leave a blank
        // white block, so the plain colour is used.
        if (!assetId.empty() && image.is_null() && isPureWhite(color)) {
            color = kPlainColor;
        }
        // Alpha is held between 0.16 and 1, so even a fully transparent sprite leaves a faint
        // mark.
        Json shape = {{"x", round2(x)},
                      {"y", round2(y)},
                      {"width", round2(width)},
                      {"height", round2(height)},
                      {"rotation", round2(at.rotation)},
                      {"color", color},
                      {"alpha", round2(std::clamp(number(*renderer, "alpha", 1), 0.16, 1.0))}};
        if (!image.is_null()) {
            shape["image"] = image;
        }
        shapes.push_back(std::move(shape));
        // The bounds grow from the unrounded, unrotated rectangle, and only from shapes that were
        // kept.
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x + width);
        maxY = std::max(maxY, y + height);
    }

    Json viewBox;
    if (cameraBox) {
        viewBox = *cameraBox;
    } else if (!shapes.empty()) {
        // Adds 32 units on each side, then widens the shorter direction to 16:9 so nothing is cut
        // off. Shapes spanning 400 by 100 give 464 by 164, which is wider than 16:9, so the height
        // grows to 261.
        double width = std::max(160.0, maxX - minX + 64);
        double height = std::max(90.0, maxY - minY + 64);
        if (width / height < 16.0 / 9.0) {
            width = height * 16.0 / 9.0;
        } else {
            height = width * 9.0 / 16.0;
        }
        viewBox = box((minX + maxX) / 2 - width / 2, (minY + maxY) / 2 - height / 2, width, height);
    } else {
        // With nothing to frame, the view is centred on the origin and only the width setting
        // counts: 1280 gives 1280 by 720, starting at -640, -360.
        const double width = std::max(320.0, number(settings, "width", 1280));
        const double height = width * 9.0 / 16.0;
        viewBox = box(-width / 2, -height / 2, width, height);
    }

    std::string sceneName = text(*scene, "name");
    if (sceneName.empty()) {
        sceneName = "Untitled scene";
    }
    return {{"backgroundColor", backgroundColor},
            {"sceneName", sceneName},
            {"entityCount", entities.size()},
            {"viewBox", viewBox},
            {"shapes", shapes}};
}

} // namespace zantu::editor
