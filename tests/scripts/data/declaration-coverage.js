// Lists the members of the engine's declarations (resources/engine, apart from the script globals) that the given
// scripts never use. Runs in a context where typescript.js and the script compiler's driver are loaded. Evaluates to a
// function: (scripts JSON [{name, text}]) -> JSON list of "Owner.member" names.
(function () {
    "use strict";
    const ENGINE_DIRECTORY = "/engine/";
    const GLOBALS = "/engine/runtime/scripting/globals.d.ts";

    function ownerName(node) {
        for (let parent = node.parent; parent; parent = parent.parent) {
            if ((ts.isInterfaceDeclaration(parent) || ts.isClassDeclaration(parent) || ts.isTypeAliasDeclaration(parent)
                || ts.isPropertySignature(parent) || ts.isPropertyDeclaration(parent)) && parent.name) {
                return parent.name.text;
            }
        }
        return "";
    }

    // Interfaces that only map names to types at the type level; scripts never touch their members.
    const TYPE_LEVEL_MAPS = new Set(["ComponentTypeMap"]);

    // Every named member of an interface, class or type literal, and every top-level value (class, function,
    // constant). Interfaces and type aliases count through their members.
    function declaredMembers(sourceFile) {
        const members = [];
        const visit = (node) => {
            const isMember = ts.isPropertySignature(node) || ts.isMethodSignature(node)
                || ts.isPropertyDeclaration(node) || ts.isMethodDeclaration(node)
                || ts.isGetAccessorDeclaration(node) || ts.isSetAccessorDeclaration(node);
            if (isMember && node.name && ts.isIdentifier(node.name)) {
                if (!TYPE_LEVEL_MAPS.has(ownerName(node))) {
                    members.push({ node, label: ownerName(node) + "." + node.name.text });
                }
            } else if (node.parent === sourceFile && (ts.isClassDeclaration(node) || ts.isFunctionDeclaration(node))
                && node.name) {
                members.push({ node, label: node.name.text });
            } else if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name)) {
                members.push({ node, label: node.name.text });
            }
            ts.forEachChild(node, visit);
        };
        visit(sourceFile);
        return members;
    }

    return function (filesJson) {
        const files = JSON.parse(filesJson);
        const { program } = zantuCreateCheckProgram(files);
        const checker = program.getTypeChecker();
        const touched = new Set();
        const mark = (symbol) => {
            if (!symbol) {
                return;
            }
            if (symbol.flags & ts.SymbolFlags.Alias) {
                symbol = checker.getAliasedSymbol(symbol);
            }
            for (const declaration of symbol.declarations || []) {
                touched.add(declaration);
            }
        };
        const markProperty = (type, name) => {
            if (!type) {
                return;
            }
            const types = type.isUnion() ? type.types : [type];
            for (const part of types) {
                mark(checker.getPropertyOfType(part, name));
            }
        };

        for (const sourceFile of program.getSourceFiles()) {
            if (!sourceFile.fileName.startsWith("/project/")) {
                continue;
            }
            const visit = (node) => {
                if (ts.isIdentifier(node)) {
                    mark(checker.getSymbolAtLocation(node));
                }
                // Keys of object literals given where an engine record is expected.
                if ((ts.isPropertyAssignment(node) || ts.isShorthandPropertyAssignment(node)
                    || ts.isMethodDeclaration(node)) && ts.isObjectLiteralExpression(node.parent)
                    && node.name && ts.isIdentifier(node.name)) {
                    markProperty(checker.getContextualType(node.parent), node.name.text);
                }
                // Hooks a script class overrides count as uses of the base class's members.
                if (ts.isClassDeclaration(node)) {
                    const classType = checker.getTypeAtLocation(node);
                    for (const base of checker.getBaseTypes(classType)) {
                        for (const member of node.members) {
                            if (member.name && ts.isIdentifier(member.name)) {
                                markProperty(base, member.name.text);
                            }
                        }
                    }
                }
                ts.forEachChild(node, visit);
            };
            visit(sourceFile);
        }

        const declarations = program.getSourceFiles().filter((file) => file.fileName.startsWith(ENGINE_DIRECTORY)
            && file.fileName !== GLOBALS);
        if (declarations.length < 3) {
            return JSON.stringify(["(the engine declarations were not all part of the program)"]);
        }
        const missing = [];
        for (const file of declarations) {
            for (const member of declaredMembers(file)) {
                if (!touched.has(member.node)) {
                    missing.push(file.fileName.slice(ENGINE_DIRECTORY.length) + ": " + member.label);
                }
            }
        }
        return JSON.stringify(missing);
    };
})()
