// Window and GL backend (filled in by the presentation work).
namespace fl {}
