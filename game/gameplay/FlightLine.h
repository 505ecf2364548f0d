#pragma once
// How a plane's line renderer shows its path. While drawing, the positions are in path order and the
// line grows by one position per point. For the flight the line is turned round once (positions
// reversed, start and end width and colour swapped), so the point in front of the plane is the line's
// last position and eating it drops one position instead of shifting all the others.
#include <vector>

#include "engine/math/Vector3.h"
#include "game/gameplay/PointList.h"

namespace fl {
class LineRenderer;
}

class FlightLine {
public:
    bool TurnedForFlight() const { return m_Turned; }

    // The last point of `points` is new: the line grows by that one position.
    void Append(fl::LineRenderer* line, const PointList& points);
    // The front point of `points` was eaten: the line drops the position that showed it.
    void EatFront(fl::LineRenderer* line, const PointList& points);
    // From now on the line is held back to front; call once, when the flight starts.
    void TurnForFlight(fl::LineRenderer* line, const PointList& points);
    // Shows `points` afresh, in the order the line is held in.
    void Replace(fl::LineRenderer* line, const PointList& points);
    // No positions left.
    static void Clear(fl::LineRenderer* line);

    // The line's width where the path starts (the line's end once turned round).
    float PathStartWidth(const fl::LineRenderer& line) const;

private:
    bool m_Turned = false;
    std::vector<fl::Vector3> m_Reversed;  // reused for each rewrite of a turned line
};
