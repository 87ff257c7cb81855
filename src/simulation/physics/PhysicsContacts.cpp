/*
 * Gathers the engine's contact callbacks into records by fixture pair. The listener passes
 * contacts to the world, Add finds or opens the record of the pair and appends the manifold, and
 * Pop hands records back. Slots past count_ stay allocated, so Add resets the manifold count of
 * one it takes over.
 */
#include "simulation/physics/PhysicsContacts.h"

#include "runtime/diagnostics/Console.h"
#include "simulation/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

void CPhysicsContactStack::Add(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const b2Manifold& manifold = *contact->GetManifold();
    b2WorldManifold world;
    // The world manifold is computed now because later sub-steps move the bodies.
    world.Initialize(&manifold, a->GetBody()->GetTransform(), a->GetShape()->m_radius, b->GetBody()->GetTransform(),
                     b->GetShape()->m_radius);
    PhysicsContactRecord* record = nullptr;
    for (int32_t i = 0; i < count_ && !record; i++) {
        PhysicsContactRecord& candidate = records_[i];
        // The same pair counts as one whichever fixture comes first.
        if ((candidate.fixtureA == a && candidate.fixtureB == b) || (candidate.fixtureA == b && candidate.fixtureB == a))
            record = &candidate;
    }
    if (!record) {
        if (count_ == int32_t(records_.size())) records_.emplace_back();
        record = &records_[count_++];
        record->manifoldCount = 0;
        record->fixtureA = a;
        record->fixtureB = b;
    } else if (record->manifoldCount == PhysicsContactRecord::kMaxManifolds) {
        g_ReleaseConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    record->manifolds[record->manifoldCount] = manifold;
    record->worldManifolds[record->manifoldCount] = world;
    record->manifoldCount++;
}

PhysicsContactRecord* CPhysicsContactStack::Pop() { return count_ > 0 ? &records_[--count_] : nullptr; }

// The record stays in the stack, so code that drains it must expect a null fixture.
void CPhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
    for (int32_t i = 0; i < count_; i++) {
        if (records_[i].fixtureA == fixture) records_[i].fixtureA = nullptr;
        if (records_[i].fixtureB == fixture) records_[i].fixtureB = nullptr;
    }
}

// Box2D does not solve sensor contacts, so PostSolve would not report them.
void CRunnerContactListener::BeginContact(b2Contact* contact) {
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) world_.AddContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { world_.AddContact(contact); }
