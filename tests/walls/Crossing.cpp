// One include across a layer wall; tests/walls/CMakeLists.txt names the
// header and the library whose include paths must not reach it.
#include QAMO_WALL_HEADER
