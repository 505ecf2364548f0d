#pragma once
// Keeps the lists of enabled renderers, cameras, lights and particle systems, steps the particles,
// and runs the frustum test of every frame (also headless). A renderer whose visibility changed
// calls OnBecameVisible / OnBecameInvisible on the running behaviours of its scene object.
// The GL backend iterates these lists after this system's RenderPass (give it a SystemOrder above
// RenderSystem::kOrder), instead of searching the scene each frame.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/LayerMask.h"
#include "engine/render/Frustum.h"

namespace fl {

class Renderer;
class Camera;
class Light;
class ParticleSystem;

class RenderSystem final : public EngineSystem {
public:
    static constexpr int kOrder = -100;
    static RenderSystem& Get();

    int SystemOrder() const override { return kOrder; }
    void RenderPass() override;
    void OnReset() override;

    // Enabled renderers in the order they were enabled (removals keep the order of the rest).
    const std::vector<Renderer*>& Renderers() const { return m_Renderers; }
    // Enabled cameras in the order they were enabled; see Camera::Main().
    const std::vector<Camera*>& Cameras() const { return m_Cameras; }
    // Cameras sorted by Depth (ties in enable order), refreshed by every RenderPass.
    const std::vector<Camera*>& CamerasByDepth() const { return m_CamerasByDepth; }
    const std::vector<Light*>& Lights() const { return m_Lights; }
    const std::vector<ParticleSystem*>& ParticleSystems() const { return m_Particles; }

    // Runs the frustum test now (RenderPass does it every frame); returns how many renderers are visible.
    int UpdateVisibility();

    // Registration, called by the components' enable and disable steps.
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    void AddLight(Light* l);
    void RemoveLight(Light* l);
    void AddParticleSystem(ParticleSystem* p);
    void RemoveParticleSystem(ParticleSystem* p);

private:
    RenderSystem();
    void Compact();

    std::vector<Renderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
    std::vector<Camera*> m_CamerasByDepth;
    std::vector<Light*> m_Lights;
    std::vector<ParticleSystem*> m_Particles;

    struct Change {
        Ref<Renderer> renderer;
        Ref<SceneObject> object;
        bool visible;
    };
    std::vector<Change> m_Changes;  // capacity reused frame to frame
    struct CameraView {
        Frustum frustum;
        LayerMask mask;
    };
    std::vector<CameraView> m_Views;
    int m_Iterating = 0;
    bool m_Holes = false;
};

}  // namespace fl
