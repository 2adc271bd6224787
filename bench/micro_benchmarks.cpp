// Throughput of the four transforms, on sample texts of a few sizes, through both entries the
// front ends use: execute_operation, which builds the whole result in a string, and
// check_operation + emit_operation, which stream it into a sink (here one that discards it).
// Bytes per second count the bytes of the input text.

#include <benchmark/benchmark.h>

#include <string>

#include "cipher/operations.hpp"
#include "discard_sink.hpp"
#include "sample_texts.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;
namespace bench = zep::bench;

constexpr std::int32_t shift = bench::safe_shift;
constexpr Direction direction = Direction::Forward;

using MakeText = std::string (*)(std::size_t);

// The input of a benchmark: the sample text itself, or for legacy decryption the tokens that
// legacy encryption makes of the sample bytes.
std::string input_for(OperationMode mode, MakeText make, std::size_t size) {
    std::string text = make(size);
    if (mode != OperationMode::LegacyDecrypt) return text;
    return zep::execute_operation(OperationMode::LegacyEncrypt, shift, direction, text).output;
}

void run_execute(benchmark::State& state, OperationMode mode, MakeText make) {
    const std::string input = input_for(mode, make, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        zep::OperationResult result = zep::execute_operation(mode, shift, direction, input);
        if (!result.success) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// The streaming entry: the check, then the emitter into a sink that discards; with `emit` false,
// the check alone.
void run_stream(benchmark::State& state, OperationMode mode, MakeText make, bool emit) {
    const std::string input = input_for(mode, make, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const zep::Verdict verdict = zep::check_operation(mode, shift, direction, input);
        if (!verdict.ok()) {
            state.SkipWithError(std::string(verdict.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(verdict.output_size);
        if (!emit) continue;
        bench::DiscardSink sink;
        zep::emit_operation(mode, shift, direction, input, sink);
        if (sink.written() != verdict.output_size) {
            state.SkipWithError("the sink received another size than the check announced");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// Every workload through both entries and the check alone, at a size that stays in cache and one that does not.
void register_all() {
    struct Workload {
        const char* name;
        OperationMode mode;
        MakeText make;
    };
    const Workload workloads[] = {
        {"encrypt/ascii", OperationMode::Encrypt, bench::ascii_text},
        {"encrypt/cjk", OperationMode::Encrypt, bench::cjk_text},
        {"encrypt/mixed", OperationMode::Encrypt, bench::mixed_text},
        {"decrypt/mixed", OperationMode::Decrypt, bench::mixed_text},
        {"legacy_encrypt/bytes", OperationMode::LegacyEncrypt, bench::legacy_bytes},
        {"legacy_decrypt/tokens", OperationMode::LegacyDecrypt, bench::legacy_bytes},
    };
    for (const Workload& workload : workloads) {
        const std::string name = workload.name;
        benchmark::RegisterBenchmark(("execute/" + name).c_str(), run_execute, workload.mode, workload.make)
            ->Arg(64 << 10)
            ->Arg(8 << 20);
        benchmark::RegisterBenchmark(("stream/" + name).c_str(), run_stream, workload.mode, workload.make, true)
            ->Arg(64 << 10)
            ->Arg(8 << 20);
        benchmark::RegisterBenchmark(("check/" + name).c_str(), run_stream, workload.mode, workload.make, false)
            ->Arg(64 << 10)
            ->Arg(8 << 20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
