#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/MainQueue.h"
#include "platform/widgetkit/Date.h"
#include "platform/widgetkit/Timeline.h"

namespace wk {

// The system's widget host for a set of tiles sharing one provider: asks for a timeline at
// start, on every Reload() and at the reload policy's date, shows the entry whose date is the
// latest not after now (the first one before its date), and moves on at the next entry's date.
// The provider is asked once per rebuild for all tiles: entries do not depend on the widget.
template <typename Entry>
class TimelineHost {
  public:
    using Fetch = std::function<Timeline<Entry>()>;
    // The entry a tile shows changed (every tile shows the same entry).
    using Changed = std::function<void(size_t tile)>;

    TimelineHost(size_t tiles, Fetch fetch, Changed changed) : state_(std::make_shared<State>()) {
        state_->tiles = tiles;
        state_->fetch = std::move(fetch);
        state_->changed = std::move(changed);
    }
    ~TimelineHost() { Cancel(*state_); }
    TimelineHost(const TimelineHost&) = delete;
    TimelineHost& operator=(const TimelineHost&) = delete;

    // Asks the provider for a new timeline now.
    void Reload() { Rebuild(state_); }
    // The entry shown now; nullptr before the first timeline or when it was empty.
    const Entry* Current() const {
        const auto& e = state_->timeline.entries;
        return state_->shown < e.size() ? &e[state_->shown] : nullptr;
    }
    // How often the provider was asked.
    size_t Rebuilds() const { return state_->rebuilds; }

  private:
    struct State {
        size_t tiles = 0;
        Fetch fetch;
        Changed changed;
        Timeline<Entry> timeline;
        size_t shown = 0;
        size_t rebuilds = 0;
        core::MainQueue::TimerId entryTimer = 0, reloadTimer = 0;
    };

    static void Cancel(State& s) {
        for (auto* t : {&s.entryTimer, &s.reloadTimer})
            if (*t) core::MainQueue::Main().Cancel(std::exchange(*t, 0));
    }

    static void Rebuild(const std::shared_ptr<State>& s) {
        Cancel(*s);
        s->timeline = s->fetch();
        ++s->rebuilds;
        s->shown = size_t(-1);
        if (s->timeline.policy.kind == ReloadPolicy::Kind::kAfter)
            s->reloadTimer =
                After(s, s->timeline.policy.date, [](const std::shared_ptr<State>& st) {
                    st->reloadTimer = 0;
                    Rebuild(st);
                });
        Step(s, true);
    }

    // Shows the entry due now and waits for the next one.
    static void Step(const std::shared_ptr<State>& s, bool fresh) {
        const auto& entries = s->timeline.entries;
        const Date now = Now();
        size_t index = 0;
        while (index + 1 < entries.size() && entries[index + 1].date <= now) ++index;
        const bool moved = fresh || index != s->shown;
        s->shown = index;
        if (index + 1 < entries.size())
            s->entryTimer = After(s, entries[index + 1].date, [](const std::shared_ptr<State>& st) {
                st->entryTimer = 0;
                Step(st, false);
            });
        else if (s->timeline.policy.kind == ReloadPolicy::Kind::kAtEnd && !entries.empty())
            s->reloadTimer = After(s, entries.back().date, [](const std::shared_ptr<State>& st) {
                st->reloadTimer = 0;
                Rebuild(st);
            });
        if (moved && !entries.empty())
            for (size_t t = 0; t < s->tiles; ++t) s->changed(t);
    }

    template <typename Fn>
    static core::MainQueue::TimerId After(const std::shared_ptr<State>& s, Date date, Fn fn) {
        std::weak_ptr<State> weak = s;
        return core::MainQueue::Main().AsyncAfter(date - Now(), [weak, fn] {
            if (auto st = weak.lock()) fn(st);
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace wk
