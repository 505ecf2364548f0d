/*
 * Swaps the closed chest for the open one in separately guarded steps, so a missing part skips
 * only itself.
 */
#include "game/template/ChestSelect.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Register.h"
#include "engine/ui/Image.h"

FL_REGISTER(ChestSelect)

void ChestSelect::Chest() {
    if (auto* image = GetComponent<fl::Image>()) image->SetEnabled(false);
    if (auto* o = open.Get()) o->SetActive(true);
    if (auto* p = parti.Get()) p->SetActive(true);
}
