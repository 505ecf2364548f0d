/*
 * Marks the object to survive at wake, ahead of the scene load that Begin requests.
 */
#include "game/core/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/scene/SceneManager.h"

FL_REGISTER(SceneLoader)

void SceneLoader::Wake() { fl::SurviveSceneLoads(GetSceneObject()); }

void SceneLoader::Begin() { fl::SceneManager::LoadScene(kGameSceneIndex); }
