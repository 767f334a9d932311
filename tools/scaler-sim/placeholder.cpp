// Placeholder until the simulator lands.
namespace q5sim { int placeholder() { return 0; } }
