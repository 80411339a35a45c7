// The fuzz target without libFuzzer: runs every seed, then a fixed number of
// mutations of them (bytes overwritten, inserted or cut off, a fixed random
// sequence), so a sanitizer build can run it as a test.
//   fuzz_module COUNT SEED_FILE_OR_FOLDER...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void mutate(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits && !bytes.empty(); ++e) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 8) {
      case 0: bytes.resize(at); break;
      case 1: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random())); break;
      // The header is where the structure is: most edits go there.
      default: bytes[random() % std::min<std::size_t>(bytes.size(), 1084)] = static_cast<std::uint8_t>(random()); break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_module COUNT SEED_FILE_OR_FOLDER...\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int i = 2; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) seeds.push_back(read_file(entry.path()));
    } else {
      seeds.push_back(read_file(argv[i]));
    }
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "fuzz_module: no seeds\n");
    return 2;
  }
  for (const auto& seed : seeds) LLVMFuzzerTestOneInput(seed.data(), seed.size());
  std::mt19937 random(12345);
  for (long n = 0; n < count; ++n) {
    std::vector<std::uint8_t> input = seeds[static_cast<std::size_t>(n) % seeds.size()];
    mutate(input, random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("fuzz_module: %zu seeds and %ld mutations ran\n", seeds.size(), count);
  return 0;
}
