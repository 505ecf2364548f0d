/*
 * Keeps a line renderer in step with a plane's point list by changing just one position where it
 * can. Append and EatFront compare the two counts first and fall back to Replace, which rewrites
 * the whole line, when they don't differ by exactly one.
 */
#include "game/gameplay/FlightLine.h"

#include <algorithm>

#include "engine/math/Color.h"
#include "engine/render/LineRenderer.h"

void FlightLine::Append(fl::LineRenderer* line, const PointList& points) {
    if (!line) return;
    const int n = points.Count();
    // With 5 points the line must hold 4: it grows to 5 and only index 4 is written.
    if (m_Turned || n == 0 || line->PositionCount() != n - 1) {
        Replace(line, points);
        return;
    }
    line->SetPositionCount(n);
    line->SetPosition(n - 1, points.Back());
}

void FlightLine::EatFront(fl::LineRenderer* line, const PointList& points) {
    if (!line) return;
    const int n = points.Count();
    if (!m_Turned || line->PositionCount() != n + 1) {
        Replace(line, points);
        return;
    }
    line->SetPositionCount(n);
}

void FlightLine::TurnForFlight(fl::LineRenderer* line, const PointList& points) {
    // Set even without a line, and before Replace, which reads it to choose the order. A second
    // call would swap widths and colours back while the positions stay reversed.
    m_Turned = true;
    if (!line) return;
    Replace(line, points);
    const float start = line->StartWidth();
    line->SetStartWidth(line->EndWidth());
    line->SetEndWidth(start);
    const fl::Color startColor = line->StartColor();
    line->SetStartColor(line->EndColor());
    line->SetEndColor(startColor);
}

void FlightLine::Replace(fl::LineRenderer* line, const PointList& points) {
    if (!line) return;
    if (!m_Turned) {
        line->SetPositions(points.Span());
        return;
    }
    m_Reversed.assign(points.begin(), points.end());
    std::reverse(m_Reversed.begin(), m_Reversed.end());
    line->SetPositions(m_Reversed);
}

void FlightLine::Clear(fl::LineRenderer* line) {
    if (line) line->SetPositionCount(0);
}

float FlightLine::PathStartWidth(const fl::LineRenderer& line) const {
    return m_Turned ? line.EndWidth() : line.StartWidth();
}
