#pragma once
// The UI's frame work: at the start of the frame updates, after the fixed steps, it reads the pointers
// and sends the pointer events (EventSystem.h), so a click that replaces objects (a level copy) does it
// after this frame's physics and before the next; at the end of the frame, after the late updates and the deferred destruction, it
// lays every canvas out (rectangles, layout groups) and rebuilds the draw list the backend draws over
// the 3D scene, so everything the list points at lives until the next frame. Reused buffers: a steady
// frame allocates nothing.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDrawList.h"

namespace fl {

class Canvas;
class Graphic;

// One pointer as read from input for a frame (the UI system gathers these; tests may feed them).
struct PointerSample {
    int id = -1;  // -1 mouse, else finger id
    Vector2 position;
    bool pressed = false;   // went down this frame
    bool held = false;      // is down (also in the frame it went down)
    bool released = false;  // went up this frame
    bool canceled = false;  // taken away by the system: released without a click
};

class UiSystem final : public EngineSystem {
public:
    static UiSystem& Get();

    // The drawing of the last frame.
    const UiDrawList& DrawList() const { return m_DrawList; }
    // Lays out and rebuilds the draw list now (the engine does this at the end of every frame).
    void Rebuild();
    // Lays out every canvas (rectangles and layout groups) without drawing.
    void Layout();

    // Sends pointer events for these pointers (the frame's input is read this way in UpdatePass).
    void ProcessPointers(const PointerSample* samples, int count);
    // The top raycast-target graphic at a screen point, or none (lays out first).
    Graphic* RaycastTop(Vector2 screenPoint);
    bool IsPointerOverUi(int pointerId) const;

    void SetEventsEnabled(bool on) { m_EventsEnabled = on; }
    bool EventsEnabled() const { return m_EventsEnabled; }
    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float px) { m_DragThreshold = px; }

    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    void RegisterEventSystem(EventSystem* es);
    // Events run when no event system component exists, or while one of them is active and enabled.
    bool SceneAllowsEvents() const;

    int SystemOrder() const override { return 100; }
    void UpdatePass() override;
    void EndFrame() override;
    void OnReset() override;

private:
    UiSystem();
    ~UiSystem() override;

    struct PointerState {
        int id = 0;
        bool inUse = false;
        bool down = false;
        Vector2 position;
        Vector2 pressPosition;
        Ref<SceneObject> enter;
        Ref<SceneObject> press;
        Ref<SceneObject> rawPress;
        Ref<SceneObject> drag;
        bool dragging = false;
        bool eligibleForClick = false;
        bool overUi = false;
    };
    // A graphic as laid out this frame: where it is on screen.
    struct Entry {
        Graphic* graphic;
        Matrix4x4 toScreen;
        Rect rect;        // local rectangle
        Rect clip;        // pixels
        Vector2 corners[4];  // pixels: bottom-left, top-left, top-right, bottom-right
        bool axisAligned;
    };
    struct Node {
        Transform* transform;
        Matrix4x4 parentWorld;
        Vector2 parentSize;
        Vector2 parentPivot;
        bool parentIsRect;
    };
    static bool Inside(const Entry& e, Vector2 p);
    // The top raycast target in the current layout.
    Graphic* TopAt(Vector2 screenPoint);
    PointerState* StateFor(int id);
    void SortedCanvases();
    void CollectGraphics();
    void Process(PointerState& st, const PointerSample& s);
    void UpdateHover(PointerState& st, PointerEventData& data, SceneObject* hit);

    std::vector<Ref<Canvas>> m_Canvases;
    std::vector<Ref<EventSystem>> m_EventSystems;
    std::vector<Canvas*> m_Sorted;   // this frame's live root canvases in drawing order
    std::vector<Entry> m_Graphics;  // this frame's graphics in drawing order
    std::vector<Node> m_Stack;
    PointerState m_Pointers[12];
    std::vector<PointerSample> m_Samples;
    UiDrawList m_DrawList;
    bool m_EventsEnabled = true;
    float m_DragThreshold = 10;
};

}  // namespace fl
