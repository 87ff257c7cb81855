/*
 * Wraps a script value in the TVOVLException that Try catches.
 */
#include "common/Exceptions.h"

namespace game {

void Throw(const Value& thrown) { throw TVOVLException(*thrown.raw()); }

}  // namespace game
