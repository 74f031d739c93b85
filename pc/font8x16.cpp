// placeholder, replaced by the real unit
#include "pc/render.hpp"
