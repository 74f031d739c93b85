/*
 * Maps virtual time onto the wall clock from a pair of origins. The first query sets the pair, and
 * follow, let_go_if_behind and shift move it so that being too far ahead or behind is forgiven.
 */
#include "frontends/pacer.hpp"

#include "pc/machine.hpp"

namespace frontends {

std::int64_t Pacer::batch_end_ns(std::int64_t t_ns, int batch) {
    // The floor estimate only moves forward to the first frame starting at or after t_ns. It is
    // then rounded up to a batch multiple: frame 9 with batch 4 becomes 12.
    auto k = static_cast<std::int64_t>(static_cast<long double>(t_ns) * pc::kFrameRateHz / 1e9L);
    while (pc::frame_start_ns(k) < t_ns) ++k;
    k = (k + batch - 1) / batch * batch;
    return pc::frame_start_ns(k);
}

std::int64_t Pacer::due_ns(std::int64_t v_ns) {
    if (!started_) {
        started_ = true;
        origin_wall_ns_ = clock_.now_ns();
        origin_virtual_ns_ = v_ns;
    }
    return origin_wall_ns_ + (v_ns - origin_virtual_ns_);
}

void Pacer::follow(std::int64_t v_now_ns) {
    const std::int64_t now = clock_.now_ns();
    if (started_ && due_ns(v_now_ns) <= now + kMaxLagNs) return;
    started_ = true;
    origin_wall_ns_ = now;
    origin_virtual_ns_ = v_now_ns;
}

bool Pacer::let_go_if_behind(std::int64_t v_ns) {
    const std::int64_t now = clock_.now_ns();
    if (due_ns(v_ns) >= now - kMaxLagNs) return false;
    origin_wall_ns_ = now;
    origin_virtual_ns_ = v_ns;
    return true;
}

} // namespace frontends
