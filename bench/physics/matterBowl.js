// The tilemap bowl scene of tilemapBowl.cpp, stepped by matter-js, as a yardstick for our physics.
//
// Arguments (all numbers, in pixels unless said): steps boxSize columns rows spacing firstX firstY, then one
// "x,y,width,height" per static rectangle (centre and size). Prints "steps/s <figure>" for the steps alone, in
// processor time; exits with status 3 and a message on standard error when matter-js is not installed.

'use strict';

let Matter;
try {
    Matter = require('matter-js');
} catch (error) {
    process.stderr.write('matter-js is not installed: ' + error.message + '\n');
    process.exit(3);
}

const numbers = process.argv.slice(2, 9).map(Number);
if (numbers.length !== 7 || numbers.some((n) => !Number.isFinite(n))) {
    process.stderr.write('usage: matterBowl.js steps boxSize columns rows spacing firstX firstY [x,y,w,h ...]\n');
    process.exit(2);
}
const [steps, boxSize, columns, rows, spacing, firstX, firstY] = numbers;
const rectangles = process.argv.slice(9).map((text) => text.split(',').map(Number));

/// Builds the scene afresh and steps it, returning the processor seconds of the steps alone.
function runOnce() {
    // Gravity 1 at matter's default scale of 0.001 is 1000 px/s², as in our world. Matter's default air friction
    // (1 % of the velocity per step) is ours too.
    // Our world lets settled bodies sleep (Box2D's default), so matter-js does too: both skip them once at rest.
    const engine = Matter.Engine.create({gravity: {x: 0, y: 1, scale: 0.001}, enableSleeping: true});
    const bodies = [];
    for (const [x, y, width, height] of rectangles) {
        bodies.push(Matter.Bodies.rectangle(x, y, width, height, {isStatic: true, friction: 0.1}));
    }
    for (let row = 0; row < rows; ++row) {
        for (let column = 0; column < columns; ++column) {
            const box = Matter.Bodies.rectangle(firstX + column * spacing, firstY + row * spacing, boxSize, boxSize, {
                friction: 0.1,
                restitution: 0,
            });
            // Our Rigidbody2D freezes rotation by default.
            Matter.Body.setInertia(box, Infinity);
            bodies.push(box);
        }
    }
    Matter.Composite.add(engine.world, bodies);

    // Processor time, as on our side, so other work on a busy machine does not tilt the ratio.
    const start = process.cpuUsage();
    for (let i = 0; i < steps; ++i) {
        Matter.Engine.update(engine, 1000 / 60);
    }
    const used = process.cpuUsage(start);
    return (used.user + used.system) / 1e6;
}

// As many fresh rounds as our benchmark runs, so the JIT's warm-up weighs on the figure no more than our own
// first round's cold caches do.
const rounds = 3;
let seconds = 0;
for (let round = 0; round < rounds; ++round) {
    seconds += runOnce();
}
process.stdout.write('steps/s ' + ((rounds * steps) / seconds).toFixed(3) + '\n');
