#pragma once

// Registers the particle builtins: types, systems, particles, emitters, particle_get_info and the
// quick effects. The three layer builtins only with the version-2 layer model.
void Function_Particle_Init();
