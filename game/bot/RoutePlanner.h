#pragma once
// Plans a route on the ground for every plane of a level: around the obstacles to its own finish line
// (or off the view where there is none), then checks the timing of all planes together with the flight
// forecast and changes routes and drawing speeds until no two planes meet. The result is the screen
// points to drag through, frame by frame, for each plane.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/bot/FlightForecast.h"
#include "game/bot/LevelSurvey.h"

namespace bot {

// How the planner sees the screen: world to screen, and the drawing ray of a plane.
struct ScreenModel {
    std::function<bool(const fl::Vector3& world, fl::Vector2& screen)> toScreen;  // false: not on screen
    std::function<RayLanding(int plane, const fl::Vector2& screen)> cast;
    std::function<bool(const fl::Vector3& world)> inView;
    // Whether a press at this screen point lands on the plane (nothing in front of it).
    std::function<bool(int plane, const fl::Vector2& screen)> pressHits;
};

struct PlaneRoute {
    std::vector<fl::Vector3> waypoints;  // on the ground, from the plane to its goal
    std::vector<fl::Vector2> screens;    // the press, then one pointer position per frame
    DrawnPath predicted;
    float stride = 0;                    // ground distance dragged per frame
};

struct LevelPlan {
    bool solved = false;
    std::string reason;  // why not, when not solved
    std::vector<PlaneRoute> routes;
    Forecast forecast;
    int forecastsTried = 0;
};

struct PlannerOptions {
    float cell = 0.25f;         // grid size on the ground
    float margin = 0.3f;        // kept from obstacles on top of the plane's radius
    int maxForecasts = 400;     // bound on the search
};

LevelPlan PlanLevel(const LevelSurvey& survey, const ScreenModel& screen, const PlannerOptions& options = {});

// The drag for a given route (not a planned one): the press on the plane, then a pointer position every
// `stride` along the waypoints, and what the game will record of it. No screens when the plane cannot
// be pressed.
PlaneRoute DragAlong(const LevelSurvey& survey, const ScreenModel& screen, int plane,
                     const std::vector<fl::Vector3>& waypoints, float stride);

}  // namespace bot
