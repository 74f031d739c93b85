// The browser build records nothing: every encoder, and the spool, refuse with a reason.
#include "record/encoder.hpp"
// The spool's members are of no use here: its every function refuses.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "record/spool.hpp"

namespace record {
namespace {

[[noreturn]] void refuse() { throw Error{"recordings are not made in the browser"}; }

} // namespace

std::unique_ptr<Encoder> make_gif(const std::string&) { refuse(); }
std::unique_ptr<Encoder> make_apng(const std::string&) { refuse(); }
std::unique_ptr<Encoder> make_video(const std::string&, Format, int, int) { refuse(); }

Spool::Spool() { refuse(); }
Spool::~Spool() = default;
void Spool::add(const IndexedPicture&) { refuse(); }
void Spool::replay(const std::function<void(const IndexedPicture&)>&) const { refuse(); }

} // namespace record
