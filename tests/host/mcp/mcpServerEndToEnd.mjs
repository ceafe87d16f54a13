// Drives `zantu mcp` with the official MCP TypeScript SDK client, as an assistant would: build a small scene,
// write a script (first with an error), play it, draw it, and check that every change lands in the project file.
// Then sends malformed JSON-RPC straight to the server and checks the answers and that the file stays intact.
//
// Usage: node mcpServerEndToEnd.mjs ZANTU_PROGRAM WORK_FOLDER

import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [program, workFolder] = process.argv.slice(2);
if (!program || !workFolder) {
    console.error("Usage: node mcpServerEndToEnd.mjs ZANTU_PROGRAM WORK_FOLDER");
    process.exit(2);
}

const folder = path.resolve(workFolder);
rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
const projectFile = path.join(folder, "active-project.zantu.json");
const created = spawnSync(program, ["new", "empty", projectFile], { encoding: "utf8" });
assert.equal(created.status, 0, created.stderr);

const readProject = () => JSON.parse(readFileSync(projectFile, "utf8"));
const activeScene = (project) => project.scenes.find((scene) => scene.id === project.activeSceneId) ?? project.scenes[0];
const entityNamed = (project, name) => activeScene(project).entities.find((entity) => entity.name === name);
const textOf = (result) => result.content.filter((block) => block.type === "text").map((block) => block.text).join("\n");

const BROKEN_SCRIPT = `import { Script } from "@engine/runtime";

export default class Mover extends Script {
    speed: number = ;

    update(delta: number): void {
        this.transform.position.x += this.speed * delta;
    }
}
`;
const FIXED_SCRIPT = BROKEN_SCRIPT.replace("speed: number = ;", "speed: number = 120;");

async function withClient(run) {
    const transport = new StdioClientTransport({ command: program, args: ["mcp", "--project", projectFile], stderr: "pipe" });
    const client = new Client({ name: "zantu-end-to-end", version: "1.0.0" });
    await client.connect(transport);
    try {
        await run(client);
    } finally {
        await client.close();
    }
}

async function call(client, name, args) {
    const result = await client.callTool({ name, arguments: args });
    assert.ok(!result.isError, `${name} failed: ${textOf(result)}`);
    return result;
}

async function buildAndPlay(client) {
    assert.equal(client.getServerVersion().name, "zantu");
    await client.ping();

    const { tools } = await client.listTools();
    const names = tools.map((tool) => tool.name);
    for (const expected of ["get_project_summary", "get_scene_tree", "create_entity", "add_component", "create_script",
                            "update_script", "play_scene", "render_scene", "validate_project"]) {
        assert.ok(names.includes(expected), `tools/list lacks ${expected}`);
    }
    for (const tool of tools) {
        assert.equal(tool.inputSchema.type, "object", `${tool.name} has no object schema`);
        assert.ok(tool.description.length > 0, `${tool.name} has no description`);
    }

    const { resources } = await client.listResources();
    assert.ok(resources.some((resource) => resource.uri === "zantu://project"));
    const api = resources.find((resource) => resource.uri.endsWith("runtime/index.d.ts"));
    assert.ok(api, "the scripting API declarations are not offered");
    const declarations = await client.readResource({ uri: api.uri });
    assert.match(declarations.contents[0].text, /class Script/);

    // An entity with a sprite.
    const createdEntity = await call(client, "create_entity", {
        name: "Hero",
        position: { x: 100, y: 50 },
        components: [{ type: "SpriteRenderer", fields: { tint: "#ff3300", size: { x: 64, y: 64 } } }],
    });
    const heroId = /with id (\S+)\./.exec(textOf(createdEntity))[1];
    let hero = entityNamed(readProject(), "Hero");
    assert.equal(hero.id, heroId);
    const sprite = hero.components.find((component) => component.type === "SpriteRenderer");
    assert.equal(sprite.tint, "#ff3300");
    assert.deepEqual(hero.components.find((component) => component.type === "Transform").position, { x: 100, y: 50 });

    // A script with an error reports it with line and column; the fix compiles.
    const broken = await call(client, "create_script", { name: "Mover", source: BROKEN_SCRIPT });
    assert.match(textOf(broken), /Mover\.ts:4:\d+: error TS\d+: Expression expected/);
    const scriptId = /with id (\S+)\./.exec(textOf(broken))[1];
    assert.ok(readProject().assets.some((asset) => asset.id === scriptId && asset.diagnostics.length > 0));

    const fixed = await call(client, "update_script", { assetId: scriptId, source: FIXED_SCRIPT });
    assert.match(textOf(fixed), /compiled without errors/);
    const storedScript = readProject().assets.find((asset) => asset.id === scriptId);
    assert.equal(storedScript.sourceText, FIXED_SCRIPT);
    assert.equal(storedScript.diagnostics.length, 0);

    await call(client, "add_component", { entityId: heroId, type: "Script", fields: { scriptAssetId: scriptId } });
    hero = entityNamed(readProject(), "Hero");
    assert.ok(hero.components.some((component) => component.type === "Script" && component.scriptAssetId === scriptId));

    // One second of play moves the hero by the script's speed; the project file keeps the start position.
    const played = await call(client, "play_scene", { frames: 60, entities: [heroId] });
    const finalState = JSON.parse(textOf(played).split("Final state:\n")[1]);
    const finalX = finalState[0].components.find((component) => component.type === "Transform").position.x;
    assert.ok(finalX > 200 && finalX < 240, `the hero ended at x ${finalX}`);
    assert.equal(entityNamed(readProject(), "Hero").components[0].position.x, 100);

    const rendered = await call(client, "render_scene", { width: 160, height: 90 });
    const image = rendered.content.find((block) => block.type === "image");
    assert.equal(image.mimeType, "image/png");
    const png = Buffer.from(image.data, "base64");
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.equal(png.readUInt32BE(16), 160);
    assert.equal(png.readUInt32BE(20), 90);

    // A refused call says why and writes nothing.
    const before = readFileSync(projectFile, "utf8");
    for (const [name, args] of [
        ["add_component", { entityId: heroId, type: "SpriteRenderer" }],
        ["update_component", { entityId: heroId, type: "SpriteRenderer", fields: { notAField: 1 } }],
        ["delete_entity", { entityId: "no-such-entity" }],
        ["create_entity", { name: 7 }],
    ]) {
        const refused = await client.callTool({ name, arguments: args });
        assert.equal(refused.isError, true, `${name} ${JSON.stringify(args)} was accepted`);
        assert.ok(textOf(refused).length > 0);
    }
    assert.equal(readFileSync(projectFile, "utf8"), before);

    const document = await client.readResource({ uri: "zantu://project" });
    assert.equal(document.contents[0].mimeType, "application/json");
    assert.ok(JSON.parse(document.contents[0].text).assets.some((asset) => asset.id === scriptId));

    const checked = await call(client, "validate_project", {});
    assert.match(textOf(checked), /Every script compiles/);
}

