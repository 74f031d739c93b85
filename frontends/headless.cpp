// The front end that shows nothing: no window, no terminal, a virtual clock. Time passes
// only as fast as the machine runs, so a run gives the same bytes every time.
#include "frontends/factory.hpp"

namespace frontends {
namespace {

class Headless final : public Frontend {
public:
    bool realtime() const override { return false; }
    void present(const pc::Machine&) override {}
    void pump(pc::Machine&) override {}
    void sleep_until(pc::Machine&, std::int64_t) override {}
    void close(const pc::Machine&, int) noexcept override {}
};

} // namespace

std::unique_ptr<Frontend> make_headless(const FrontendConfig&) {
    return std::make_unique<Headless>();
}

} // namespace frontends
