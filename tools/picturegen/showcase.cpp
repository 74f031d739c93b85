#include "tools/picturegen/showcase.hpp"

namespace picturegen {

void draw_showcase(Canvas&, Palette&) {}

} // namespace picturegen
