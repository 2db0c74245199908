#include <cstdlib>

// Preloaded into the program by a test of the sanitizer build: one block the
// process allocates and loses, so that the test sees a leak still fails the
// program's exit with the leak checker set up as every Wayland test has it.
namespace
{
void* volatile lost = nullptr;

__attribute__((constructor)) void LoseABlock()
{
    lost = std::realloc(nullptr, 128);
    lost = nullptr;
}
} // namespace
