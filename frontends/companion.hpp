#pragma once
// Someone beside the program whom the person at the screen drives: the intro's watch mode,
// which packs an intro's sources, restarts the show when one is saved and has keys of its
// own. The runner calls it at every yield point; the program never sees it.
#include "frontends/frontend.hpp"
#include "pc/machine.hpp"

namespace frontends {

class Companion {
public:
    virtual ~Companion() = default;
    // At every yield point, after the front end's keys came in. May throw what the
    // program's main catches (a restart of the show, say).
    virtual void tick(pc::Machine&) {}
    // A key pressed by the person: true when it is the companion's (the program never sees it).
    virtual bool take_key(const pc::KeyStroke&) { return false; }
    // While true the run goes on unseen at full speed (a jump ahead); the front end's clock
    // then takes up the time it has reached.
    virtual bool unseen() const { return false; }
    // What the front end shows in its title and over the picture.
    virtual const StatusLines& status() const {
        static const StatusLines none;
        return none;
    }
};

} // namespace frontends
