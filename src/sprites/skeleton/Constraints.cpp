#include "sprites/skeleton/Constraints.h"

#include "sprites/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / kPi;
// Below this a length or scale counts as none: nothing is divided by it.
constexpr float kTiny = 0.0001f;

// -1 when the matrix flips (its determinant is negative), else 1: a turn of r in the space it
// maps from is a turn of r times this in the space it maps to.
float Handedness(float a, float b, float c, float d) { return a * d - b * c < 0 ? -1.0f : 1.0f; }

float ParentHandedness(const Skeleton& skeleton, const Bone& bone) {
    float pa, pb, pc, pd, px, py;
    bone.ParentMatrix(skeleton, &pa, &pb, &pc, &pd, &px, &py);
    return Handedness(pa, pb, pc, pd);
}

// Turns the bone's world axes by r radians.
void TurnWorld(Bone& bone, float r) {
    const float cosine = std::cos(r), sine = std::sin(r);
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    bone.a = cosine * a - sine * c;
    bone.b = cosine * b - sine * d;
    bone.c = sine * a + cosine * c;
    bone.d = sine * b + cosine * d;
}

void EnsureApplied(const Skeleton& skeleton, Bone& bone) {
    if (!bone.appliedValid) bone.UpdateAppliedTransform(skeleton);
}

// Turns one bone so that its x axis points at (tx, ty) in the world, by alpha of the way; with
// compress or stretch its length also shrinks or grows to reach the point.
void PointAt(const Skeleton& skeleton, Bone& bone, float tx, float ty, float alpha, bool compress, bool stretch,
             bool uniform) {
    EnsureApplied(skeleton, bone);
    const float dx = tx - bone.worldX, dy = ty - bone.worldY;
    const float turn = std::remainder((std::atan2(dy, dx) - std::atan2(bone.c, bone.a)) * kRadiansToDegrees, 360.0f) *
                       ParentHandedness(skeleton, bone);
    float scaleX = bone.ascaleX, scaleY = bone.ascaleY;
    const float length = bone.data->length * bone.WorldScaleX();
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (length > kTiny && ((compress && distance < length) || (stretch && distance > length))) {
        const float factor = (distance / length - 1) * alpha + 1;
        scaleX *= factor;
        if (uniform) scaleY *= factor;
    }
    bone.UpdateWorldTransformWith(skeleton, bone.ax, bone.ay, bone.arotation + turn * alpha, scaleX, scaleY,
                                  bone.ashearX, bone.ashearY);
}

// Bends a parent and its child so that the child's tip reaches (tx, ty): the triangle of the two
// lengths and the distance to the target gives the parent's angle off the line to the target; the
// elbow lies on the side `bend` gives (1: counterclockwise of that line in the skeleton's own,
// y-up, space). Past the reach the chain points straight at the target. A softness eases the
// last `softness` units of reach in, so that the chain never snaps straight.
void Bend(const Skeleton& skeleton, Bone& parent, Bone& child, float tx, float ty, float bend, bool stretch,
          float softness, float alpha) {
    EnsureApplied(skeleton, parent);
    EnsureApplied(skeleton, child);
    const float px = parent.worldX, py = parent.worldY;
    float cx, cy;
    parent.LocalToWorld(child.ax, child.ay, &cx, &cy);
    float l1 = std::hypot(cx - px, cy - py);
    float l2 = child.data->length * child.WorldScaleX();
    if (l1 < kTiny) {
        PointAt(skeleton, child, tx, ty, alpha, false, false, false);
        return;
    }
    float dx = tx - px, dy = ty - py;
    float distance = std::hypot(dx, dy);
    const float reach = l1 + l2;
    float scaleX = parent.ascaleX;
    if (stretch && distance > reach && reach > kTiny) {
        const float factor = (distance / reach - 1) * alpha + 1;
        scaleX *= factor;
        l1 *= factor;
        l2 *= factor;
    } else if (softness > 0 && distance > reach - softness && distance > kTiny) {
        const float start = reach - softness;
        const float eased = start + softness * (1 - std::exp(-(distance - start) / softness));
        dx *= eased / distance;
        dy *= eased / distance;
        distance = eased;
        tx = px + dx;
        ty = py + dy;
    }
    const float cosine = distance > kTiny ? (l1 * l1 + distance * distance - l2 * l2) / (2 * l1 * distance) : 1;
    const float opening = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    // The skeleton's y-up space shows mirrored on a y-down screen: the elbow's side flips with it.
    const float side = bend * ParentHandedness(skeleton, parent);
    const float wanted = std::atan2(dy, dx) + side * opening;
    const float turn =
        std::remainder((wanted - std::atan2(cy - py, cx - px)) * kRadiansToDegrees, 360.0f) * ParentHandedness(skeleton, parent);
    parent.UpdateWorldTransformWith(skeleton, parent.ax, parent.ay, parent.arotation + turn * alpha, scaleX,
                                    parent.ascaleY, parent.ashearX, parent.ashearY);
    child.UpdateWorldTransformWith(skeleton, child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY,
                                   child.ashearX, child.ashearY);
    PointAt(skeleton, child, tx, ty, alpha, false, false, false);
}

}  // namespace

