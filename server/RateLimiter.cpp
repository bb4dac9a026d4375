#include "server/RateLimiter.h"

#include <algorithm>
#include <vector>

namespace leaderboard {

RateLimiter::RateLimiter(double rate, double b, size_t max)
    : perSecond(rate), burst(std::max(1.0, b)), maxAddresses(std::max<size_t>(1, max)) {}

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
    if (perSecond <= 0) return true;
    std::lock_guard lock(mutex);
    auto it = buckets.find(address);
    if (it == buckets.end()) {
        if (buckets.size() >= maxAddresses) Prune(now);
        it = buckets.emplace(address, Bucket{burst, now}).first;
    } else {
        double elapsed = std::chrono::duration<double>(now - it->second.last).count();
        it->second.tokens = std::min(burst, it->second.tokens + std::max(0.0, elapsed) * perSecond);
        it->second.last = now;
    }
    if (it->second.tokens < 1.0) return false;
    it->second.tokens -= 1.0;
    return true;
}

void RateLimiter::Prune(Clock::time_point now) {
    // Buckets that have refilled completely say nothing a new bucket would not; drop them.
    double refill = burst / perSecond;
    std::erase_if(buckets, [&](const auto& entry) {
        return std::chrono::duration<double>(now - entry.second.last).count() >= refill;
    });
    // Under a flood of fresh addresses nothing may have refilled; forget the oldest half then,
    // so memory stays bounded (those addresses start again with a full bucket).
    if (buckets.size() >= maxAddresses) {
        std::vector<Clock::time_point> times;
        times.reserve(buckets.size());
        for (const auto& entry : buckets) times.push_back(entry.second.last);
        auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        Clock::time_point cut = *middle;
        std::erase_if(buckets, [&](const auto& entry) { return entry.second.last <= cut; });
    }
}

}  // namespace leaderboard