/// Sends raw lines to a fresh server and collects one answer per line that expects one.
async function rawExchange(lines, expectedAnswers) {
    const server = spawn(program, ["mcp", "--project", projectFile], { stdio: ["pipe", "pipe", "pipe"] });
    const answers = [];
    let buffered = "";
    const done = new Promise((resolve, reject) => {
        server.stdout.on("data", (chunk) => {
            buffered += chunk;
            let end;
            while ((end = buffered.indexOf("\n")) >= 0) {
                answers.push(JSON.parse(buffered.slice(0, end)));
                buffered = buffered.slice(end + 1);
            }
            if (answers.length >= expectedAnswers) {
                resolve();
            }
        });
        server.on("error", reject);
        server.on("exit", () => resolve());
    });
    for (const line of lines) {
        server.stdin.write(line + "\n");
    }
    await done;
    server.stdin.end();
    await new Promise((resolve) => server.on("close", resolve));
    return answers;
}

async function malformedRequests() {
    const before = readFileSync(projectFile, "utf8");
    const answers = await rawExchange(
        [
            "this is not json",
            JSON.stringify([{ jsonrpc: "2.0", id: 1, method: "ping" }]),
            JSON.stringify({ jsonrpc: "1.0", id: 2, method: "ping" }),
            JSON.stringify({ jsonrpc: "2.0", id: 3, method: "no/such/method" }),
            JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" }),
            JSON.stringify({ jsonrpc: "2.0", id: 4, method: "tools/call", params: { name: "no_such_tool" } }),
            JSON.stringify({ jsonrpc: "2.0", id: 5, method: "tools/call", params: { name: "delete_entity", arguments: [] } }),
            JSON.stringify({ jsonrpc: "2.0", id: 6, method: "resources/read", params: { uri: "zantu://nothing" } }),
            JSON.stringify({ jsonrpc: "2.0", id: 7, method: "tools/call", params: { name: "delete_entity", arguments: {} } }),
            JSON.stringify({ jsonrpc: "2.0", id: 8, method: "ping" }),
        ],
        9,
    );
    const expected = [
        [null, -32700],
        [null, -32600],
        [2, -32600],
        [3, -32601],
        [4, -32602],
        [5, -32602],
        [6, -32002],
    ];
    // Tool calls run beside the message loop, so a quick request (ping) may be answered before them: answers
    // are matched by id, as JSON-RPC allows; those without an id come in the order of their lines.
    const withoutId = answers.filter((answer) => answer.id === null || answer.id === undefined);
    const byId = new Map(answers.filter((answer) => answer.id != null).map((answer) => [answer.id, answer]));
    let nextWithoutId = 0;
    for (const [id, code] of expected) {
        const answer = id === null ? withoutId[nextWithoutId++] : byId.get(id);
        assert.ok(answer, `no answer for ${id}: ${JSON.stringify(answers)}`);
        assert.equal(answer.error?.code, code, JSON.stringify(answer));
    }
    const seven = byId.get(7);
    assert.equal(seven.result.isError, true);
    assert.match(seven.result.content[0].text, /entityId/);
    assert.deepEqual(byId.get(8), { jsonrpc: "2.0", id: 8, result: {} });
    assert.equal(readFileSync(projectFile, "utf8"), before);
}

try {
    await withClient(buildAndPlay);
    await malformedRequests();
    console.log("zantu mcp end to end: ok");
} catch (error) {
    console.error(error);
    process.exit(1);
}
