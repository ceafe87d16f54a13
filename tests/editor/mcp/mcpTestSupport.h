/*
 * Stands in for the host and the quiet-period timer of the MCP Live tests. Both store the
 * callbacks they are given instead of running them, so no test depends on real time or a real
 * service. A test looks at the waiting calls, answers them in the order they came and fires the
 * timer itself.
 */
#pragma once

#include "editor/mcp/McpLiveSync.h"

#include <deque>
#include <functional>
#include <string>

namespace zantu::editor::testing {

/// A host that keeps every MCP Live call and answers when the test says so.
class FakeLiveHost final : public McpLiveHost {
public:
    struct Call {
        std::string name;
        ProjectPtr project;
        HostCallback done;
    };

    void getLiveState(HostCallback done) override { calls.push_back({"state", nullptr, std::move(done)}); }
    void setLive(bool enabled, const ProjectPtr& project, HostCallback done) override {
        calls.push_back({enabled ? "on" : "off", project, std::move(done)});
    }
    void syncProject(const ProjectPtr& project, HostCallback done) override {
        calls.push_back({"sync", project, std::move(done)});
    }
    void getConfig(const ProjectPtr& project, HostCallback done) override {
        calls.push_back({"config", project, std::move(done)});
    }
    std::function<void()> onProjectChanged(std::function<void(const Json&)> listener) override {
        // There is room for one listener, so a later one replaces it. The returned function refers
        // to this host and must not be called after its end.
        this->listener = std::move(listener);
        return [this] { this->listener = nullptr; };
    }

    /// Answers the oldest call.
    Call answer(HostReply reply) {
        // Needs a waiting call. It leaves the queue before its callback runs, so a new call made
        // by that callback is queued cleanly behind the others.
        Call call = std::move(calls.front());
        calls.pop_front();
        call.done(std::move(reply));
        return call;
    }

    std::deque<Call> calls;
    std::function<void(const Json&)> listener;
};

/// A quiet-period timer the test fires by hand.
class ManualTimer final : public QuietTimer {
public:
    // The counter belongs to the test and must outlive the timer.
    explicit ManualTimer(int& starts) : m_starts(starts) {}
    // The duration is ignored. Starting again drops the earlier callback, as a restarted quiet
    // period would.
    void start(std::chrono::milliseconds, std::function<void()> fire) override {
        ++m_starts;
        pending = std::move(fire);
    }
    void cancel() override { pending = nullptr; }

    std::function<void()> pending;

private:
    int& m_starts;
};

} // namespace zantu::editor::testing
