#pragma once
// The browser front end (WebAssembly): the picture goes to the page's canvas, keys come from
// the page, and the run yields to the browser at the PC's yield points (Asyncify).
#include <memory>

#include "frontends/frontend.hpp"

namespace pc { class Machine; }

namespace frontends {

// virtual_time: the clock runs as fast as the machine does, as headless (for tests that
// compare a browser run with a headless one); the page still shows the frames.
std::unique_ptr<Frontend> make_browser(const FrontendConfig& config, bool virtual_time);

// The machine of the run in progress, for the page's state and screen; null between runs.
const pc::Machine* browser_machine();

} // namespace frontends
