/*
 * Clamps the window's least height to what the screen leaves below the frame.
 */
#include "app/model/window/WindowLeastSize.h"

#include <algorithm>

namespace ambrel {

int leastWindowHeight(int wanted, int availableHeight, QMargins frame)
{
    if (availableHeight <= 0)
        return wanted;
    // E.g. 384 free and the default 48-point frame: wanted 500 gives 336, wanted 200 gives 200,
    // and a negative wanted gives 0.
    return std::clamp(availableHeight - frame.top() - frame.bottom(), 0, std::max(wanted, 0));
}

} // namespace ambrel
