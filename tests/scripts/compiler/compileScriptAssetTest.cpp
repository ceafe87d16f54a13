/*
 * Compiles single TypeScript sources and checks the parts of the result: CommonJS code, source
 * map, diagnostics and the properties read from decorators. One case also runs the code in a
 * JavaScript context and maps the position of a thrown error back to the script. A syntax error
 * withholds the code but still yields diagnostics and properties, while compilerFailed is kept for
 * a failure of the compiler itself.
 */
#include "scripts/compiler/compileScriptAsset.h"

#include "runtime/scripting/SourceMap.h"
#include "runtime/scripting/jsc/JsRuntime.h"
#include "sharedCompiler.h"

#include <gtest/gtest.h>

namespace zantu::scripts {
namespace {

using testing::compile;

// A decorated field, a field with non-ASCII text and a method let one source cover decorators,
// encoding and field output. The same text has to come back unchanged in sourcesContent.
const char* const kPlayer = R"(import { Script, property } from "@engine/runtime";

export default class Player extends Script {
    @property({ min: 0 })
    speed = 5;

    greeting = "héllo ✓";

    update(delta: number): void {
        this.transform.position.x += this.speed * delta;
    }
}
)";

TEST(CompileScriptAsset, ProducesACommonJsModuleWithASourceMap) {
    const ScriptCompileResult result = compile("Player.ts", kPlayer);
    EXPECT_EQ(result.assetId, "asset_Player.ts");
    EXPECT_EQ(result.name, "scripts/Player.ts");
    EXPECT_TRUE(result.diagnostics.empty());
    EXPECT_FALSE(result.compilerFailed);
    ASSERT_TRUE(result.compiledSource.has_value());
    const std::string& code = *result.compiledSource;
    EXPECT_NE(code.find("\"use strict\""), std::string::npos);
    EXPECT_NE(code.find("require(\"@engine/runtime\")"), std::string::npos);
    EXPECT_NE(code.find("exports.default = Player"), std::string::npos);
    EXPECT_NE(code.find("__decorate("), std::string::npos);
    // Fields are assigned in the constructor, not defined as class fields.
    EXPECT_NE(code.find("this.speed = 5;"), std::string::npos);
    EXPECT_NE(code.find("\"héllo ✓\""), std::string::npos);
    // The map is returned as data beside the code, so the code must not point to a map file.
    EXPECT_EQ(code.find("sourceMappingURL"), std::string::npos);
    EXPECT_NE(code.back(), '\n');
    EXPECT_NE(code.back(), ' ');

    ASSERT_TRUE(result.sourceMap.has_value());
    const ScriptSourceMap& map = *result.sourceMap;
    EXPECT_EQ(map.version, 3);
    EXPECT_EQ(map.sources, std::vector<std::string>{"zantu://scripts/scripts/Player.ts"});
    EXPECT_EQ(map.sourcesContent, std::vector<std::string>{kPlayer});
    EXPECT_FALSE(map.mappings.empty());
}

TEST(CompileScriptAsset, CompiledModulesRunAndMapErrorsBackToTheScript) {
    const char* source = R"(import { Script } from "@engine/runtime";

export default class Boom extends Script {
    private readonly values: number[] = [1, 2, 3];

    start(): void {
        const total: number = this.values.reduce((sum, value) => sum + value, 0);
        throw new Error(`boom ${total}`);
    }
}
)";
    const ScriptCompileResult result = compile("Boom.ts", source);
    ASSERT_TRUE(result.compiledSource.has_value()) << result.diagnostics.front();

    js::JsRuntime runtime;
    js::JsContext context(runtime);
    // The loader's module convention: a function of module, exports and require.
    const js::JsResult factory = context.evaluate(
        "(function (module, exports, require) {" + *result.compiledSource + "\n})", "zantu://scripts/scripts/Boom.ts");
    // The wrapper puts no line break before the code, so line numbers in errors still fit the
    // source map. The break before `})` keeps a comment at the end of the code from swallowing it.
    ASSERT_TRUE(factory.ok()) << factory.error->describe();
    // An empty Script class is enough, because Boom does no more than extend it.
    const js::JsValue engine = context.evaluate("({ Script: class Script {} })").value;
    const js::JsValue module = context.evaluate("({ exports: {} })").value;
    // The stub answers the script's one import and throws on another name, so an unwanted require
    // in the output makes the module call fail.
    const js::JsValue require = context.function("require", [engine](const js::JsCall& call) {
        if (call.argument(0).toString() != "@engine/runtime") {
            throw js::JsThrow("unexpected import");
        }
        return engine;
    });
    ASSERT_TRUE(factory.value.call(std::vector{module, module.property("exports"), require}).ok());

