// Compiles the TypeScript fixtures of this folder the way the script compiler does (one file, CommonJS,
// ES2022, legacy decorators, assigned class fields, source map with the script's address and text) and
// writes <name>.js and <name>.js.map beside each, after type-checking them against the engine's declarations
// (so a fixture cannot use a member the declarations lack). Run by hand with Node after changing a fixture:
//     node compileFixtures.cjs
const fs = require("fs");
const path = require("path");
const ts = require("typescript");

const fixtures = fs.readdirSync(__dirname).filter((name) => name.endsWith(".ts") && !name.endsWith(".d.ts"));
const engine = path.join(__dirname, "..", "..", "..", "..", "resources", "engine");
const program = ts.createProgram(
    fixtures.map((file) => path.join(__dirname, file)).concat([path.join(engine, "runtime", "scripting", "globals.d.ts")]),
    {
        noEmit: true,
        strict: true,
        experimentalDecorators: true,
        target: ts.ScriptTarget.ES2022,
        module: ts.ModuleKind.CommonJS,
        moduleResolution: ts.ModuleResolutionKind.Node10,
        baseUrl: engine,
        paths: { "@engine/runtime": ["runtime/index.d.ts"] },
        types: [],
        lib: ["lib.es2022.d.ts"],
    }
);
const problems = ts.getPreEmitDiagnostics(program);
if (problems.length) {
    throw new Error(ts.formatDiagnostics(problems, {
        getCanonicalFileName: (name) => name,
        getCurrentDirectory: () => __dirname,
        getNewLine: () => "\n",
    }));
}

for (const file of fixtures) {
    const source = fs.readFileSync(path.join(__dirname, file), "utf8");
    const name = "scripts/" + file;
    const output = ts.transpileModule(source, {
        fileName: name,
        reportDiagnostics: true,
        compilerOptions: {
            module: ts.ModuleKind.CommonJS,
            target: ts.ScriptTarget.ES2022,
            experimentalDecorators: true,
            useDefineForClassFields: false,
            sourceMap: true,
        },
    });
    if (output.diagnostics && output.diagnostics.length) {
        throw new Error(file + ": " + output.diagnostics.map((d) => ts.flattenDiagnosticMessageText(d.messageText, "\n")).join("\n"));
    }
    const map = JSON.parse(output.sourceMapText);
    map.sources = ["zantu://scripts/" + name];
    map.sourcesContent = [source];
    const compiled = output.outputText
        .split("\n")
        .filter((line) => !line.startsWith("//# sourceMappingURL="))
        .join("\n")
        .trimEnd();
    fs.writeFileSync(path.join(__dirname, file.replace(/\.ts$/, ".js")), compiled + "\n");
    fs.writeFileSync(path.join(__dirname, file.replace(/\.ts$/, ".js.map")), JSON.stringify(map) + "\n");
}
