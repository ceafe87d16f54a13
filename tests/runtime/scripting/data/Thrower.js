"use strict";
var __decorate = (this && this.__decorate) || function (decorators, target, key, desc) {
    var c = arguments.length, r = c < 3 ? target : desc === null ? desc = Object.getOwnPropertyDescriptor(target, key) : desc, d;
    if (typeof Reflect === "object" && typeof Reflect.decorate === "function") r = Reflect.decorate(decorators, target, key, desc);
    else for (var i = decorators.length - 1; i >= 0; i--) if (d = decorators[i]) r = (c < 3 ? d(r) : c > 3 ? d(target, key, r) : d(target, key)) || r;
    return c > 3 && r && Object.defineProperty(target, key, r), r;
};
Object.defineProperty(exports, "__esModule", { value: true });
const runtime_1 = require("@engine/runtime");
/** Throws from its hooks, so reports can be checked against these lines. */
class Thrower extends runtime_1.Script {
    constructor() {
        super(...arguments);
        this.speed = 2;
    }
    start() {
        const options = { label: "x" };
        runtime_1.Debug.log("logged from line 14");
        if (options.label === "x") {
            throw new Error("boom at line 16");
        }
    }
    update(delta) {
        if (delta > 0)
            throw "a string";
    }
    fixedUpdate() {
        const error = new Error();
        throw error;
    }
}
exports.default = Thrower;
__decorate([
    (0, runtime_1.property)({ min: 0 })
], Thrower.prototype, "speed", void 0);
