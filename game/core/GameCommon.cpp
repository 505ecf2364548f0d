// The game's shared definitions.
namespace fl {}
