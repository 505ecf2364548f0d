#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"

namespace fl {

FL_REGISTER(ParticleSystem)

namespace {
// The pool is allocated once per size; a bigger setting than this is clamped (and reported).
constexpr int kPoolLimit = 100000;
uint32_t g_SeedCounter = 0x9E3779B9u;
}  // namespace

// Its own generator, so that effects never change the sequence of the shared game generator.
float ParticleSystem::Random01() {
    if (m_Rng == 0) m_Rng = Seed != 0 ? Seed : (g_SeedCounter += 0x6D2B79F5u);
    m_Rng ^= m_Rng << 13;
    m_Rng ^= m_Rng >> 17;
    m_Rng ^= m_Rng << 5;
    return static_cast<float>(m_Rng >> 8) / 16777216.0f;
}

void ParticleSystem::EnsurePool() {
    int want = MaxParticles;
    if (want < 0) want = 0;
    if (want > kPoolLimit) {
        Log::Error("ParticleSystem.MaxParticles: " + std::to_string(MaxParticles) + " is above " +
                       std::to_string(kPoolLimit) + "; using " + std::to_string(kPoolLimit),
                   this);
        MaxParticles = want = kPoolLimit;
    }
    if (static_cast<int>(m_Pool.size()) != want) {
        m_Pool.resize(static_cast<size_t>(want));
        m_Count = std::min(m_Count, want);
    }
}

void ParticleSystem::Play() {
    // A chain that comes back round to a system already starting stops there.
    if (ParticleSystem* other = PlayWith.Get(); other && other != this && !m_StartingChain) {
        m_StartingChain = true;
        other->Play();
        m_StartingChain = false;
    }
    if (m_Paused) {
        m_Paused = false;
        return;
    }
    if (m_Playing) return;
    EnsurePool();
    m_Playing = true;
    m_Time = 0;
    m_DelayLeft = std::max(0.0f, StartDelay);
    m_EmitCarry = 0;
    m_BurstDone = false;
    // A burst at time 0 comes out at once, in the frame Play is called.
    if (m_DelayLeft <= 0 && BurstCount > 0) {
        Emit(BurstCount);
        m_BurstDone = true;
    }
}

void ParticleSystem::Stop(bool clear) {
    m_Playing = false;
    m_Paused = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { m_Count = 0; }

void ParticleSystem::Pause() {
    if (m_Playing) m_Paused = true;
}

bool ParticleSystem::IsEmitting() const { return m_Playing && m_DelayLeft <= 0 && (Looping || m_Time < Duration); }

void ParticleSystem::Emit(int n) {
    if (n <= 0) return;
    EnsurePool();
    for (int i = 0; i < n && m_Count < static_cast<int>(m_Pool.size()); ++i) EmitOne();
}

// The colour turned round the colour wheel by `turn` (a fraction of the full circle), keeping its
// brightness and saturation.
Color ParticleSystem::ShiftHue(const Color& c, float turn) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    float h = 0;
    if (d > 1e-6f) {
        if (mx == c.r) h = std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
        else if (mx == c.g) h = (c.b - c.r) / d + 2.0f;
        else h = (c.r - c.g) / d + 4.0f;
    }
    h = std::fmod(h / 6.0f + turn + 1.0f, 1.0f) * 6.0f;
    const float x = d * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0: r = d, g = x; break;
        case 1: r = x, g = d; break;
        case 2: g = d, b = x; break;
        case 3: g = x, b = d; break;
        case 4: r = x, b = d; break;
        default: r = d, b = x; break;
    }
    return Color(r + mn, g + mn, b + mn, c.a);
}

