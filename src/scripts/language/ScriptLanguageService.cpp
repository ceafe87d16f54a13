/*
 * Answers code editor requests on one background thread that owns the TypeScript runtime. Each
 * public method packs its scripts and position into a job, which is posted to a slot for its kind;
 * the worker takes the slots in priority order, calls the driver, parses the JSON answer and hands
 * it to the callback. A slot holds one job, and a newer request of the same kind replaces the
 * waiting one or cancels the running one. Callbacks therefore run on the worker thread, and a
 * request that is superseded, fails or is cut off by shutdown gets no callback at all.
 */
#include "scripts/language/ScriptLanguageService.h"

#include "scripts/compiler/TypeScriptContext.h"
#include "scripts/compiler/compileScriptAsset.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace zantu::scripts {
namespace {

/// The kinds of request, in the order they are served: what the user waits for at the cursor comes before the
/// background diagnostics.
enum Kind : std::size_t { Completions, QuickInfo, Definition, References, Rename, Diagnostics, KindCount };

using json = nlohmann::json;

// The scripts travel to the driver as one JSON text because callDriver takes only strings.
std::string scriptsJson(const std::vector<ScriptSource>& scripts) {
    json files = json::array();
    for (const ScriptSource& script : scripts) {
        files.push_back({{"name", script.name}, {"text", script.text}});
    }
    // Invalid UTF-8 in a script becomes U+FFFD rather than failing the whole request.
    return files.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<std::string> placeArguments(const std::vector<ScriptSource>& scripts, const ScriptPlace& at) {
    return {scriptsJson(scripts), at.file, std::to_string(at.line), std::to_string(at.character)};
}

// Missing fields become an empty file name or 0, and a JSON null answer gives an empty list
// because iterating null visits nothing.
std::vector<ScriptPlace> readPlaces(const std::string& answer) {
    std::vector<ScriptPlace> places;
    for (const json& entry : json::parse(answer)) {
        places.push_back({entry.value("file", ""), entry.value("line", 0), entry.value("character", 0)});
    }
    return places;
}

} // namespace

// The mutex guards the waiting slots and pairs with the condition variable. The numbers and flags
// are atomic because cancelled() reads them without the lock while JavaScript runs.
struct ScriptLanguageService::Worker {
    struct Job {
        std::function<void(TypeScriptContext&)> run;
        std::uint64_t generation = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::array<std::optional<Job>, KindCount> waiting;
    /// The newest request's number per kind, and the running request's kind and number: a running request whose
    /// number is no longer the newest of its kind is cancelled.
    std::array<std::atomic<std::uint64_t>, KindCount> newest{};
    // KindCount is not a real kind and means that no request is running.
    std::atomic<std::size_t> runningKind{KindCount};
    std::atomic<std::uint64_t> runningGeneration{0};
    std::atomic<bool> stopping{false};
    std::thread thread;

    // The thread starts in the body, after every member is initialised, because run() uses them at
    // once.
    Worker() {
        thread = std::thread([this] { run(); });
    }

    // Setting the flag under the lock keeps the worker from missing the wake-up between testing
    // its condition and going to sleep. The flag also cancels running work, so the join need not
    // wait for a full request. A callback must not destroy the service, since the thread would
    // then be joining itself.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    // If completion 5 is running and completion 6 is posted, newest is 6 and the running number 5,
    // so this returns true. A new request of another kind leaves the running one alone. With
    // nothing running, as during the warm-up, only stopping counts.
    bool cancelled() const {
        if (stopping) {
            return true;
        }
        const std::size_t kind = runningKind.load();
        return kind < KindCount && newest[kind].load() != runningGeneration.load();
    }

    void post(Kind kind, std::function<void(TypeScriptContext&)> run) {
        std::lock_guard lock(mutex);
        // Overwriting the slot discards an older waiting job along with its callback. The number
        // is raised here, under the lock, so the job in a slot is the newest of its kind.
        waiting[kind] = Job{std::move(run), ++newest[kind]};
        wake.notify_one();
    }

    void run() {
        // The JavaScript runtime is made, used and destroyed on this thread only.
        std::unique_ptr<TypeScriptContext> typescript;
        // The try covers loading and warm-up together, so a failure in either leaves no runtime.
        // The loop below still takes requests then, but drops them unanswered.
        try {
            TypeScriptContextOptions options;
            options.cancelled = [this] { return cancelled(); };
            typescript = std::make_unique<TypeScriptContext>(std::move(options));
            // The first request parses the library and engine declarations, which later requests reuse.
            typescript->callDriver("zantuServiceDiagnostics",
                                   {scriptsJson({{"scripts/WarmUp.ts", "export default class WarmUp {}\n"}})});
        } catch (const std::exception&) {
            typescript.reset();
        }
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] {
                    return stopping ||
                           std::any_of(waiting.begin(), waiting.end(), [](const auto& w) { return w.has_value(); });
                });
                // Checked before the slots, so jobs still waiting at shutdown are dropped.
                if (stopping) {
                    return;
                }
                // Scanning from 0 again for each job gives the priority: a completion posted
                // during a long type check runs before a diagnostics request that was already
                // waiting.
                for (std::size_t kind = 0; kind < KindCount; ++kind) {
                    if (waiting[kind]) {
                        job = std::move(*waiting[kind]);
                        waiting[kind].reset();
                        runningGeneration = job.generation;
                        runningKind = kind;
                        break;
                    }
                }
            }
            if (typescript) {
                try {
                    job.run(*typescript);
                } catch (...) {
                    // Cancelled, stopped or failed: a newer request (or none) answers instead.
                }
            }
            // Marks the worker as idle, so the finished job's number is no longer compared with
            // newer ones.
            runningKind = KindCount;
        }
    }

    /// Runs a request unless it is superseded before its answer is given.
    template <typename Answer>
    void request(Kind kind, std::function<Answer(TypeScriptContext&)> compute, std::function<void(Answer)> done) {
        // Capturing this is sound because the destructor joins the thread before the worker's
        // members go away.
        post(kind, [this, compute = std::move(compute), done = std::move(done)](TypeScriptContext& typescript) {
            Answer answer = compute(typescript);
            // A newer request may arrive after the driver's last poll, while the answer is being
            // parsed; this second check keeps that outdated answer from the callback.
            if (!cancelled()) {
                done(std::move(answer));
            }
        });
    }
};

