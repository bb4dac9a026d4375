#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

// A token bucket per client address: each address may send `burst` requests at once and
// `perSecond` requests a second after that. A rate of 0 turns the limit off.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst, size_t maxAddresses = 100000);

    // True when the address may make one more request now (and takes a token for it).
    bool Allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    void Prune(Clock::time_point now);

    double perSecond;
    double burst;
    size_t maxAddresses;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace leaderboard
