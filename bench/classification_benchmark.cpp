// Benchmarks of the value computation and of the classification of an in-memory list.
#include <benchmark/benchmark.h>

#include <string>

#include "classification/classifier.hpp"
#include "classification/list_reader.hpp"
#include "memory_streams.hpp"
#include "numeral_generator.hpp"
#include "numerals/binary_numerals.hpp"
#include "platform/platform.hpp"
#include "scan/block_scan.hpp"
#include "scan/scan_paths.hpp"

namespace {

std::string randomNumeral(std::uint64_t digits) {
  NumeralGenerator generator({digits, digits, 42});
  std::string numeral;
  generator.next(numeral);
  return numeral;
}

// naDziesietny alone: the value comes from the last 32 digits, whatever the length.
void BM_NaDziesietny(benchmark::State& state) {
  const std::string numeral = randomNumeral(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(naDziesietny(numeral));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NaDziesietny)->Arg(8)->Arg(32)->Arg(1000)->Arg(1'000'000)->Complexity();

// A numeral's value as a run computes it: a list of one numeral classified.
void BM_ClassifyNumeral(benchmark::State& state) {
  const std::string list = randomNumeral(static_cast<std::uint64_t>(state.range(0))) + "\n";
  for (auto _ : state) {
    StringSource source(list);
    ListReader reader(source, list.size(), BlockScan(scanPathsOfThisProcessor().back()));
    StringSink przez2_sink, przez8_sink;
    BufferedWriter przez2(przez2_sink, lineRoomFor(list.size() + 1));
    BufferedWriter przez8(przez8_sink, lineRoomFor(list.size() + 1));
    benchmark::DoNotOptimize(classify(reader, przez2, przez8, std::nullopt, platform::kLineEnd));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_ClassifyNumeral)->Arg(8)->Arg(32)->Arg(1000)->Arg(1'000'000)->Complexity();

// The classification of an in-memory list of 100 000 numerals of 1 to 40 digits, on each scan
// path of this processor: the scan alone, which a whole run's reading and writing of files
// drowns in noise.
void BM_ClassifyList(benchmark::State& state) {
  const ScanPath path = scanPathsOfThisProcessor().at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(scanPathName(path));
  NumeralGenerator generator({});
  std::string list, numeral;
  for (int n = 0; n < 100'000; ++n) {
    generator.next(numeral);
    list += numeral + "\n";
  }
  for (auto _ : state) {
    StringSource source(list);
    ListReader reader(source, ListReader::kDefaultBlockSize, BlockScan(path));
    StringSink przez2_sink, przez8_sink;
    BufferedWriter przez2(przez2_sink), przez8(przez8_sink);
    benchmark::DoNotOptimize(classify(reader, przez2, przez8, std::nullopt, platform::kLineEnd));
    przez2.finish();
    przez8.finish();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_ClassifyList)
    ->DenseRange(0, static_cast<int>(scanPathsOfThisProcessor().size()) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