ScriptLanguageService::ScriptLanguageService() : m_worker(std::make_unique<Worker>()) {}

// Defined here because destroying the worker needs its complete type. It blocks until the thread
// has ended.
ScriptLanguageService::~ScriptLanguageService() = default;

void ScriptLanguageService::diagnostics(std::vector<ScriptSource> scripts,
                                        std::function<void(std::vector<ScriptDiagnostic>)> done) {
    // The answer type is spelled out because it cannot be deduced from lambdas passed as
    // std::function parameters.
    m_worker->request<std::vector<ScriptDiagnostic>>(
        Diagnostics,
        [scripts = std::move(scripts)](TypeScriptContext& typescript) {
            return readDiagnostics(typescript.callDriver("zantuServiceDiagnostics", {scriptsJson(scripts)}));
        },
        std::move(done));
}

// The scripts and the position are moved into the job, so the caller's later edits do not affect a
// waiting request.
void ScriptLanguageService::completions(std::vector<ScriptSource> scripts, ScriptPlace at,
                                        std::function<void(std::vector<ScriptCompletion>)> done) {
    m_worker->request<std::vector<ScriptCompletion>>(
        Completions,
        [scripts = std::move(scripts), at = std::move(at)](TypeScriptContext& typescript) {
            std::vector<ScriptCompletion> entries;
            const std::string answer = typescript.callDriver("zantuServiceCompletions", placeArguments(scripts, at));
            for (const json& entry : json::parse(answer)) {
                entries.push_back({entry.value("name", ""), entry.value("kind", "")});
            }
            return entries;
        },
        std::move(done));
}

// The driver's text goes to the callback as it is, without JSON parsing.
void ScriptLanguageService::quickInfo(std::vector<ScriptSource> scripts, ScriptPlace at,
                                      std::function<void(std::string)> done) {
    m_worker->request<std::string>(
        QuickInfo,
        [scripts = std::move(scripts), at = std::move(at)](TypeScriptContext& typescript) {
            return typescript.callDriver("zantuServiceQuickInfo", placeArguments(scripts, at));
        },
        std::move(done));
}

void ScriptLanguageService::definition(std::vector<ScriptSource> scripts, ScriptPlace at,
                                       std::function<void(std::vector<ScriptPlace>)> done) {
    m_worker->request<std::vector<ScriptPlace>>(
        Definition,
        [scripts = std::move(scripts), at = std::move(at)](TypeScriptContext& typescript) {
            return readPlaces(typescript.callDriver("zantuServiceDefinition", placeArguments(scripts, at)));
        },
        std::move(done));
}

void ScriptLanguageService::references(std::vector<ScriptSource> scripts, ScriptPlace at,
                                       std::function<void(std::vector<ScriptPlace>)> done) {
    m_worker->request<std::vector<ScriptPlace>>(
        References,
        [scripts = std::move(scripts), at = std::move(at)](TypeScriptContext& typescript) {
            return readPlaces(typescript.callDriver("zantuServiceReferences", placeArguments(scripts, at)));
        },
        std::move(done));
}

// A request carries a single answer value, so the edits and the error text travel as a pair and
// are split again for the callback.
void ScriptLanguageService::rename(std::vector<ScriptSource> scripts, ScriptPlace at, std::string newName,
                                   std::function<void(std::vector<ScriptSource>, std::string)> done) {
    using Outcome = std::pair<std::vector<ScriptSource>, std::string>;
    m_worker->request<Outcome>(
        Rename,
        [scripts = std::move(scripts), at = std::move(at),
         newName = std::move(newName)](TypeScriptContext& typescript) {
            std::vector<std::string> arguments = placeArguments(scripts, at);
            // The new name becomes the fifth argument, after the four that the other position
            // requests send.
            arguments.push_back(newName);
            const json answer = json::parse(typescript.callDriver("zantuServiceRename", arguments));
            Outcome outcome;
            outcome.second = answer.value("error", "");
            // An answer without edits, such as one holding only an error, gives an empty list.
            for (const json& edit : answer.value("edits", json::array())) {
                outcome.first.push_back({edit.value("name", ""), edit.value("text", "")});
            }
            return outcome;
        },
        [done = std::move(done)](Outcome outcome) { done(std::move(outcome.first), std::move(outcome.second)); });
}

} // namespace zantu::scripts