    const js::JsResult instance = module.property("exports").property("default").construct();
    ASSERT_TRUE(instance.ok());
    // The field initialiser ran during construction; start() then sums the values to 1 + 2 + 3 =
    // 6, seen in the message.
    EXPECT_EQ(instance.value.property("values").toJson(), "[1,2,3]");
    const js::JsResult thrown = instance.value.callMethod("start");
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error->message, "boom 6");
    EXPECT_EQ(thrown.error->sourceUrl, "zantu://scripts/scripts/Boom.ts");

    const auto map = scripting::SourceMap::fromMappings(result.sourceMap->mappings, result.sourceMap->sources);
    ASSERT_TRUE(map.has_value());
    const auto original = map->originalPosition(thrown.error->line, thrown.error->column);
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(original->source, "zantu://scripts/scripts/Boom.ts");
    EXPECT_EQ(original->line, 8);
}

TEST(CompileScriptAsset, SyntaxErrorsBecomeDiagnosticsWithPositions) {
    const char* source = "export default class Broken {\n    start() {\n        let x = ;\n    }\n}\n";
    const ScriptCompileResult result = compile("Broken.ts", source);
    EXPECT_FALSE(result.compiledSource.has_value());
    // A mistake in the script does not count as a compiler failure, so the flag stays false
    // although there is no code.
    EXPECT_FALSE(result.compilerFailed);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0], "Expression expected.");
    ASSERT_EQ(result.diagnosticDetails.size(), 1u);
    const ScriptDiagnostic& detail = result.diagnosticDetails[0];
    EXPECT_EQ(detail.message, "Expression expected.");
    EXPECT_EQ(detail.category, "error");
    EXPECT_EQ(detail.code, 1109);
    EXPECT_EQ(detail.file, "scripts/Broken.ts");
    EXPECT_EQ(detail.line, 3);
    EXPECT_EQ(detail.column, 17);
    EXPECT_EQ(detail.endLine, 3);
    EXPECT_EQ(detail.endColumn, 18);
}

TEST(CompileScriptAsset, EveryDiagnosticIsListedInSourceOrder) {
    const char* source = "const a = ;\nconst b = ;\n";
    const ScriptCompileResult result = compile("Two.ts", source);
    ASSERT_EQ(result.diagnosticDetails.size(), 2u);
    EXPECT_EQ(result.diagnosticDetails[0].line, 1);
    EXPECT_EQ(result.diagnosticDetails[1].line, 2);
    EXPECT_FALSE(result.compiledSource.has_value());
}

// Turns a default value into text for the table below. Strings get quotes so that the text null
// differs from no value, and std::to_string writes six decimals, so 5 reads 5.000000. Types are
// matched exactly; the last branch takes the one with x and y.
std::string valueText(const ScriptPropertyValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, double>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return "\"" + v + "\"";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else {
                return "(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")";
            }
        },
        value);
}

