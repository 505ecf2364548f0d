/*
 * Runs particle systems through fixed time steps and checks particle counts, speeds, colours and
 * sizes against simple arithmetic. MakeBurst builds the usual subject: a system that does not loop
 * and emits 12 particles at once, each living one second, with emission ending after half a
 * second. Tests then change fields, call Play and advance time with Step or Simulate. The step
 * lengths are chosen so that the total falls clearly before or after a lifetime or duration limit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

class ParticleSystemTest : public test::EngineTest {
protected:
    ParticleSystem* MakeBurst(bool playOnAwake) {
        SceneObject* o = Make("Crash");
        // The object is inactive while its fields are set, so PlayOnAwake acts on the finished
        // settings when SetActive(true) wakes the system, not on the defaults.
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->PlayOnAwake = playOnAwake;
        ps->Looping = false;
        ps->Duration = 0.5f;
        ps->RateOverTime = 0;
        ps->BurstCount = 12;
        ps->StartLifetime = 1.0f;
        ps->StartSpeed = 2.0f;
        o->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstLivesItsLifetimeThenTheSystemStops) {
    ParticleSystem* ps = MakeBurst(false);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 12) << "the burst comes out in the frame Play is called";
    // Two steps of 0.25 s reach the 0.5 s duration, which ends emission, but only half of the 1 s
    // lifetime. That is why IsPlaying and IsEmitting differ here.
    Step(2, 0.25f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    EXPECT_TRUE(ps->IsPlaying()) << "past its duration but its particles still live";
    EXPECT_FALSE(ps->IsEmitting());
    // Particles fly at their start speed.
    const Vector3 p = ps->WorldPosition(ps->Particles()[0]);
    // A speed of 2 for 0.5 s gives a distance of 1 from the origin.
    EXPECT_NEAR(p.Magnitude(), 1.0f, 1e-3f);
    // The age is now 0.99 s, just under the lifetime; the next 0.02 s takes it to 1.01 s and the
    // particles die.
    Step(2, 0.245f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    Step(1, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, PlayOnAwakeLoopingBurstsEveryCycleAndRateFillsIn) {
    SceneObject* o = Make("Trail");
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Duration = 1;
    ps->BurstCount = 5;
    ps->RateOverTime = 10;
    // Far longer than the test runs, so no particle dies and the counts only add up.
    ps->StartLifetime = 10;
    o->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 5);
    Step(10, 0.1f);  // one second: ten from the rate, and the next cycle's burst
    EXPECT_EQ(ps->ParticleCount(), 5 + 10 + 5);

    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    Step(5, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 20) << "stopping ends emission, live particles stay";
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Emit works on a stopped system too, without a call to Play.
    ps->Emit(3);
    EXPECT_EQ(ps->ParticleCount(), 3);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityColourOverLifeAndTheFixedPool) {
    ParticleSystem* ps = MakeBurst(false);
    ps->StartSpeed = 0;
    ps->GravityModifier = 1;
    ps->SimulationSpace = ParticleSimulationSpace::World;
    ps->ColorOverLifetime = true;
    ps->ColorOverLifetimeStart = Color::Red();
    ps->ColorOverLifetimeEnd = Color(0, 0, 1, 0);
    ps->MaxParticles = 8;
    ps->Play();
    EXPECT_EQ(ps->ParticleCount(), 8) << "the burst is capped by the pool";
    const Particle* pool = ps->Particles();
    Step(2, 0.25f);
    EXPECT_NEAR(ps->Particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
    // At age 0.5 of a 1 s life the colour is halfway from (1, 0, 0, 1) to (0, 0, 1, 0).
    EXPECT_EQ(ps->Particles()[0].color, Color(0.5f, 0, 0.5f, 0.5f));
    ps->Emit(100);
    EXPECT_EQ(ps->ParticleCount(), 8);
    EXPECT_EQ(ps->Particles(), pool) << "the pool is never reallocated while running";
}

TEST_F(ParticleSystemTest, PausedSystemsAndDisabledSystemsDoNotMove) {
    ParticleSystem* ps = MakeBurst(true);
    ps->Pause();
    // The 1.2 s here exceed the 1 s lifetime, so all 12 particles would be gone if a paused system
    // still aged them. The disabled case below uses the same margin.
    Step(4, 0.3f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    ps->Play();
    EXPECT_FALSE(ps->IsPaused());
    ps->SetEnabled(false);
    Step(4, 0.3f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    ps->SetEnabled(true);  // PlayOnAwake again: still playing, nothing restarts
    Step(4, 0.3f);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

// Confetti and smoke: hues spread while brightness and alpha stay, speeds vary within their range,
// puffs grow over their life and the air slows them.
TEST_F(ParticleSystemTest, HueSpreadSpeedSpreadGrowthAndDamping) {
    ParticleSystem* ps = MakeBurst(false);
    ps->BurstCount = 40;
    ps->MaxParticles = 40;
    ps->StartColor = Color(1, 0.2f, 0.2f, 0.8f);
    ps->RandomHue = 1;
    // Randomness takes away up to this share of the start speed: with 2 and 0.5 the speeds lie
    // between 1 and 2.
    ps->StartSpeedRandomness = 0.5f;
    ps->StartSize = 0.2f;
    ps->SizeOverLifetimeEnd = 3;
    ps->Seed = 7;
    ps->Play();
    ASSERT_EQ(ps->ParticleCount(), 40);
    bool otherHue = false;
    for (int i = 0; i < ps->ParticleCount(); ++i) {
        const Particle& p = ps->Particles()[i];
        const Color& c = p.startColor;
        EXPECT_NEAR(std::max({c.r, c.g, c.b}), 1.0f, 1e-4f);
        EXPECT_NEAR(std::min({c.r, c.g, c.b}), 0.2f, 1e-4f);
        EXPECT_FLOAT_EQ(c.a, 0.8f);
        // The start colour has green and blue at 0.2, so a value above 0.5 in either shows that
        // the hue has turned.
        otherHue |= c.g > 0.5f || c.b > 0.5f;
        const float speed = p.velocity.Magnitude();
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 2.0f + 1e-4f);
    }
    EXPECT_TRUE(otherHue) << "every particle kept the start hue";

    const float before = ps->Particles()[0].velocity.Magnitude();
    ps->Damping = 2;
    ps->Simulate(0.25f);
    const Particle& p = ps->Particles()[0];
    // A quarter of the life has passed, so the scale is a quarter of the way from 1 to 3, which is
    // 1.5, and the size is 0.3.
    EXPECT_NEAR(p.size, 0.2f * (1 + 2 * 0.25f), 1e-4f);
    // Damping 2 over 0.25 s takes away the share 2 * 0.25 = 0.5 of the speed.
    EXPECT_NEAR(p.velocity.Magnitude(), before * 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, ASystemStartsItsPartnerAndAChainBackToItselfEnds) {
    ParticleSystem* sparks = MakeBurst(false);
    ParticleSystem* smoke = MakeBurst(false);
    sparks->PlayWith = smoke;
    smoke->PlayWith = sparks;  // a loop in the data must not recurse for ever
    sparks->Play();
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_TRUE(smoke->IsPlaying());
    // Twelve is a single burst, so the partner was started once.
    EXPECT_EQ(smoke->ParticleCount(), 12);
}

}  // namespace
}  // namespace fl
