#pragma once

#include <cstdint>

// The generation that automatic steps collect next, chosen when a collection of the given
// generation has finished: the young generation while collections stay cheap, one generation
// older once the survivors grow, few objects are found dead, or marking costs much more than it
// does for the generation below. Adapts the generation's free ratio.
int32_t GC_ChooseNextGeneration(int32_t generation);