TEST(CompileScriptAsset, ExtractsInspectorPropertiesFromTheSyntaxTree) {
    const char* source = R"(import { RuntimeEntity, Script, property } from "@engine/runtime";

export default class Props extends Script {
    plain = 1;
    @property moveSpeed = 5;
    @property() max_hp = 10;
    @property({ max: -1 }) speed = -5;
    @property point = { x: 1, y: 2 };
    @property({ "type": "color", 'label': "Tint Colour" }) tint = "#ffffff";
    @property({ type: "enum", options: ["easy", "hard", 3] }) difficulty = "easy";
    @property({ type: "not-a-kind" }) mystery = true;
    @property({ min: 1 + 1, step: -0.5 }) computed = 2 * 3;
    @property enabledFlag = false;
    @property nothing = null;
    @property noInitializer!: number;
    @property({ type: "entity" }) target: RuntimeEntity | null = null;
    @property partial = { x: 1 };
    @property negativePoint = { x: -3, y: +4 };
    @property leftward = { x: -1, y: 0 };
    @property ["computed-key"] = 1;
    @property "quoted" = 1;
    @other ignored = 1;
    @property digit2Name = 1;
}

class Nested {
    @property inner = 3;
}
)";
    // Properties come in source order across both classes. Left out are `plain` and `ignored`,
    // which lack @property, and the two fields named by a computed key or a quoted string.
    const ScriptCompileResult result = compile("Props.ts", source);
    struct Expected {
        const char* name;
        const char* label;
        const char* type;
        std::string value;
    };
    // A known `type` option wins; otherwise the initialiser decides, so the unknown not-a-kind
    // gives way to boolean for `true`. What is no plain literal, like 2 * 3 or a point without y,
    // becomes a string type with a null value. A minus sign is read as part of a number but a plus
    // sign is not, so { x: -3, y: +4 } is no vector2. Labels split at capitals and underscores:
    // max_hp gives "Max hp".
    const Expected expected[] = {
        {"moveSpeed", "Move Speed", "number", "5.000000"},
        {"max_hp", "Max hp", "number", "10.000000"},
        {"speed", "Speed", "number", "-5.000000"},
        {"point", "Point", "vector2", "(1.000000,2.000000)"},
        {"tint", "Tint Colour", "color", "\"#ffffff\""},
        {"difficulty", "Difficulty", "enum", "\"easy\""},
        {"mystery", "Mystery", "boolean", "true"},
        {"computed", "Computed", "string", "null"},
        {"enabledFlag", "Enabled Flag", "boolean", "false"},
        {"nothing", "Nothing", "string", "null"},
        {"noInitializer", "No Initializer", "string", "null"},
        {"target", "Target", "entity", "null"},
        {"partial", "Partial", "string", "null"},
        {"negativePoint", "Negative Point", "string", "null"},
        {"leftward", "Leftward", "vector2", "(-1.000000,0.000000)"},
        {"digit2Name", "Digit2 Name", "number", "1.000000"},
        {"inner", "Inner", "number", "3.000000"},
    };
    ASSERT_EQ(result.scriptProperties.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ScriptPropertyMetadata& property = result.scriptProperties[i];
        EXPECT_EQ(property.name, expected[i].name);
        EXPECT_EQ(property.label, expected[i].label);
        EXPECT_EQ(property.type, expected[i].type);
        EXPECT_EQ(valueText(property.defaultValue), expected[i].value);
    }
    // Call it with names from the table: the iterator found is dereferenced directly.
    const auto& byName = [&](const char* name) -> const ScriptPropertyMetadata& {
        return *std::find_if(result.scriptProperties.begin(), result.scriptProperties.end(),
                             [name](const ScriptPropertyMetadata& p) { return p.name == name; });
    };
    EXPECT_EQ(byName("speed").max, -1.0);
    EXPECT_FALSE(byName("speed").min.has_value());
    // The options keep their strings and drop the number 3. `min: 1 + 1` is an expression and sets
    // no minimum, while the signed literal -0.5 is read as the step.
    EXPECT_EQ(byName("difficulty").options, (std::vector<std::string>{"easy", "hard"}));
    EXPECT_FALSE(byName("moveSpeed").options.has_value());
    EXPECT_FALSE(byName("computed").min.has_value());
    EXPECT_EQ(byName("computed").step, -0.5);
}

TEST(CompileScriptAsset, PropertiesAreExtractedEvenWhenTheScriptHasErrors) {
    // `oops( {` breaks the class after the field, yet the field is still found: extraction does
    // not depend on a successful compile.
    const ScriptCompileResult result = compile("Half.ts", "class Half {\n    @property speed = 2;\n    oops( {\n}\n");
    EXPECT_FALSE(result.diagnostics.empty());
    ASSERT_EQ(result.scriptProperties.size(), 1u);
    EXPECT_EQ(result.scriptProperties[0].name, "speed");
}

TEST(CompileScriptAsset, StripsSourceMapCommentsAndTrailingWhiteSpace) {
    // A mapping comment goes together with its line, also when indented or in the `//@` form, and
    // the CRLF between the remaining lines is kept. The same text inside a string does not start
    // its line and stays. White space at the end is trimmed, down to an empty string if nothing
    // else is left.
    const struct {
        const char* output;
        const char* stripped;
    } cases[] = {
        {"a();\n//# sourceMappingURL=Player.js.map", "a();"},
        {"a();\r\n  //# sourceMappingURL=x.map\r\nb();\r\n\r\n", "a();\r\nb();"},
        {"//@ sourceMappingURL=old.map\na();  \n\t\n", "a();"},
        {"const s = '//# sourceMappingURL=inside a string';", "const s = '//# sourceMappingURL=inside a string';"},
        {"", ""},
        {"\n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(stripSourceMapComments(c.output), c.stripped);
    }
}

TEST(CompileScriptAsset, CompilerFailuresBecomeTheOnlyDiagnostic) {
    const ScriptCompileInput input{"asset_1", "scripts/A.ts", "x"};
    const ScriptCompileResult withMessage = failedCompileResult(input, "TypeScript ran out of memory");
    EXPECT_EQ(withMessage.diagnostics, std::vector<std::string>{"TypeScript ran out of memory"});
    EXPECT_TRUE(withMessage.compilerFailed);
    EXPECT_FALSE(withMessage.compiledSource.has_value());
    // An empty message is replaced by a general one, so the failure still has a readable
    // diagnostic.
    EXPECT_EQ(failedCompileResult(input, "").diagnostics, std::vector<std::string>{"TypeScript compilation failed"});
}

} // namespace
} // namespace zantu::scripts