void IkConstraint::SetToSetupPose() {
    mix = data->mix;
    softness = data->softness;
    bendPositive = data->bendPositive;
    compress = data->compress;
    stretch = data->stretch;
}

void IkConstraint::Apply(const Skeleton& skeleton) {
    if (mix <= 0 || bones.empty()) return;
    if (bones.size() == 1) {
        PointAt(skeleton, *bones[0], target->worldX, target->worldY, mix, compress, stretch, data->uniform);
        return;
    }
    Bend(skeleton, *bones[0], *bones[1], target->worldX, target->worldY, bendPositive ? 1.0f : -1.0f, stretch,
         softness, mix);
}

void TransformConstraint::SetToSetupPose() {
    rotateMix = data->rotateMix;
    translateMix = data->translateMix;
    scaleMix = data->scaleMix;
    shearMix = data->shearMix;
}

void TransformConstraint::Apply(const Skeleton& skeleton) {
    const TransformConstraintData& d = *data;
    if (d.local) {
        // In the bones' own spaces: the target's local values, replacing or added to each bone's.
        EnsureApplied(skeleton, *target);
        const Bone& t = *target;
        for (Bone* bone : bones) {
            EnsureApplied(skeleton, *bone);
            float rotation = bone->arotation, x = bone->ax, y = bone->ay;
            float scaleX = bone->ascaleX, scaleY = bone->ascaleY, shearY = bone->ashearY;
            if (d.relative) {
                rotation += (t.arotation + d.offsetRotation) * rotateMix;
                x += (t.ax + d.offsetX) * translateMix;
                y += (t.ay + d.offsetY) * translateMix;
                scaleX *= (t.ascaleX - 1 + d.offsetScaleX) * scaleMix + 1;
                scaleY *= (t.ascaleY - 1 + d.offsetScaleY) * scaleMix + 1;
                shearY += (t.ashearY + d.offsetShearY) * shearMix;
            } else {
                rotation += std::remainder(t.arotation - rotation + d.offsetRotation, 360.0f) * rotateMix;
                x += (t.ax - x + d.offsetX) * translateMix;
                y += (t.ay - y + d.offsetY) * translateMix;
                if (scaleX > kTiny) scaleX += (t.ascaleX - scaleX + d.offsetScaleX) * scaleMix;
                if (scaleY > kTiny) scaleY += (t.ascaleY - scaleY + d.offsetScaleY) * scaleMix;
                shearY += std::remainder(t.ashearY - shearY + d.offsetShearY, 360.0f) * shearMix;
            }
            bone->UpdateWorldTransformWith(skeleton, x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
        }
        return;
    }
    // In the world: the target's axes, position and scales, replacing or added to each bone's.
    const Bone& t = *target;
    const float flip = Handedness(t.a, t.b, t.c, t.d);
    const float offsetRotation = d.offsetRotation * kDegreesToRadians * flip;
    const float offsetShearY = d.offsetShearY * kDegreesToRadians * flip;
    const auto wrap = [](float r) { return std::remainder(r, 2 * kPi); };
    const float targetAngle = std::atan2(t.c, t.a);
    for (Bone* bone : bones) {
        if (rotateMix != 0) {
            const float r = d.relative ? targetAngle + offsetRotation
                                       : wrap(targetAngle - std::atan2(bone->c, bone->a) + offsetRotation);
            TurnWorld(*bone, wrap(r) * rotateMix);
        }
        if (translateMix != 0) {
            float tx, ty;
            t.LocalToWorld(d.offsetX, d.offsetY, &tx, &ty);
            bone->worldX += (d.relative ? tx : tx - bone->worldX) * translateMix;
            bone->worldY += (d.relative ? ty : ty - bone->worldY) * translateMix;
        }
        if (scaleMix != 0) {
            const float scales[2] = {std::hypot(bone->a, bone->c), std::hypot(bone->b, bone->d)};
            const float targets[2] = {std::hypot(t.a, t.c), std::hypot(t.b, t.d)};
            const float offsets[2] = {d.offsetScaleX, d.offsetScaleY};
            float factors[2] = {1, 1};
            for (int axis = 0; axis < 2; ++axis) {
                if (d.relative)
                    factors[axis] = (targets[axis] - 1 + offsets[axis]) * scaleMix + 1;
                else if (scales[axis] > kTiny)
                    factors[axis] = (scales[axis] + (targets[axis] - scales[axis] + offsets[axis]) * scaleMix) / scales[axis];
            }
            bone->a *= factors[0], bone->c *= factors[0];
            bone->b *= factors[1], bone->d *= factors[1];
        }
        if (shearMix > 0) {
            // The y axis's angle from the x axis, moved toward the target's.
            const float boneY = std::atan2(bone->d, bone->b);
            const float boneShear = boneY - std::atan2(bone->c, bone->a);
            const float targetShear = std::atan2(t.d, t.b) - targetAngle;
            const float r = d.relative ? wrap(targetShear - kPi / 2 + offsetShearY)
                                       : wrap(wrap(targetShear - boneShear) + offsetShearY);
            const float length = std::hypot(bone->b, bone->d);
            bone->b = std::cos(boneY + r * shearMix) * length;
            bone->d = std::sin(boneY + r * shearMix) * length;
        }
        bone->appliedValid = false;
    }
}

void PathConstraint::SetToSetupPose() {
    position = data->position;
    spacing = data->spacing;
    rotateMix = data->rotateMix;
    translateMix = data->translateMix;
}

namespace {

// Samples taken along each curve to measure it for even speed.
constexpr int kCurveSamples = 16;

// The point and the direction (radians) at t of the cubic curve p[0..7].
void CurvePoint(const float* p, float t, float* x, float* y, float* angle) {
    const float u = 1 - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    *x = w0 * p[0] + w1 * p[2] + w2 * p[4] + w3 * p[6];
    *y = w0 * p[1] + w1 * p[3] + w2 * p[5] + w3 * p[7];
    if (!angle) return;
    // The derivative; where it vanishes (a control point on its end), toward the far end instead.
    float dx = 3 * (u * u * (p[2] - p[0]) + 2 * u * t * (p[4] - p[2]) + t * t * (p[6] - p[4]));
    float dy = 3 * (u * u * (p[3] - p[1]) + 2 * u * t * (p[5] - p[3]) + t * t * (p[7] - p[5]));
    if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) dx = p[6] - p[0], dy = p[7] - p[1];
    *angle = std::atan2(dy, dx);
}

}  // namespace

