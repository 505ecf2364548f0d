#pragma once
// A record of the transforms touched (placement, parent, or their object's layer) since it was last taken,
// so that a system watching many transforms looks only at the few that changed. One reader takes it: the
// physics sync. A transform's world placement also changes when an ancestor is touched: the reader walks
// the subtrees of what it takes.
#include <vector>

namespace fl {

class Transform;

namespace transform_changes {

// Notes that t was touched (cheap; the same transform twice in a row is noted once).
void Touch(Transform& t);
// Hands over what was noted since the last call (entries may repeat) and starts a new record. False when
// the record was lost (too many entries, a transform went away, or nothing was taken yet): the reader must
// then look at every transform it watches.
bool Take(std::vector<Transform*>& out);

}  // namespace transform_changes
}  // namespace fl
