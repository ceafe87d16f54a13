// Compiles the TypeScript fixtures of this folder the way the script compiler does (one file, CommonJS,
// ES2022, legacy decorators, assigned class fields, source map with the script's address and text) and
// writes <name>.js and <name>.js.map beside each. Run by hand with Node after changing a fixture:
//     node compileFixtures.cjs
const fs = require("fs");
const path = require("path");
const ts = require("typescript");

for (const file of fs.readdirSync(__dirname).filter((name) => name.endsWith(".ts") && !name.endsWith(".d.ts"))) {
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
