#pragma once

#include <cstdint>
#include <span>

struct BuiltinFunctionRecord;
struct GameDataChunk;
struct RValue;

// The game's shaders: the table read from the data file, and which shader draws. A selected
// shader stays current across frames, rooms and targets until the game selects another. Null as
// current means the built-in shaders. Main thread only.

// Built-in uniforms that a shader may declare; set when the shader becomes current.
enum ShaderBuiltinUniform : int32_t {
    SHADER_UNIFORM_MATRICES,
    SHADER_UNIFORM_LIGHTS_DIRECTION,
    SHADER_UNIFORM_LIGHTS_POS_RANGE,
    SHADER_UNIFORM_LIGHTS_COLOUR,
    SHADER_UNIFORM_AMBIENT_COLOUR,
    SHADER_UNIFORM_LIGHTING_ENABLED,
    kShaderBuiltinUniforms,
};

struct Shader {
    int32_t index;
    const char* name;  // inside the data file image
    int32_t type;      // type 1 takes its matrices transposed
    const uint8_t* unread[6];
    const uint8_t* vertexBlob;  // null when absent
    const uint8_t* pixelBlob;
    const uint8_t* extended[4];
    int32_t extendedSizes[4];
    const uint8_t* extended2[2];
    const char* errorText;  // null: the shader can draw
    int32_t errorStage;     // 0 vertex, 1 pixel
    int32_t attributeCount;
    const char** attributes;
    int32_t backendShader;     // device shader handle, -1 for none
    int32_t baseTextureStage;  // the "ov_BaseTexture" sampler's stage, -1 for none
    int32_t builtinUniforms[kShaderBuiltinUniforms];
};

struct ShaderState {
    Shader* pending;  // last selected; what shader_current reports
    Shader* current;  // in force for drawing
    bool pendingChange;
    int32_t baseTextureStage;  // where the batch binds its texture; 0 without a game shader
};
extern ShaderState g_ShaderState;

// "SHDR": the table, each shader's device shader created. False for a chunk or blob whose offsets,
// counts or sizes leave the file.
bool Shader_Load(GameDataChunk& chunk);
// Frees the table and forgets the shader state (game end, a new data file).
void Shader_FreeAll();
int32_t Shader_Count();
Shader* Shader_Get(int32_t index);
// The name, or "<undefined>" for an index that names no shader.
const char* Shader_GetName(int32_t index);
// The index of the shader of that name; -1 when none.
int32_t Shader_Find(const char* name);
bool Shader_Exists(int32_t index);

// Makes a shader pending without applying it.
void Shader_SetPending(Shader* shader);
// Flushes the batch and makes the pending shader current, sending it the built-in uniforms.
void Shader_Apply();
// shader_set with a plain index, for compiled code: -1 selects none.
void Shader_SetCurrent(int32_t index);
// shader_reset, for compiled code.
void Shader_Reset();
// shader_set_uniform_f for compiled code: argc values, the first the handle.
void Shader_SetUniformF(int32_t argc, const RValue* const* args);

// The "Shaders" module: the shader_* builtins, texture_set_stage and the texel sizes.
void Shader_Init();
extern const std::span<const BuiltinFunctionRecord> Shader_Builtins;
