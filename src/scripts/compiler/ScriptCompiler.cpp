/*
 * Serves compile and type-check requests one at a time on a single worker thread that owns the
 * TypeScript context. Each public call wraps its input and callbacks in a job with two ways to
 * end, running or failing, and puts it in a queue guarded by a mutex. The worker first loads and
 * warms the compiler, publishes the outcome through a shared future, and then takes jobs in order
 * until it is told to stop. The future-returning and blocking variants are layers over the
 * callback ones. On shutdown the running job is cancelled and the queued ones are failed, so their
 * callers still get an answer.
 */
#include "scripts/compiler/ScriptCompiler.h"

#include "scripts/compiler/TypeScriptContext.h"
#include "scripts/compiler/compileScriptAsset.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zantu::scripts {
namespace {

constexpr const char* kStoppedMessage = "The script compiler was stopped";

/// Compiled once at start so that the compiler's code paths are warm before the first real request.
constexpr const char* kWarmUpSource = R"(import { Script, property } from "@engine/runtime";

export default class WarmUp extends Script {
    @property({ min: 0, step: 0.5 })
    speed = 5;

    update(delta: number): void {
        this.transform.position.x += this.speed * delta;
    }
}
)";

/// One request: run it with the loaded compiler, or fail it with a reason.
struct Job {
    // One of the two functions is called for a job, and each must answer the caller by itself,
    // since nothing else reports back.
    std::function<void(TypeScriptContext&)> run;
    std::function<void(const std::string&)> fail;
};

} // namespace

struct ScriptCompiler::Worker {
    ScriptCompilerOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // Written under the mutex but atomic, because the cancellation check and running compile jobs
    // read it without the lock.
    std::atomic<bool> stopping{false};
    std::promise<std::optional<std::string>> readyPromise;
    // Initialised from readyPromise, so it must stay declared after it.
    std::shared_future<std::optional<std::string>> ready = readyPromise.get_future().share();
    std::thread thread;

    explicit Worker(ScriptCompilerOptions opts) : options(opts) {
        // Started in the constructor body, when all the members that run() uses already exist.
        thread = std::thread([this] { run(); });
    }

    // Joins the worker, so the compiler must not be destroyed from one of its own callbacks: a
    // thread cannot join itself.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            // Set under the lock so that the worker cannot test the flag, miss this change and
            // then go to sleep after the notification has passed.
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void post(Job job) {
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                jobs.push_back(std::move(job));
                wake.notify_one();
                return;
            }
        }
        // Called outside the lock, so the callback may post again without deadlocking. This answer
        // comes on the posting thread, not on the worker.
        job.fail(kStoppedMessage);
    }

    void run() {
        // The JavaScript runtime is made, used and destroyed on this thread only.
        std::unique_ptr<TypeScriptContext> typescript;
        std::string loadError;
        try {
            TypeScriptContextOptions contextOptions;
            contextOptions.timeLimit = options.timeLimit;
            // Lets a stop interrupt the loading and the warm-up too, not just later requests.
            contextOptions.cancelled = [this] { return stopping.load(); };
            typescript = std::make_unique<TypeScriptContext>(std::move(contextOptions));
            zantu::scripts::compileScriptAsset(*typescript, {"warm-up", "scripts/WarmUp.ts", kWarmUpSource});
        } catch (const std::exception& error) {
            // The warm-up can throw after the context has been made. Resetting it keeps one rule
            // for the code below: a non-null context means the compiler is ready.
            typescript.reset();
            loadError = error.what();
        }
        // Set once and before any job runs, whether loading succeeded or not, so waitUntilReady()
        // does not hang on a failed load.
        readyPromise.set_value(typescript ? std::nullopt : std::optional<std::string>(loadError));

        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Stopping wins over queued work; what is left in the queue is failed after the
                // loop.
                if (stopping) {
                    break;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the lock, so other threads can go on posting during a long compile and
            // a callback can post a follow-up request.
            runGuarded([&] {
                if (typescript) {
                    job.run(*typescript);
                } else {
                    job.fail(loadError);
                }
            });
        }

        std::deque<Job> abandoned;
        {
            std::lock_guard lock(mutex);
            // Takes the whole queue under the lock and answers it afterwards without it. Nothing
            // can be added later, since post() refuses jobs once stopping is set.
            abandoned.swap(jobs);
        }
        for (Job& job : abandoned) {
            runGuarded([&] { job.fail(kStoppedMessage); });
        }
    }

    /// A caller's callback that throws must not take the compiler down with it.
    template <typename Action> static void runGuarded(Action&& action) {
        try {
            action();
        } catch (...) {
        }
    }
};