void ParticleSystem::EmitOne() {
    const Transform* t = GetTransform();
    Vector3 dir, offset;
    if (Shape == ParticleShape::Sphere) {
        // Uniform direction on the unit sphere.
        const float z = Random01() * 2.0f - 1.0f, a = Random01() * 2.0f * Mathf::PI;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vector3(r * std::cos(a), r * std::sin(a), z);
        offset = dir * (ShapeRadius * std::cbrt(Random01()));
    } else {
        // Inside a cone around +z of the transform.
        const float maxAngle = Mathf::Clamp(ConeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad;
        const float cosA = 1.0f - Random01() * (1.0f - std::cos(maxAngle)), a = Random01() * 2.0f * Mathf::PI;
        const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        dir = Vector3(sinA * std::cos(a), sinA * std::sin(a), cosA);
        const float rr = ShapeRadius * std::sqrt(Random01()), b = Random01() * 2.0f * Mathf::PI;
        offset = Vector3(rr * std::cos(b), rr * std::sin(b), 0);
    }
    Particle& p = m_Pool[static_cast<size_t>(m_Count++)];
    const float speed = StartSpeed * (1.0f - Mathf::Clamp01(StartSpeedRandomness) * Random01());
    if (SimulationSpace == ParticleSimulationSpace::World && t) {
        p.position = t->TransformPoint(offset);
        p.velocity = t->TransformDirection(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    p.startColor = RandomHue > 0 ? ShiftHue(StartColor, (Random01() * 2.0f - 1.0f) * 0.5f * Mathf::Clamp01(RandomHue))
                                 : StartColor;
    p.color = ColorOverLifetime ? p.startColor * ColorOverLifetimeStart : p.startColor;
    p.size = StartSize;
    p.startSize = StartSize;
    p.age = 0;
    p.lifetime = std::max(1e-4f, StartLifetime);
}

void ParticleSystem::Simulate(float dt) {
    if (m_Paused || !(dt > 0) || !std::isfinite(dt)) return;

    // Age and move the live particles; the dead are replaced by the last one (order does not matter).
    const Transform* t = GetTransform();
    Vector3 gravity = GravityModifier != 0 ? Physics::Gravity() * GravityModifier : Vector3::Zero();
    if (SimulationSpace == ParticleSimulationSpace::Local && t) gravity = t->InverseTransformDirection(gravity);
    for (int i = 0; i < m_Count;) {
        Particle& p = m_Pool[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = m_Pool[static_cast<size_t>(--m_Count)];
            continue;
        }
        p.velocity += gravity * dt;
        if (Damping > 0) p.velocity *= std::max(0.0f, 1.0f - Damping * dt);
        p.position += p.velocity * dt;
        if (SizeOverLifetimeEnd != 1) p.size = p.startSize * Mathf::Lerp(1.0f, SizeOverLifetimeEnd, p.age / p.lifetime);
        if (ColorOverLifetime)
            p.color = p.startColor * Color::Lerp(ColorOverLifetimeStart, ColorOverLifetimeEnd, p.age / p.lifetime);
        ++i;
    }

    if (!m_Playing) return;
    if (m_DelayLeft > 0) {
        m_DelayLeft -= dt;
        if (m_DelayLeft > 0) return;
        dt = -m_DelayLeft;  // the part of the frame after the delay
        m_DelayLeft = 0;
    }
    if (!m_BurstDone) {
        Emit(BurstCount);
        m_BurstDone = true;
    }
    const float duration = Duration > 0.01f ? Duration : 0.01f;  // a zero cycle would never end
    float remaining = dt;
    while (remaining > 0) {
        const float step = std::min(remaining, duration - m_Time);
        m_EmitCarry += std::max(0.0f, RateOverTime) * step;
        const int n = static_cast<int>(m_EmitCarry);
        m_EmitCarry -= static_cast<float>(n);
        Emit(n);
        m_Time += step;
        remaining -= step;
        if (m_Time < duration) break;
        if (!Looping) {
            m_Time = duration;
            // Done emitting; the system stops once the last particle has died.
            if (m_Count == 0) m_Playing = false;
            return;
        }
        m_Time = 0;
        Emit(BurstCount);
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (SimulationSpace == ParticleSimulationSpace::World || !GetTransform()) return p.position;
    return GetTransform()->TransformPoint(p.position);
}

fl::Bounds ParticleSystem::Bounds() const {
    const Vector3 origin = GetTransform() ? GetTransform()->Position() : Vector3::Zero();
    if (m_Count == 0) return fl::Bounds{origin, Vector3::Zero()};
    Vector3 lo = WorldPosition(m_Pool[0]), hi = lo;
    float biggest = 0;
    for (int i = 0; i < m_Count; ++i) {
        const Vector3 w = WorldPosition(m_Pool[static_cast<size_t>(i)]);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
        biggest = std::max(biggest, m_Pool[static_cast<size_t>(i)].size);
    }
    fl::Bounds b = fl::Bounds::FromMinMax(lo, hi);
    b.Expand(biggest);
    return b;
}

void ParticleSystem::OnEnabled() {
    Renderer::OnEnabled();
    RenderSystem::Get().AddParticleSystem(this);
    // The pool is made here, at level load, so the first Play (a crash, a landing) allocates nothing.
    EnsurePool();
    if (PlayOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
    RenderSystem::Get().RemoveParticleSystem(this);
    Renderer::OnDisabled();
}

}  // namespace fl
