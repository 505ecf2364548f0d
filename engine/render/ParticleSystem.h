#pragma once
// A particle effect: a burst at the start of each cycle plus a steady rate, particles with a lifetime,
// start speed, size and colour, colour over life and gravity. Simulated by the drawing module once per
// frame (game time) on a fixed pool: nothing is allocated while it runs. It draws itself, so it is
// also the renderer of its particles (Material() is the particle material).
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace fl {

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Sphere, Cone };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    Color startColor;
    Color color;       // current colour (start colour times colour over life)
    float size = 1;
    float startSize = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Renderer {
    FL_OBJECT(ParticleSystem, Renderer)
public:
    template <class V>
    void Fields(V& v) {
        v("Duration", Duration);
        v("Looping", Looping);
        v("PlayOnAwake", PlayOnAwake);
        v("StartDelay", StartDelay);
        v("StartLifetime", StartLifetime);
        v("StartSpeed", StartSpeed);
        v("StartSize", StartSize);
        v("StartColor", StartColor);
        v("GravityModifier", GravityModifier);
        v("RateOverTime", RateOverTime);
        v("BurstCount", BurstCount);
        v("MaxParticles", MaxParticles);
        v("ColorOverLifetime", ColorOverLifetime);
        v("ColorOverLifetimeStart", ColorOverLifetimeStart);
        v("ColorOverLifetimeEnd", ColorOverLifetimeEnd);
        v("SimulationSpace", SimulationSpace);
        v("Shape", Shape);
        v("ShapeRadius", ShapeRadius);
        v("ConeAngle", ConeAngle);
        v("Seed", Seed);
        v("RandomHue", RandomHue);
        v("StartSpeedRandomness", StartSpeedRandomness);
        v("SizeOverLifetimeEnd", SizeOverLifetimeEnd);
        v("Damping", Damping);
        v("PlayWith", PlayWith);
    }

    // Settings (read when particles are emitted; changes apply to new particles).
    float Duration = 5.0f;  // seconds per cycle
    bool Looping = true;
    bool PlayOnAwake = true;  // plays whenever the component is enabled
    float StartDelay = 0.0f;
    float StartLifetime = 5.0f;
    float StartSpeed = 5.0f;
    float StartSize = 1.0f;
    Color StartColor = Color::White();
    float GravityModifier = 0.0f;  // times the world gravity (Physics::Gravity())
    float RateOverTime = 10.0f;    // particles per second while emitting
    int BurstCount = 0;            // emitted at once at the start of every cycle
    int MaxParticles = 1000;
    bool ColorOverLifetime = false;
    Color ColorOverLifetimeStart = Color::White();
    Color ColorOverLifetimeEnd = Color(1, 1, 1, 0);
    ParticleSimulationSpace SimulationSpace = ParticleSimulationSpace::Local;
    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 0.0f;  // emission from a sphere (or the cone's base disc) of this radius
    float ConeAngle = 25.0f;   // degrees from the transform's forward axis
    uint32_t Seed = 0;         // 0: a seed of its own per system
    float RandomHue = 0;             // 0..1: how far each particle's hue may stray from StartColor's (confetti: 1)
    float StartSpeedRandomness = 0;  // 0..1: each start speed is StartSpeed times 1 - up to this much
    float SizeOverLifetimeEnd = 1;   // the size at the end of a life, times StartSize (smoke grows)
    float Damping = 0;               // per second: velocity lost to the air (puffs slow down)
    // Another system that starts whenever this one starts: one effect made of parts (sparks and smoke).
    Ref<ParticleSystem> PlayWith;

    // Starts (or restarts after Stop) from the beginning of a cycle; keeps running particles.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    // Removes every particle.
    void Clear();
    // Pauses the simulation; Play resumes.
    void Pause();
    // Emits n particles now, playing or not.
    void Emit(int n);
    // Advances by `dt` seconds (the drawing module calls this every frame with the game frame time).
    void Simulate(float dt);

    // Between Play and Stop; a system that does not loop stops by itself after Duration once its
    // particles have died.
    bool IsPlaying() const { return m_Playing; }
    bool IsPaused() const { return m_Paused; }
    // Playing and inside the emitting part of its cycle.
    bool IsEmitting() const;
    // Playing or still showing particles.
    bool IsAlive() const { return m_Playing || m_Count > 0; }
    // Seconds into the current cycle.
    float SimulationTime() const { return m_Time; }
    int ParticleCount() const { return m_Count; }
    // The live particles (first ParticleCount() entries of the pool).
    const Particle* Particles() const { return m_Pool.data(); }
    // Position of a live particle in world space.
    Vector3 WorldPosition(const Particle& p) const;

    fl::Bounds Bounds() const override;
    bool HasContent() const override { return m_Count > 0; }
    const char* DefaultShaderName() const override { return "Particles/Standard Unlit"; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    void EnsurePool();
    void EmitOne();
    float Random01();
    static Color ShiftHue(const Color& c, float turn);

    std::vector<Particle> m_Pool;
    int m_Count = 0;
    float m_Time = 0;          // into the cycle, after the start delay
    float m_DelayLeft = 0;
    float m_EmitCarry = 0;     // fractional particles owed by the rate
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_BurstDone = false;  // this cycle's burst has been emitted
    uint32_t m_Rng = 0;
    bool m_StartingChain = false;
};

}  // namespace fl
