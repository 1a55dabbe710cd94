// Stands in for qarng in the tests of the context-menu entry: writes the
// arguments it was started with, each followed by a NUL, to the file that
// QARN_ARGV_FILE names.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* file = std::getenv("QARN_ARGV_FILE");
  if (file == nullptr) return 2;
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr) return 3;
  bool written = true;
  for (int i = 1; i < argc; ++i) {
    const std::size_t size = std::strlen(argv[i]) + 1;
    written = written && std::fwrite(argv[i], 1, size, out) == size;
  }
  return std::fclose(out) == 0 && written ? 0 : 4;
}
