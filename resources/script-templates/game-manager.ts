import { Debug, Script, property } from "@engine/runtime";

/**
 * Keeps the score and drives the flow of a game: pause, restart, the next scene and game over.
 * Other scripts talk to it through global events, so it needs no singleton.
 */
export default class __ScriptClass__ extends Script {
    @property({ min: 0 })
    score = 0;

    @property({ label: "Next Scene" })
    nextScene = "";

    @property({ label: "Pause Action" })
    pauseAction = "Pause";

    /** Set once the game is over; the score stops changing. */
    gameOver = false;

    start(): void {
        this.events.on("coin-collected", (payload?: { amount?: number }) => {
            this.addScore(payload?.amount ?? 1);
        });
        this.events.emit("game-started", { score: this.score });
        // Updates stop while the game is paused; an unscaled timer keeps listening for the pause action.
        this.timer.every(0, () => this.checkPauseAction(), { unscaled: true });
    }

    addScore(amount: number): void {
        if (this.gameOver) {
            return;
        }
        this.score += amount;
        Debug.log(`Score: ${this.score}`);
    }

    togglePause(): void {
        if (this.game.paused) {
            this.game.resume();
        } else {
            this.game.pause();
        }
    }

    restart(): void {
        this.gameOver = false;
        this.game.resume();
        this.sceneManager.reloadScene();
    }

    loadNextScene(): void {
        if (this.nextScene) {
            this.sceneManager.loadScene(this.nextScene);
        }
    }

    setGameOver(): void {
        if (this.gameOver) {
            return;
        }
        this.gameOver = true;
        Debug.log(`Game over with a score of ${this.score}`);
        this.events.emit("game-over", { score: this.score });
    }

    private checkPauseAction(): void {
        if (this.pauseAction && this.input.isJustPressed(this.pauseAction)) {
            this.togglePause();
        }
    }
}
