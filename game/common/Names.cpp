#include "common/Names.h"

namespace game {

namespace {
// Filled by the static initialisers of the name references, before the runner starts.
std::vector<NameRef*>& Registry() {
    static std::vector<NameRef*> refs;
    return refs;
}
}  // namespace

NameRef::NameRef(NameKind kind, const char* name) : kind_(kind), own_{name, -1} { Registry().push_back(this); }

const std::vector<NameRef*>& NameRefs() { return Registry(); }

}  // namespace game
