// The frame's post-draw chain: the light map multiplied onto the lit passes, every pass composed
// onto view 0, the distortion and aberration pass, the optional blur, the secret-level and pulse
// passes, the output over the camera rectangle and the darkening. Views 0 and 3 take turns as
// source and target, so that no pass reads the surface it writes.
#include "effects/FrameSurfaces.h"

#include <initializer_list>

namespace game {

namespace {

// The values are view numbers and index Chain::views directly, so an entry above 6 would need a
// larger array and a longer lookup loop in FrameSurfaces_Compose.
enum View { kComposed = 0, kLights = 1, kLit = 2, kGameplay = 3, kUnlit = 4, kDistortion = 5, kEdges = 6 };
enum Shader { kPulse = 4, kBlur = 6, kSecretLevel = 7, kEdgeColour = 15, kAberration = 17 };
// The device's blend factors.
enum BlendFactor { kZero = 1, kOne = 2, kSourceColour = 3 };
constexpr int kNormal = 0;
constexpr int kWhite = 16777215;
constexpr int kBlack = 0;
constexpr int kDarkening = 318;

// What the passes of one frame share. It refers to the caller's Code, so it must not outlive that
// call. Blend modes and targets set through it are device state and stay in force after the method
// returns.
struct Chain {
    const Code& code;
    Value views[7];
    bool secret;
    bool pulsing;