void PathConstraint::Apply(const Skeleton&) {
    const Attachment* path = target->attachment;
    if (!path || path->type != ATTACHMENT_PATH || (rotateMix <= 0 && translateMix <= 0) || bones.empty()) return;
    const PathConstraintData& d = *data;
    const size_t vertexCount = Skeleton::WorldVertexFloats(*path) / 2;
    const size_t points = vertexCount / 3;
    const size_t curveCount = path->closed ? points : points - 1;
    if (points < 2 || path->lengths.size() < curveCount) return;

    // The world path as curves of four points: each point's own vertex, its out handle, the next
    // point's in handle and that point (vertices run in handle, point, out handle).
    world_.resize(vertexCount * 2);
    Skeleton::ComputeWorldVertices(*target, *path, 0, vertexCount * 2, world_.data(), 2);
    curves_.resize(curveCount * 8);
    for (size_t i = 0; i < curveCount; ++i) {
        const size_t corners[4] = {i * 3 + 1, i * 3 + 2, (i * 3 + 3) % vertexCount, (i * 3 + 4) % vertexCount};
        for (int k = 0; k < 4; ++k) {
            curves_[i * 8 + size_t(k) * 2] = world_[corners[k] * 2];
            curves_[i * 8 + size_t(k) * 2 + 1] = world_[corners[k] * 2 + 1];
        }
    }
    // Lengths up to the end of each sample (even speed) or of each curve (the file's lengths).
    const size_t samples = path->constantSpeed ? size_t(kCurveSamples) : 1;
    lengths_.resize(curveCount * samples);
    float total = 0;
    for (size_t i = 0; i < curveCount; ++i) {
        if (!path->constantSpeed) {
            lengths_[i] = total = std::max(total, path->lengths[i]);
            continue;
        }
        float lastX = curves_[i * 8], lastY = curves_[i * 8 + 1];
        for (size_t k = 1; k <= samples; ++k) {
            float x, y;
            CurvePoint(&curves_[i * 8], float(k) / float(samples), &x, &y, nullptr);
            total += std::hypot(x - lastX, y - lastY);
            lengths_[i * samples + k - 1] = total;
            lastX = x, lastY = y;
        }
    }
    if (total < kTiny) return;

    // The distances along the path where each bone starts (and, for chains, where the last ends).
    const bool tangents = d.rotateMode == RotateMode::Tangent;
    const size_t count = tangents ? bones.size() : bones.size() + 1;
    spaces_.assign(count, 0);
    for (size_t i = 1; i < count; ++i) {
        const Bone& bone = *bones[i - 1];
        const float length = bone.data->length * bone.WorldScaleX();
        switch (d.spacingMode) {
        case SpacingMode::Length: spaces_[i] = length < kTiny ? 0 : length + spacing; break;
        case SpacingMode::Fixed: spaces_[i] = spacing; break;
        case SpacingMode::Percent: spaces_[i] = spacing * total; break;
        }
    }
    positions_.resize(count * 3);
    float at = d.positionMode == PositionMode::Percent ? position * total : position;
    for (size_t i = 0; i < count; ++i) {
        at += spaces_[i];
        float distance = at;
        float* out = &positions_[i * 3];
        if (path->closed) {
            distance = std::fmod(distance, total);
            if (distance < 0) distance += total;
        } else if (distance < 0 || distance > total) {
            // Off an open path's ends it goes on straight along the end's direction.
            const bool before = distance < 0;
            const float* curve = &curves_[before ? 0 : (curveCount - 1) * 8];
            float x, y, angle;
            CurvePoint(curve, before ? 0.0f : 1.0f, &x, &y, &angle);
            const float beyond = before ? distance : distance - total;
            out[0] = x + std::cos(angle) * beyond;
            out[1] = y + std::sin(angle) * beyond;
            out[2] = angle;
            continue;
        }
        const auto found = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
        const size_t index = std::min(size_t(found - lengths_.begin()), lengths_.size() - 1);
        const float before = index > 0 ? lengths_[index - 1] : 0;
        const float span = lengths_[index] - before;
        const float within = span > 0 ? (distance - before) / span : 0;
        const size_t curve = index / samples;
        const float t = (float(index % samples) + within) / float(samples);
        CurvePoint(&curves_[curve * 8], t, &out[0], &out[1], &out[2]);
    }

    const float flip = Handedness(target->bone->a, target->bone->b, target->bone->c, target->bone->d);
    const float offsetRotation = d.offsetRotation * kDegreesToRadians * flip;
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& bone = *bones[i];
        const float* here = &positions_[i * 3];
        bone.worldX += (here[0] - bone.worldX) * translateMix;
        bone.worldY += (here[1] - bone.worldY) * translateMix;
        const float* next = tangents ? nullptr : &positions_[(i + 1) * 3];
        if (d.rotateMode == RotateMode::ChainScale) {
            const float length = bone.data->length * bone.WorldScaleX();
            if (length > kTiny) {
                const float factor = (std::hypot(next[0] - here[0], next[1] - here[1]) / length - 1) * rotateMix + 1;
                bone.a *= factor;
                bone.c *= factor;
            }
        }
        if (rotateMix > 0) {
            const float angle = tangents ? here[2] : std::atan2(next[1] - here[1], next[0] - here[0]);
            TurnWorld(bone, std::remainder(angle + offsetRotation - std::atan2(bone.c, bone.a), 2 * kPi) * rotateMix);
        }
        bone.appliedValid = false;
    }
}

}  // namespace skeleton
