import { Debug, Script, property } from "@engine/runtime";

/**
 * Health for a character: takes damage (also from "damage" events sent to its entity), heals up to the
 * maximum, stays invulnerable for a moment after each hit and dies at zero. Override onDamage, onHeal and
 * onDeath to react.
 */
export default class __ScriptClass__ extends Script {
    @property({ min: 1 })
    maxHealth = 100;

    @property({ min: 0 })
    currentHealth = 100;

    @property({ min: 0 })
    invulnerabilityTime = 0.25;

    private invulnerableFor = 0;
    private dead = false;

    start(): void {
        this.currentHealth = Math.min(this.currentHealth, this.maxHealth);
        this.entity.events.on("damage", (payload?: { amount?: number }) => {
            this.damage(payload?.amount ?? 0);
        });
    }

    update(delta: number): void {
        if (this.invulnerableFor > 0) {
            this.invulnerableFor = Math.max(0, this.invulnerableFor - delta);
        }
    }

    get isDead(): boolean {
        return this.dead;
    }

    get isInvulnerable(): boolean {
        return this.invulnerableFor > 0;
    }

    /** Applies damage unless dead or invulnerable; returns whether it was applied. */
    damage(amount: number): boolean {
        if (this.dead || this.isInvulnerable || amount <= 0) {
            return false;
        }
        this.currentHealth = Math.max(0, this.currentHealth - amount);
        this.invulnerableFor = this.invulnerabilityTime;
        this.onDamage(amount);
        if (this.currentHealth === 0) {
            this.kill();
        }
        return true;
    }

    heal(amount: number): void {
        if (this.dead || amount <= 0) {
            return;
        }
        const before = this.currentHealth;
        this.currentHealth = Math.min(this.maxHealth, this.currentHealth + amount);
        if (this.currentHealth > before) {
            this.onHeal(this.currentHealth - before);
        }
    }

    kill(): void {
        if (this.dead) {
            return;
        }
        this.currentHealth = 0;
        this.dead = true;
        this.onDeath();
    }

    reset(): void {
        this.currentHealth = this.maxHealth;
        this.invulnerableFor = 0;
        this.dead = false;
    }

    protected onDamage(amount: number): void {
        Debug.log(`${this.entity.name} took ${amount} damage (${this.currentHealth}/${this.maxHealth})`);
    }

    protected onHeal(amount: number): void {
        Debug.log(`${this.entity.name} healed ${amount} (${this.currentHealth}/${this.maxHealth})`);
    }

    protected onDeath(): void {
        Debug.log(`${this.entity.name} died`);
    }
}
