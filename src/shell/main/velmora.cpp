// Process entry of the engine.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "velmora: the start-up sequence is being built\n");
  return argc > 0 && argv != nullptr ? 1 : 1;
}
