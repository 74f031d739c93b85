/*
 * Ends a run on request, either by throwing RunStopped with exit code zero or by queuing
 * Ctrl-Break keystrokes.
 */
#include "frontends/frontend.hpp"

#include "frontends/keyboard/keyboard.hpp"
#include "pc/machine.hpp"

namespace frontends {

void end_requested(pc::Machine& m, CloseAction action) {
    if (action == CloseAction::ExitZero) throw RunStopped{0, {}};
    m.queue_key(pc::KeyStroke{keyboard::stroke_bytes(keyboard::kCtrlBreak)});
}

} // namespace frontends