ScriptCompiler::ScriptCompiler(ScriptCompilerOptions options) : m_worker(std::make_unique<Worker>(options)) {}

// Defined here because unique_ptr needs the complete Worker type to delete it.
ScriptCompiler::~ScriptCompiler() = default;

void ScriptCompiler::compileScriptAsset(ScriptCompileInput input, std::function<void(ScriptCompileResult)> done) {
    // Both functions of the job need the input and the callback, so they share them instead of
    // holding copies of the source text.
    auto shared = std::make_shared<ScriptCompileInput>(std::move(input));
    auto callback = std::make_shared<std::function<void(ScriptCompileResult)>>(std::move(done));
    // A plain pointer is enough, as the worker joins its thread before its members go away.
    Worker* worker = m_worker.get();
    m_worker->post({
        [shared, callback, worker](TypeScriptContext& typescript) {
            ScriptCompileResult result = zantu::scripts::compileScriptAsset(typescript, *shared);
            // A compile cut short by shutdown says so, whatever the compiler reported.
            if (worker->stopping && result.compilerFailed) {
                // Applies only to a failed compile; one that completed before the stop took effect
                // keeps its result.
                result = failedCompileResult(*shared, kStoppedMessage);
            }
            (*callback)(std::move(result));
        },
        [shared, callback](const std::string& reason) { (*callback)(failedCompileResult(*shared, reason)); },
    });
}

std::future<ScriptCompileResult> ScriptCompiler::compileScriptAsset(ScriptCompileInput input) {
    // A promise can only be moved while std::function needs a copyable callable, hence the shared
    // pointer.
    auto promise = std::make_shared<std::promise<ScriptCompileResult>>();
    std::future<ScriptCompileResult> future = promise->get_future();
    compileScriptAsset(std::move(input),
                       [promise](ScriptCompileResult result) { promise->set_value(std::move(result)); });
    return future;
}

ScriptCompileResult ScriptCompiler::compileScriptAssetNow(ScriptCompileInput input) {
    // Must not be called from a callback: the worker would wait for a job that only it can run.
    return compileScriptAsset(std::move(input)).get();
}

void ScriptCompiler::checkTypes(std::vector<ScriptSource> scripts, std::function<void(ScriptTypeCheckResult)> done,
                                std::function<void(const std::string&)> failed) {
    auto shared = std::make_shared<std::vector<ScriptSource>>(std::move(scripts));
    auto onFailure = std::make_shared<std::function<void(const std::string&)>>(std::move(failed));
    m_worker->post({
        [shared, done = std::move(done), onFailure](TypeScriptContext& typescript) {
            // Declared outside the try block so that done() is called after it. An exception
            // thrown by done() would otherwise be taken for a compiler failure and the caller
            // answered twice.
            std::optional<ScriptTypeCheckResult> result;
            try {
                result = checkScriptTypes(typescript, *shared);
            } catch (const std::exception& error) {
                (*onFailure)(error.what());
                return;
            }
            done(std::move(*result));
        },
        [onFailure](const std::string& reason) { (*onFailure)(reason); },
    });
}

std::future<ScriptTypeCheckResult> ScriptCompiler::checkTypes(std::vector<ScriptSource> scripts) {
    auto promise = std::make_shared<std::promise<ScriptTypeCheckResult>>();
    std::future<ScriptTypeCheckResult> future = promise->get_future();
    checkTypes(
        std::move(scripts), [promise](ScriptTypeCheckResult result) { promise->set_value(std::move(result)); },
        [promise](const std::string& reason) {
            // Carries the reason to the caller's thread, where get() throws it again.
            promise->set_exception(std::make_exception_ptr(std::runtime_error(reason)));
        });
    return future;
}

ScriptTypeCheckResult ScriptCompiler::checkTypesNow(std::vector<ScriptSource> scripts) {
    // Blocks like compileScriptAssetNow(), so it too must stay out of the worker's callbacks.
    return checkTypes(std::move(scripts)).get();
}

std::optional<std::string> ScriptCompiler::waitUntilReady() {
    // A shared future can be read repeatedly, so later calls return the same outcome at once.
    return m_worker->ready.get();
}

} // namespace zantu::scripts
