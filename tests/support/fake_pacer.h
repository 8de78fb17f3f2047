#pragma once

#include "shell/run/pacer.h"

#include <cmath>
#include <deque>
#include <functional>

// A Pacer with virtual time: sleeping advances the clock at once, and each yield
// runs the next scripted event when its condition holds (events fire in order).
struct FakePacer : shell::Pacer {
    double ms = 0;
    double midnight_offset = 12 * 3600.0;   // seconds since midnight at ms = 0
    long yields = 0;
    long sleeps = 0;
    struct Event {
        std::function<bool()> when;
        std::function<void()> act;
    };
    std::deque<Event> events;

    void then(std::function<bool()> when, std::function<void()> act)
    {
        events.push_back({std::move(when), std::move(act)});
    }
    void dispatch() override
    {
        ++yields;
        ++m_dispatches;
        if (!events.empty() && events.front().when()) {
            Event e = std::move(events.front());
            events.pop_front();
            e.act();
        }
    }
    void sleep_ms(int d) override
    {
        ms += d;
        ++sleeps;
    }
    double seconds_since_midnight() override
    {
        return std::fmod(midnight_offset + ms / 1000.0, 86400.0);
    }
    void set_coalescing(bool) override {}   // every yield runs the script
};