    // Pair each call with Reset before the surface is read. Passes that build on what the surface
    // already holds leave clear false.
    void Target(View view, bool clear) const {
        code.Call<"surface_set_target">(views[view]);
        if (clear) code.Call<"draw_clear_alpha">(0, 0);
    }
    void Reset() const { code.Call<"surface_reset_target">(); }
    void Draw(const Value& surface) const { code.Call<"draw_surface">(surface, 0, 0); }
    void Draw(View view) const { Draw(views[view]); }
    void Blend(int mode) const { code.CallScript<"gpu_blend">(mode); }
    // The colour of the destination times the source's; the destination keeps its alpha.
    void Multiply() const { code.Call<"gpu_set_blendmode_ext_sepalpha">(kZero, kSourceColour, kZero, kOne); }
    // The source replaces the destination, alpha included.
    void Copy() const { code.Call<"gpu_set_blendmode_ext">(kOne, kZero); }
    // The list must hold one or two numbers: one is sent as a single float, otherwise the first
    // two are sent.
    void Uniform(Shader shader, const char* name, std::initializer_list<double> values) const {
        const Value uniform = code.Call<"shader_get_uniform">(static_cast<int>(shader), name);
        if (values.size() == 1) {
            code.Call<"shader_set_uniform_f">(uniform, *values.begin());
        } else {
            code.Call<"shader_set_uniform_f">(uniform, *values.begin(), *(values.begin() + 1));
        }
    }
    void Colour(Shader shader, const char* name, const Value& colour) const {
        code.CallScript<"shader_set_uniform_color">(code.Call<"shader_get_uniform">(static_cast<int>(shader), name),
                                                    colour);
    }
};

double Real(const Code& code, const GlobalName& name) { return code.Get(name).Real(); }

// Scales colours by the light map: a channel of 0.8 under a light of 0.5 becomes 0.4. The targets
// are not cleared, because their own contents are what gets lit. The gameplay view is lit only in
// a secret level and otherwise keeps its full colours.
void Light(const Chain& c) {
    c.Target(kLit, false);
    c.Multiply();
    c.Draw(kLights);
    c.Reset();
    if (!c.secret) return;
    c.Target(kGameplay, false);
    c.Multiply();
    c.Draw(kLights);
    c.Reset();
}

// Stacks the layers back to front on view 0, over what that view already holds, so the order of
// the draws decides what covers what. Light must have run before, since the lit passes are taken
// as they are. Afterwards view 3 is merged in and can be reused as a target.
void Compose(const Chain& c) {
    const Code& code = c.code;
    c.Target(kComposed, false);
    c.Blend(1);
    c.Draw(code.Get(Global<"surf_background_effects">));
    c.Blend(1);
    c.Draw(kLit);
    // The edges are drawn with the normal mode, unlike the layers around them, which use the
    // premultiplied one.
    c.Blend(0);
    code.Call<"shader_set">(static_cast<int>(kEdgeColour));
    c.Uniform(kEdgeColour, "pixelW", {1 / Real(code, Global<"draw_width">)});
    c.Uniform(kEdgeColour, "pixelH", {1 / Real(code, Global<"draw_height">)});
    c.Colour(kEdgeColour, "color", code.Call<"make_colour_rgb">(201, 37, 204));
    c.Draw(kEdges);
    code.Call<"shader_reset">();
    c.Blend(1);
    c.Draw(kGameplay);
    c.Draw(kUnlit);
    code.Call<"gpu_set_blendmode">(kNormal);
    c.Reset();
}

// Takes the composed frame from view 0 to view 3. The strengths and colours are read from the
// running instance on each call, so changes to them show in the next frame.
void Distort(const Chain& c) {
    const Code& code = c.code;
    c.Target(kGameplay, true);
    c.Copy();
    code.Call<"shader_set">(static_cast<int>(kAberration));
    const struct {
        const char* uniform;
        const VariableName* variable;
    } kStrengths[] = {{"distortion_strength", &Var<"distortion_strength">},
                      {"abberation_strength", &Var<"abberation_strength">},
                      {"abberation_weight", &Var<"abberation_weight">}};
    for (const auto& strength : kStrengths) {
        c.Uniform(kAberration, strength.uniform, {code.Get(*strength.variable).Real()});
    }
    c.Colour(kAberration, "color1", code.Get(Var<"color1">));
    c.Colour(kAberration, "color2", code.Get(Var<"color2">));
    const Value sampler = code.Call<"shader_get_sampler_index">(static_cast<int>(kAberration), "tex_effect");
    // The distortion view is bound as a second texture beside view 0, which the draw call itself
    // supplies.
    code.Call<"texture_set_stage">(sampler, code.Call<"surface_get_texture">(c.views[kDistortion]));
    c.Draw(kComposed);
    code.Call<"shader_reset">();
    c.Reset();
}

// Horizontally into view 0, then vertically back into view 3.
void Blur(const Chain& c) {
    const Code& code = c.code;
    // Without steps the frame simply stays in view 3, the same place the two blur passes would
    // leave it.
    if (!(code.Get(Var<"blur_steps">).Real() > 0)) return;
    code.Call<"shader_set">(static_cast<int>(kBlur));
    c.Uniform(kBlur, "blur_steps", {code.Get(Var<"blur_steps">).Real()});
    c.Uniform(kBlur, "sigma", {code.Get(Var<"blur_sigma">).Real()});
    c.Uniform(kBlur, "texel_size", {1 / Real(code, Global<"window_width">), 1 / Real(code, Global<"window_height">)});
    c.Uniform(kBlur, "blur_vector", {1, 0});
    c.Target(kComposed, true);
    c.Draw(kGameplay);
    c.Reset();
    // The shader stays set between the passes; only the direction changes, and this pass reads the
    // result of the first.
    c.Uniform(kBlur, "blur_vector", {0, 1});
    c.Target(kGameplay, true);
    c.Draw(kComposed);
    c.Reset();
    code.Call<"shader_reset">();
}

// Both branches bring the frame from view 3 to view 0, so Output finds it there whether or not the
// secret-level shader ran.
void Finish(const Chain& c) {
    const Code& code = c.code;
    c.Target(kComposed, true);
    if (c.secret) {
        const Value texture = code.Call<"surface_get_texture">(c.views[kGameplay]);
        const double texelWidth = code.Call<"texture_get_texel_width">(texture).Real();
        const double texelHeight = code.Call<"texture_get_texel_height">(texture).Real();
        code.Call<"shader_set">(static_cast<int>(kSecretLevel));
        c.Uniform(kSecretLevel, "Time", {Real(code, Global<"game_tick_milli">)});
        c.Uniform(kSecretLevel, "Texel", {texelWidth, texelHeight});
        c.Uniform(kSecretLevel, "cam", {Real(code, Global<"cam_x_corner">), Real(code, Global<"cam_y_corner">)});
        c.Draw(kGameplay);
        code.Call<"shader_reset">();
    } else {
        c.Draw(kGameplay);
    }
    c.Reset();
}

// The finished frame fills the camera rectangle; the Post-Draw space is the window's pixels, so
// the view camera maps that rectangle onto the window first.
void Output(const Chain& c) {
    const Code& code = c.code;
    View finished = kComposed;
    // The pulse reads view 0 and therefore writes view 3, which then becomes the surface to
    // output.
    if (c.pulsing) {
        c.Target(kGameplay, true);
        code.Call<"shader_set">(static_cast<int>(kPulse));
        c.Uniform(kPulse, "timer", {Real(code, Global<"game_tick">)});
        c.Uniform(kPulse, "intensity", {code.Get(Var<"abberation_intensity">).Real()});
        c.Draw(kComposed);
        code.Call<"shader_reset">();
        c.Reset();
        finished = kGameplay;
    }
    code.Call<"camera_apply">(code.Get(Var<"camera">));
    const Value x = code.Get(Global<"cam_x_corner">), y = code.Get(Global<"cam_y_corner">);
    // A room whose camera has no target yet leaves the zoom at 0; its frame is drawn unscaled
    // rather than infinitely large.
    const double zoom = Real(code, Global<"zoom">);
    // A zoom of 2 draws the frame at scale 0.5.
    const double scale = zoom > 0 ? 1 / zoom : 1;
    code.Call<"draw_surface_ext">(c.views[finished], x, y, scale, scale, 0, kWhite, 1);
    // The frame above is still drawn in copy mode and replaces what lies beneath; the darkening
    // has to blend over it, so normal blending returns here.
    code.Call<"gpu_set_blendmode">(kNormal);
    const Value darken = code.Get(Var<"darken_alpha">);
    if (darken.Real() > 0) {
        // The window size is passed as scale factors, not as a size in pixels.
        code.Call<"draw_sprite_ext">(kDarkening, 0, x, y, code.Get(Global<"window_width">),
                                     code.Get(Global<"window_height">), 0, kBlack, darken);
    }
}

}  // namespace

// Runs the passes in a fixed order, each expecting the frame where the previous one left it: view
// 0 after Compose, view 3 after Distort and Blur, view 0 after Finish.
void FrameSurfaces_Compose(const Code& code) {
    const bool hub = code.Get(Global<"is_hub">).Truth();
    const Value level = code.GetOn(code.Get(Global<"manager">), Var<"current_level">);
    const bool secret = code.CallScript<"scr_check_if_secret_level">(level).Truth() && !hub;
    // A secret level also pulses, while entering through the cauldron gives the pulse alone. The
    // hub turns both off.
    Chain chain{code, {}, secret, (secret || code.Get(Global<"entered_through_cauldron">).Truth()) && !hub};
    for (int view = 0; view < 7; ++view) chain.views[view] = code.Call<"view_get_surface_id">(view);
    Light(chain);
    Compose(chain);
    Distort(chain);
    // Copy mode must hold through Blur, Finish and the pulse, which overwrite their targets
    // instead of blending.
    chain.Copy();
    Blur(chain);
    Finish(chain);
    Output(chain);
}

}  // namespace game
