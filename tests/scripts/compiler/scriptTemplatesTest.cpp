/*
 * Verifies the built-in script templates, from their catalogue data to the source they generate.
 * The checks go from cheap to costly: ids, categories and fallbacks first, then the generated
 * text, then a real compile and a type check through the shared compiler. The compile test
 * flattens each inspector field into one line of text with describe() and compares the result with
 * kExpectedFields. That table is keyed by template id, so adding, renaming or changing a template
 * means updating it as well.
 */
#include "scripts/compiler/scriptTemplates.h"

#include "sharedCompiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace zantu::scripts {
namespace {

using testing::sharedCompiler;

// %g drops trailing zeros, so 5.0 prints as "5" and 0.25 as "0.25", which is the form the expected
// table uses. It keeps six significant digits, so values differing only beyond that would compare
// equal.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

/// One inspector field as "name|label|type|default|bounds", for comparing whole lists at a glance.
std::string describe(const ScriptPropertyMetadata& property) {
    std::ostringstream out;
    out << property.name << "|" << property.label << "|" << property.type << "|";
    // Each alternative needs its own compile-time branch, because the lambda is instantiated once
    // per type and value.x would not compile for a double or a string. The last branch takes
    // whatever remains, which must have x and y.
    std::visit(
        [&out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // An empty default prints as null without quotes, as the entity and prefab fields in
            // the table expect.
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, double>) {
                out << number(value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The quotes keep an empty string visible: nextScene ends in "" and not in
                // nothing.
                out << '"' << value << '"';
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (value ? "true" : "false");
            } else {
                out << "(" << number(value.x) << "," << number(value.y) << ")";
            }
        },
        property.defaultValue);
    // Tests whether a bound is present, not its value, so a minimum of 0 still prints as "min 0".
    // An absent bound prints nothing, which makes the table strict both ways: "moveSpeed|Move
    // Speed|number|5" fails if the field gains a minimum.
    if (property.min) {
        out << "|min " << number(*property.min);
    }
    if (property.max) {
        out << "|max " << number(*property.max);
    }
    // The order is fixed as min, max, step, so a default of 5 with minimum 0 and step 0.5 reads
    // "5|min 0|step 0.5".
    if (property.step) {
        out << "|step " << number(*property.step);
    }
    return out.str();
}

// The inspector fields each template must expose, with their labels, kinds, defaults and bounds.
const std::map<std::string, std::vector<std::string>> kExpectedFields = {
    {"empty-script", {}},
    {"basic-script", {"logLifecycle|Log Lifecycle|boolean|true"}},
    {"game-manager",
     {"score|Score|number|0|min 0", R"(nextScene|Next Scene|string|"")", R"(pauseAction|Pause Action|string|"Pause")"}},
    {"platformer-controller",
     {"moveSpeed|Move Speed|number|5|min 0|step 0.5", "jumpForce|Jump Force|number|12|min 0|step 0.5",
      "flipSprite|Flip Sprite|boolean|true", R"(idleAnimation|Idle Animation|string|"Idle")",
      R"(walkAnimation|Walk Animation|string|"Walk")", R"(jumpAnimation|Jump Animation|string|"Jump")"}},
    {"top-down-controller",
     {"moveSpeed|Move Speed|number|5", "flipSprite|Flip Sprite|boolean|true",
      R"(idleAnimation|Idle Animation|string|"Idle")", R"(walkAnimation|Walk Animation|string|"Walk")"}},
    {"character-health",
     {"maxHealth|Max Health|number|100|min 1", "currentHealth|Current Health|number|100|min 0",
      "invulnerabilityTime|Invulnerability Time|number|0.25|min 0"}},
    {"camera-follow",
     {"target|Target|entity|null", "offset|Offset|vector2|(0,0)", "smoothness|Smoothness|number|8|min 0|max 30",
      "followSpeed|Follow Speed|number|1000|min 0", "deadZone|Dead Zone|vector2|(24,16)",
      "useBounds|Use Bounds|boolean|false", "boundsMin|Bounds Min|vector2|(-1000,-1000)",
      "boundsMax|Bounds Max|vector2|(1000,1000)"}},
    {"camera-shake", {"duration|Duration|number|0.25", "intensity|Intensity|number|8"}},
    {"collectible",
     {R"(collectorName|Collector Name|string|"Player")", "scoreValue|Score Value|number|1",
      "playAudio|Play Audio|boolean|true"}},
    {"projectile",
     {"direction|Direction|vector2|(1,0)", "speed|Speed|number|12", "damage|Damage|number|10",
      "lifetime|Lifetime|number|3"}},
    {"moving-platform",
     {"startPoint|Start Point|vector2|(-100,0)", "endPoint|End Point|vector2|(100,0)", "speed|Speed|number|60",
      "loop|Loop|boolean|true", "pingPong|Ping Pong|boolean|true", "waitTime|Wait Time|number|0.5"}},
    {"teleporter",
     {"target|Target|entity|null", R"(travelerName|Traveler Name|string|"Player")", "offset|Offset|vector2|(0,0)"}},
    {"scene-transition",
     {R"(sceneName|Scene Name|string|"NextScene")", R"(travelerName|Traveler Name|string|"Player")"}},
    {"object-spawner",
     {"prefab|Prefab|prefab|null", "spawnInterval|Spawn Interval|number|1|min 0.05",
      "maximumActiveObjects|Maximum Active Objects|number|10|min 1|step 1", "spawnOffset|Spawn Offset|vector2|(0,0)",
      "autoStart|Auto Start|boolean|true"}},
    {"damage-area", {"damage|Damage|number|10", R"(targetLayer|Target Layer|string|"Player")"}},
    {"checkpoint", {R"(playerTag|Player Tag|string|"Player")"}},
    {"pickup", {R"(pickupId|Pickup ID|string|"health")", "amount|Amount|number|1"}},
    {"enemy-patrol",
     {"pointA|Point A|vector2|(-100,0)", "pointB|Point B|vector2|(100,0)", "movementSpeed|Movement Speed|number|3",
      "waitTime|Wait Time|number|0.5", "flipSprite|Flip Sprite|boolean|true",
      R"(walkAnimation|Walk Animation|string|"Walk")"}},
    {"enemy-follow",
     {"target|Target|entity|null", "detectionDistance|Detection Distance|number|300",
      "stopDistance|Stop Distance|number|24", "movementSpeed|Movement Speed|number|3"}},
    {"basic-enemy-ai",
     {"target|Target|entity|null", "patrolStart|Patrol Start|vector2|(-100,0)", "patrolEnd|Patrol End|vector2|(100,0)",
      "patrolSpeed|Patrol Speed|number|2", "chaseSpeed|Chase Speed|number|4",
      "detectionDistance|Detection Distance|number|180"}},
    {"timer", {"duration|Duration|number|1", "loop|Loop|boolean|false", "autoStart|Auto Start|boolean|true"}},
    {"destroy-after-time", {"lifetime|Lifetime|number|2"}},
    {"rotate-object", {"degreesPerSecond|Degrees Per Second|number|90"}},
    {"event-listener", {R"(eventName|Event Name|string|"player-died")"}},
};

TEST(ScriptTemplates, CatalogueIsCompleteAndOrdered) {
    const auto templates = scriptTemplates();
    ASSERT_EQ(templates.size(), 24u);
    EXPECT_EQ(templates.front().id, "empty-script");
    EXPECT_EQ(templates.back().id, "event-listener");

    // Categories appear in display order, each template in a known one, and ids are unique.
    const auto categories = scriptTemplateCategories();
    // Together with the size check above and the table lookup below, unique ids tie the 24
    // templates one to one to the 24 entries of kExpectedFields.
    std::set<std::string_view> ids;
    std::size_t lastCategory = 0;
    for (const ScriptTemplate& entry : templates) {
        SCOPED_TRACE(entry.id);
        EXPECT_TRUE(ids.insert(entry.id).second);
        const auto category = std::find(categories.begin(), categories.end(), entry.category);
        // Fatal, because the index computed next would be meaningless for a category that was not
        // found.
        ASSERT_NE(category, categories.end());
        const std::size_t index = static_cast<std::size_t>(category - categories.begin());
        // Equal indexes are allowed since templates may share a category: 0, 0, 1 passes, while 0,
        // 1, 0 fails because a category resumes after another has begun.
        EXPECT_GE(index, lastCategory);
        lastCategory = index;
        EXPECT_FALSE(entry.name.empty());
        EXPECT_TRUE(entry.description.ends_with("."));
        // The map is keyed by std::string without a transparent comparator, so the id is converted
        // for the lookup.
        EXPECT_EQ(kExpectedFields.count(std::string(entry.id)), 1u);
    }
    EXPECT_EQ(scriptTemplate("object-spawner").defaultName, "Spawner");
    EXPECT_EQ(scriptTemplate("timer").name, "Timer Example");
    // An unknown id yields the empty script instead of an error; newScript() is held to the same
    // fallback below.
    EXPECT_EQ(scriptTemplate("no-such-template").id, "empty-script");
}

TEST(ScriptTemplates, GeneratedSourcesAreNamedAfterTheClass) {
    for (const ScriptTemplate& entry : scriptTemplates()) {
        SCOPED_TRACE(entry.id);
        const std::string source = entry.generate("HeroScript");
        EXPECT_NE(source.find("export default class HeroScript extends Script"), std::string::npos);
        EXPECT_NE(source.find("from \"@engine/runtime\""), std::string::npos);
        // The class name placeholder must be replaced everywhere, including inside string
        // literals, which the two checks after the loop look at.
        EXPECT_EQ(source.find("__ScriptClass__"), std::string::npos);
        EXPECT_EQ(source.find('\t'), std::string::npos);
        std::istringstream lines(source);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t indent = line.find_first_not_of(' ');
            // Blank lines give npos and are skipped, which also keeps line[indent] in range. Lines
            // starting with '*' are exempt because the continuation of a block comment sits one
            // space in, so its indent is not a multiple of four.
            if (indent != std::string::npos && line[indent] != '*') {
                EXPECT_EQ(indent % 4, 0u) << line;
            }
        }
    }
    EXPECT_NE(scriptTemplate("basic-script").generate("Hero").find("\"Hero started\""), std::string::npos);
    EXPECT_NE(
        scriptTemplate("platformer-controller").generate("Hero").find("\"Hero requires a Rigidbody2D component\""),
        std::string::npos);
}

