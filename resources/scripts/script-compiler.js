// The JavaScript half of the script compiler. It runs in the compiler's own JavaScriptCore context after
// typescript.js has defined the global `ts`, and talks to C++ in JSON text. C++ provides one function:
//   zantuReadResource(name) -> the text of an embedded resource, or undefined.
(function (global) {
    "use strict";

    const PROPERTY_KINDS = new Set([
        "number", "string", "boolean", "vector2", "color", "enum", "entity", "prefab", "texture", "audio", "asset",
    ]);

    // Options that turn one script into the module the runtime evaluates.
    const TRANSPILE_OPTIONS = {
        module: ts.ModuleKind.CommonJS,
        target: ts.ScriptTarget.ES2022,
        experimentalDecorators: true,
        // Fields are assigned in the constructor, so the inspector values the runtime assigns after
        // construction are not shadowed by defined own properties.
        useDefineForClassFields: false,
        sourceMap: true,
        inlineSources: true,
    };

    function flatten(messageText) {
        return ts.flattenDiagnosticMessageText(messageText, "\n");
    }

    function categoryName(category) {
        switch (category) {
        case ts.DiagnosticCategory.Error: return "error";
        case ts.DiagnosticCategory.Warning: return "warning";
        case ts.DiagnosticCategory.Suggestion: return "suggestion";
        default: return "info";
        }
    }

    // A diagnostic as plain data; lines and columns count from 1.
    function describeDiagnostic(diagnostic) {
        const result = {
            message: flatten(diagnostic.messageText),
            category: categoryName(diagnostic.category),
            code: diagnostic.code,
            file: diagnostic.file ? diagnostic.file.fileName : "",
            // Unused code: shown faded by editors, and never a reason to refuse a script.
            unnecessary: Boolean(diagnostic.reportsUnnecessary),
            line: 0, column: 0, endLine: 0, endColumn: 0,
        };
        if (diagnostic.file && diagnostic.start !== undefined) {
            const start = diagnostic.file.getLineAndCharacterOfPosition(diagnostic.start);
            const end = diagnostic.file.getLineAndCharacterOfPosition(diagnostic.start + (diagnostic.length || 0));
            result.line = start.line + 1;
            result.column = start.character + 1;
            result.endLine = end.line + 1;
            result.endColumn = end.character + 1;
        }
        return result;
    }

    // ---- property extraction --------------------------------------------------------------------------------

    function propertyName(name) {
        if (ts.isIdentifier(name) || ts.isStringLiteral(name)) {
            return name.text;
        }
        return undefined;
    }

    // A numeric literal, or a negated one; undefined for anything else.
    function numberOf(expression) {
        if (ts.isNumericLiteral(expression)) {
            return Number(expression.text);
        }
        if (ts.isPrefixUnaryExpression(expression) && expression.operator === ts.SyntaxKind.MinusToken
            && ts.isNumericLiteral(expression.operand)) {
            return -Number(expression.operand.text);
        }
        return undefined;
    }

    function isPropertyDecorator(decorator) {
        let expression = decorator.expression;
        if (ts.isCallExpression(expression)) {
            expression = expression.expression;
        }
        if (ts.isIdentifier(expression)) {
            return expression.text === "property";
        }
        // A namespace import such as `@engine.property()` names the same decorator.
        return ts.isPropertyAccessExpression(expression) && expression.name.text === "property";
    }

    function readOptions(decorator) {
        const options = {};
        const expression = decorator.expression;
        if (!ts.isCallExpression(expression) || expression.arguments.length === 0) {
            return options;
        }
        const literal = expression.arguments[0];
        if (!ts.isObjectLiteralExpression(literal)) {
            return options;
        }
        for (const element of literal.properties) {
            if (!ts.isPropertyAssignment(element)) {
                continue;
            }
            const key = propertyName(element.name);
            const value = element.initializer;
            if (key === "type" && ts.isStringLiteral(value) && PROPERTY_KINDS.has(value.text)) {
                options.type = value.text;
            } else if (key === "label" && ts.isStringLiteral(value)) {
                options.label = value.text;
            } else if (key === "min" || key === "max" || key === "step") {
                const number = numberOf(value);
                if (number !== undefined) {
                    options[key] = number;
                }
            } else if (key === "options" && ts.isArrayLiteralExpression(value)) {
                options.options = value.elements.filter(ts.isStringLiteral).map((item) => item.text);
            }
        }
        return options;
    }

    function defaultValueOf(initializer) {
        if (!initializer) {
            return null;
        }
        const number = numberOf(initializer);
        if (number !== undefined) {
            return number;
        }
        if (ts.isStringLiteral(initializer)) {
            return initializer.text;
        }
        if (initializer.kind === ts.SyntaxKind.TrueKeyword) {
            return true;
        }
        if (initializer.kind === ts.SyntaxKind.FalseKeyword) {
            return false;
        }
        if (ts.isObjectLiteralExpression(initializer)) {
            let x;
            let y;
            for (const element of initializer.properties) {
                if (ts.isPropertyAssignment(element)) {
                    const key = propertyName(element.name);
                    if (key === "x") {
                        x = numberOf(element.initializer);
                    } else if (key === "y") {
                        y = numberOf(element.initializer);
                    }
                }
            }
            if (x !== undefined && y !== undefined) {
                return { x, y };
            }
        }
        return null;
    }

    // moveSpeed -> "Move Speed", max_hp -> "Max hp".
    function defaultLabel(name) {
        const spaced = name.replace(/([a-z0-9])([A-Z])/g, "$1 $2").replace(/[_-]+/g, " ");
        return spaced.charAt(0).toUpperCase() + spaced.slice(1);
    }

    function defaultType(value) {
        if (typeof value === "number") {
            return "number";
        }
        if (typeof value === "boolean") {
            return "boolean";
        }
        if (value !== null && typeof value === "object") {
            return "vector2";
        }
        return "string";
    }

    function extractProperties(fileName, sourceText) {
        const sourceFile = ts.createSourceFile(fileName, sourceText, ts.ScriptTarget.Latest, true);
        const properties = [];
        const visit = (node) => {
            if (ts.isPropertyDeclaration(node) && ts.isIdentifier(node.name)) {
                const decorator = (ts.getDecorators(node) || []).find(isPropertyDecorator);
                if (decorator) {
                    const options = readOptions(decorator);
                    const defaultValue = defaultValueOf(node.initializer);
                    const entry = {
                        name: node.name.text,
                        label: options.label !== undefined ? options.label : defaultLabel(node.name.text),
                        type: options.type !== undefined ? options.type : defaultType(defaultValue),
                        defaultValue,
                    };
                    for (const key of ["min", "max", "step", "options"]) {
                        if (options[key] !== undefined) {
                            entry[key] = options[key];
                        }
                    }
                    properties.push(entry);
                }
            }
            ts.forEachChild(node, visit);
        };
        visit(sourceFile);
        return properties;
    }

    // ---- one script -----------------------------------------------------------------------------------------

    // Transpiles one script without type checking. Returns JSON: outputText, sourceMap (object or null),
    // diagnostics (plain data), properties.
    global.zantuCompileScript = function (fileName, sourceText) {
        const output = ts.transpileModule(sourceText, {
            fileName,
            reportDiagnostics: true,
            compilerOptions: TRANSPILE_OPTIONS,
        });
        let sourceMap = null;
        if (output.sourceMapText) {
            sourceMap = JSON.parse(output.sourceMapText);
            sourceMap.sources = ["zantu://scripts/" + fileName];
            sourceMap.sourcesContent = [sourceText];
        }
        return JSON.stringify({
            outputText: output.outputText,
            sourceMap,
            diagnostics: (output.diagnostics || []).map(describeDiagnostic),
            properties: extractProperties(fileName, sourceText),
        });
    };

    // ---- type checking against the engine declarations ------------------------------------------------------

    const LIB_DIRECTORY = "/lib/";
    const ENGINE_DIRECTORY = "/engine/";
    const PROJECT_DIRECTORY = "/project/";
    const GLOBALS_FILE = ENGINE_DIRECTORY + "runtime/scripting/globals.d.ts";

    // The options the code editor's language service uses, so a check here agrees with what the editor shows.
    const CHECK_OPTIONS = {
        allowNonTsExtensions: true,
        experimentalDecorators: true,
        module: ts.ModuleKind.ESNext,
        moduleResolution: ts.ModuleResolutionKind.Node10,
        noEmit: true,
        // The runtime finds scripts by name ignoring case, so "./util" may well name scripts/Util.ts.
        forceConsistentCasingInFileNames: false,
        // The standard library is known to be sound; checking it would only cost time. The engine's own
        // declarations are still checked.
        skipDefaultLibCheck: true,
        noUnusedLocals: true,
        noUnusedParameters: false,
        strict: true,
        target: ts.ScriptTarget.ES2022,
        lib: ["lib.es2022.d.ts"],
        baseUrl: "/engine",
        paths: { "@engine/runtime": ["runtime/index.d.ts"], "@/*": ["*"] },
        types: [],
    };

    // Library and engine files never change while the program runs; reading and parsing them is most of a
    // check's cost, so both are kept.
    const fixedTexts = new Map();
    const fixedFiles = new Map();

    function fixedFileText(fileName) {
        if (!fixedTexts.has(fileName)) {
            let text;
            if (fileName.startsWith(LIB_DIRECTORY)) {
                text = zantuReadResource("typescript/" + fileName.slice(LIB_DIRECTORY.length));
            } else if (fileName.startsWith(ENGINE_DIRECTORY)) {
                text = zantuReadResource("engine/" + fileName.slice(ENGINE_DIRECTORY.length));
            }
            fixedTexts.set(fileName, text);
        }
        return fixedTexts.get(fileName);
    }

    function fixedSourceFile(fileName) {
        if (!fixedFiles.has(fileName)) {
            const text = fixedFileText(fileName);
            fixedFiles.set(fileName, text === undefined ? undefined
                : ts.createSourceFile(fileName, text, ts.ScriptTarget.ES2022, true));
        }
        return fixedFiles.get(fileName);
    }

    // Builds one program from scripts ([{name, text}], names such as "scripts/Player.ts") with the engine
    // declarations, the way the code editor sees them. Returns the program and a function that turns its file
    // names back into project-relative ones ("scripts/Player.ts", or "engine/..." and "lib/..." for the
    // declarations).
    function createCheckProgram(files) {
        const scripts = new Map();
        for (const file of files) {
            const path = PROJECT_DIRECTORY + file.name.replace(/\\/g, "/");
            // Scripts find each other case-insensitively at run time; resolve imports the same way.
            scripts.set(path.toLowerCase(), { path, text: file.text });
        }
        const scriptFor = (fileName) => scripts.get(fileName.toLowerCase());
        const host = {
            getSourceFile(fileName, languageVersion) {
                const script = scriptFor(fileName);
                if (script) {
                    return ts.createSourceFile(fileName, script.text, languageVersion, true);
                }
                return fixedSourceFile(fileName);
            },
            getDefaultLibFileName: () => LIB_DIRECTORY + "lib.es2022.d.ts",
            getDefaultLibLocation: () => LIB_DIRECTORY,
            writeFile: () => {},
            getCurrentDirectory: () => PROJECT_DIRECTORY,
            getCanonicalFileName: (fileName) => fileName.toLowerCase(),
            useCaseSensitiveFileNames: () => false,
            getNewLine: () => "\n",
            fileExists: (fileName) => scriptFor(fileName) !== undefined || fixedFileText(fileName) !== undefined,
            readFile: (fileName) => {
                const script = scriptFor(fileName);
                return script ? script.text : fixedFileText(fileName);
            },
            directoryExists: () => true,
            getDirectories: () => [],
        };
        const roots = [GLOBALS_FILE, ...Array.from(scripts.values(), (script) => script.path)];
        const program = ts.createProgram(roots, CHECK_OPTIONS, host);
        const relative = (fileName) => fileName.startsWith(PROJECT_DIRECTORY)
            ? fileName.slice(PROJECT_DIRECTORY.length) : fileName.replace(/^\//, "");
        return { program, relative };
    }

    // Checks scripts as one program. Takes and returns JSON: the scripts, and a list of diagnostics.
    global.zantuCheckTypes = function (filesJson) {
        const { program, relative } = createCheckProgram(JSON.parse(filesJson));
        return JSON.stringify(ts.getPreEmitDiagnostics(program).map((diagnostic) => {
            const described = describeDiagnostic(diagnostic);
            described.file = relative(described.file);
            return described;
        }));
    };

    // ---- the code editor's language service ---------------------------------------------------------------
    // One ts.LanguageService over the project's scripts as the user has them, kept between requests so that
    // an edit re-checks only what it touches. C++ provides zantuCancelled(): true once a newer request makes
    // the running one pointless; TypeScript polls it through the cancellation token and stops.

    const serviceScripts = new Map();
    let service = null;

    const projectRelative = (fileName) => fileName.startsWith(PROJECT_DIRECTORY)
        ? fileName.slice(PROJECT_DIRECTORY.length) : fileName.replace(/^\//, "");

    function serviceScript(fileName) {
        return serviceScripts.get(fileName.toLowerCase());
    }

    function createService() {
        const host = {
            getScriptFileNames: () => [GLOBALS_FILE, ...Array.from(serviceScripts.values(), (script) => script.path)],
            getScriptVersion: (fileName) => {
                const script = serviceScript(fileName);
                return script ? String(script.version) : "0";
            },
            getScriptSnapshot: (fileName) => {
                const script = serviceScript(fileName);
                const text = script ? script.text : fixedFileText(fileName);
                return text === undefined ? undefined : ts.ScriptSnapshot.fromString(text);
            },
            getCurrentDirectory: () => PROJECT_DIRECTORY,
            getCompilationSettings: () => CHECK_OPTIONS,
            getDefaultLibFileName: () => LIB_DIRECTORY + "lib.es2022.d.ts",
            getCanonicalFileName: (fileName) => fileName.toLowerCase(),
            useCaseSensitiveFileNames: () => false,
            getNewLine: () => "\n",
            fileExists: (fileName) => serviceScript(fileName) !== undefined || fixedFileText(fileName) !== undefined,
            readFile: (fileName) => {
                const script = serviceScript(fileName);
                return script ? script.text : fixedFileText(fileName);
            },
            directoryExists: () => true,
            getDirectories: () => [],
            getCancellationToken: () => ({ isCancellationRequested: () => zantuCancelled() }),
        };
        return ts.createLanguageService(host, ts.createDocumentRegistry(false, PROJECT_DIRECTORY));
    }

    // Takes the scripts as they are now ([{name, text}]); unchanged ones keep their version.
    function updateService(filesJson) {
        const seen = new Set();
        for (const file of JSON.parse(filesJson)) {
            const path = PROJECT_DIRECTORY + file.name.replace(/\\/g, "/");
            const key = path.toLowerCase();
            seen.add(key);
            const existing = serviceScripts.get(key);
            if (!existing || existing.text !== file.text) {
                serviceScripts.set(key, { path, text: file.text, version: existing ? existing.version + 1 : 1 });
            }
        }
        for (const key of Array.from(serviceScripts.keys())) {
            if (!seen.has(key)) {
                serviceScripts.delete(key);
            }
        }
        if (!service) {
            service = createService();
        }
    }

    // The UTF-16 offset of a line and character (both from 0) in a script, clamped to the text.
    function offsetIn(script, line, character) {
        const starts = ts.computeLineStarts(script.text);
        const row = Math.max(0, Math.min(line, starts.length - 1));
        const end = row + 1 < starts.length ? starts[row + 1] : script.text.length;
        return Math.min(starts[row] + Math.max(0, character), end);
    }

    function placeOf(fileName, offset) {
        const file = service.getProgram().getSourceFile(fileName);
        const place = file ? file.getLineAndCharacterOfPosition(offset) : { line: 0, character: 0 };
        return { file: projectRelative(fileName), line: place.line, character: place.character };
    }

    global.zantuServiceDiagnostics = function (filesJson) {
        updateService(filesJson);
        const found = [];
        for (const script of serviceScripts.values()) {
            const diagnostics = service.getSyntacticDiagnostics(script.path)
                .concat(service.getSemanticDiagnostics(script.path));
            for (const diagnostic of diagnostics) {
                const described = describeDiagnostic(diagnostic);
                described.file = projectRelative(described.file);
                found.push(described);
            }
        }
        return JSON.stringify(found);
    };

    global.zantuServiceCompletions = function (filesJson, name, line, character) {
        updateService(filesJson);
        const script = serviceScript(PROJECT_DIRECTORY + name);
        if (!script) {
            return "[]";
        }
        const completions = service.getCompletionsAtPosition(script.path, offsetIn(script, line, character), {
            includeCompletionsWithInsertText: false,
        });
        if (!completions) {
            return "[]";
        }
        const entries = completions.entries.slice().sort((a, b) => a.sortText.localeCompare(b.sortText)
            || a.name.localeCompare(b.name));
        return JSON.stringify(entries.slice(0, 400).map((entry) => ({ name: entry.name, kind: entry.kind })));
    };

    global.zantuServiceQuickInfo = function (filesJson, name, line, character) {
        updateService(filesJson);
        const script = serviceScript(PROJECT_DIRECTORY + name);
        const info = script && service.getQuickInfoAtPosition(script.path, offsetIn(script, line, character));
        if (!info) {
            return "";
        }
        const documentation = ts.displayPartsToString(info.documentation || []);
        return ts.displayPartsToString(info.displayParts || []) + (documentation ? "\n\n" + documentation : "");
    };

    global.zantuServiceDefinition = function (filesJson, name, line, character) {
        updateService(filesJson);
        const script = serviceScript(PROJECT_DIRECTORY + name);
        const definitions = script && service.getDefinitionAtPosition(script.path, offsetIn(script, line, character));
        return JSON.stringify((definitions || []).map((definition) => placeOf(definition.fileName,
            definition.textSpan.start)));
    };

    global.zantuServiceReferences = function (filesJson, name, line, character) {
        updateService(filesJson);
        const script = serviceScript(PROJECT_DIRECTORY + name);
        const references = script && service.getReferencesAtPosition(script.path, offsetIn(script, line, character));
        return JSON.stringify((references || []).map((reference) => placeOf(reference.fileName,
            reference.textSpan.start)));
    };

    // Renames the symbol at a place across the scripts: {edits: [{name, text}]} with each changed script's new
    // text, or {error} when the symbol cannot be renamed (a keyword, an engine declaration).
    global.zantuServiceRename = function (filesJson, name, line, character, newName) {
        updateService(filesJson);
        const script = serviceScript(PROJECT_DIRECTORY + name);
        if (!script) {
            return JSON.stringify({ error: "The script is not open" });
        }
        const offset = offsetIn(script, line, character);
        const info = service.getRenameInfo(script.path, offset, {});
        if (!info.canRename) {
            return JSON.stringify({ error: info.localizedErrorMessage });
        }
        const byFile = new Map();
        for (const location of service.findRenameLocations(script.path, offset, false, false, {}) || []) {
            const target = serviceScript(location.fileName);
            if (!target) {
                return JSON.stringify({ error: "The symbol is declared outside the project's scripts" });
            }
            if (!byFile.has(target)) {
                byFile.set(target, []);
            }
            byFile.get(target).push(location);
        }
        const edits = [];
        for (const [target, locations] of byFile) {
            let text = target.text;
            locations.sort((a, b) => b.textSpan.start - a.textSpan.start);
            for (const location of locations) {
                const replacement = (location.prefixText || "") + newName + (location.suffixText || "");
                text = text.slice(0, location.textSpan.start) + replacement
                    + text.slice(location.textSpan.start + location.textSpan.length);
            }
            edits.push({ name: projectRelative(target.path), text });
        }
        return JSON.stringify({ edits });
    };

    // For tools that inspect how scripts use the engine's declarations.
    global.zantuCreateCheckProgram = createCheckProgram;
})(globalThis);