TEST(ScriptTemplates, NewScriptNamesTheFileAndClass) {
    // The surrounding spaces are trimmed before naming, while the inner space stays in the file
    // name and only separates words in the class name.
    const NewScript script = newScript(" player move ", "rotate-object");
    EXPECT_EQ(script.fileName, "player move.ts");
    EXPECT_EQ(script.className, "PlayerMove");
    EXPECT_EQ(script.templateId, "rotate-object");
    EXPECT_NE(script.sourceText.find("export default class PlayerMove extends Script"), std::string::npos);

    const NewScript fallback = newScript("Thing", "unknown-template");
    // The returned id is that of the template really used, not the one asked for, so a caller can
    // tell that the fallback applied.
    EXPECT_EQ(fallback.templateId, "empty-script");
    EXPECT_EQ(fallback.sourceText, scriptTemplate("empty-script").generate("Thing"));
}

TEST(ScriptTemplates, EveryTemplateCompilesAndExposesItsFields) {
    for (const ScriptTemplate& entry : scriptTemplates()) {
        SCOPED_TRACE(entry.id);
        // The default name serves as both file and class name, so object-spawner is compiled as
        // Spawner.ts with a class called Spawner.
        const std::string name = std::string(entry.defaultName) + ".ts";
        const ScriptCompileResult result = testing::compile(name, entry.generate(entry.defaultName));
        // The streamed operand is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(result.diagnostics.empty()) << result.diagnostics.front();
        EXPECT_TRUE(result.compiledSource.has_value());
        std::vector<std::string> fields;
        for (const ScriptPropertyMetadata& property : result.scriptProperties) {
            fields.push_back(describe(property));
        }
        // Comparing vectors checks order as well as content: fields must appear in the order the
        // table lists them. A template without a table entry makes at() throw, which fails the
        // test.
        EXPECT_EQ(fields, kExpectedFields.at(std::string(entry.id)));
    }
}

TEST(ScriptTemplates, EveryTemplateTypeChecksAgainstTheEngineDeclarations) {
    std::vector<ScriptSource> scripts;
    for (const ScriptTemplate& entry : scriptTemplates()) {
        scripts.push_back({"scripts/" + std::string(entry.defaultName) + ".ts", entry.generate(entry.defaultName)});
    }
    // All templates go into a single call, unlike the compile test, which handles them one by one.
    // A diagnostic names its file, which leads back to the template through its default name.
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow(scripts);
    for (const ScriptDiagnostic& diagnostic : result.diagnostics) {
        ADD_FAILURE() << diagnostic.file << ":" << diagnostic.line << ":" << diagnostic.column << ": "
                      << diagnostic.message;
    }
}

} // namespace
} // namespace zantu::scripts
