// Throughput of the four transforms, on sample texts of a few sizes, through both entries the
// front ends use: execute_operation, which builds the whole result in a string, and
// check_operation + emit_operation, which stream it into a sink (here one that discards it).
// Bytes per second count the bytes of the input text. Everything runs on one core, so that the
// figures, computed from CPU time, are those of the transforms themselves.

#include <benchmark/benchmark.h>

#include <limits>
#include <string>

#include "cipher/operations.hpp"
#include "discard_sink.hpp"
#include "sample_texts.hpp"
#include "shift/level.hpp"
#include "support/tuned_operations.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;
namespace bench = zep::bench;

constexpr std::int32_t shift = bench::safe_shift;
constexpr Direction direction = Direction::Forward;
constexpr zep::Tuning one_core{std::numeric_limits<std::size_t>::max(), 0, false};

using MakeText = std::string (*)(std::size_t);

// The input of a benchmark: the sample text itself, or for legacy decryption the tokens that
// legacy encryption makes of the sample bytes.
std::string input_for(OperationMode mode, MakeText make, std::size_t size) {
    std::string text = make(size);
    if (mode != OperationMode::LegacyDecrypt) return text;
    return zep::execute_operation(OperationMode::LegacyEncrypt, shift, direction, text, one_core).output;
}

void run_execute(benchmark::State& state, OperationMode mode, MakeText make) {
    const std::string input = input_for(mode, make, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        zep::OperationResult result = zep::execute_operation(mode, shift, direction, input, one_core);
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
        const zep::Verdict verdict = zep::check_operation(mode, shift, direction, input, one_core);
        if (!verdict.ok()) {
            state.SkipWithError(std::string(verdict.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(verdict.output_size);
        if (!emit) continue;
        bench::DiscardSink sink;
        zep::emit_operation(mode, shift, direction, input, sink, one_core);
        if (sink.written() != verdict.output_size) {
            state.SkipWithError("the sink received another size than the check announced");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// One pass of the code-point shift, check or emit, at one level: on the sample
// text for Encrypt, on what Encrypt makes of it for Decrypt.
void run_level(benchmark::State& state, zep::ShiftLevel level, OperationMode mode, bool emit, MakeText make,
               std::int32_t by) {
    std::string input = make(static_cast<std::size_t>(state.range(0)));
    if (mode == OperationMode::Decrypt)
        input = zep::execute_operation(OperationMode::Encrypt, by, direction, input, one_core).output;
    const zep::ShiftLevel chosen = zep::shift_level();
    zep::force_shift_level(level);
    const zep::Verdict verdict = zep::check_operation(mode, by, direction, input, one_core);
    if (!verdict.ok()) state.SkipWithError(std::string(verdict.error).c_str());
    for (auto _ : state) {
        if (!verdict.ok()) break;
        if (emit) {
            bench::DiscardSink sink;
            zep::emit_operation(mode, by, direction, input, sink, one_core);
            benchmark::DoNotOptimize(sink.written());
        } else {
            benchmark::DoNotOptimize(zep::check_operation(mode, by, direction, input, one_core));
        }
    }
    zep::force_shift_level(chosen);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// Each pass of the code-point shift, both ways, at every level that this processor runs.
void register_levels() {
    struct Text {
        const char* name;
        MakeText make;
        std::int32_t by = shift;
    };
    // Printable ASCII moved by 3 as well: only its braces and tildes widen, about every other block
    // holds one, and the emitter must not pay for the branch between the two kinds. The mix moved by
    // 3 has fewer of its ASCII characters widened than moved by 7.
    const Text texts[] = {{"printable_ascii", bench::printable_ascii_text},
                          {"printable_ascii_by_3", bench::printable_ascii_text, 3},
                          {"chinese_prose", bench::chinese_prose_text},
                          {"cjk", bench::cjk_text},
                          {"mixed", bench::mixed_text},
                          {"mixed_by_3", bench::mixed_text, 3}};
    for (const zep::ShiftLevel level : zep::available_shift_levels()) {
        for (const OperationMode mode : {OperationMode::Encrypt, OperationMode::Decrypt}) {
            for (const Text& text : texts) {
                for (const bool emit : {false, true}) {
                    const std::string name = "level/" + std::string(zep::shift_level_name(level)) +
                                             (mode == OperationMode::Encrypt ? "/encrypt" : "/decrypt") +
                                             (emit ? "/emit/" : "/check/") + text.name;
                    benchmark::RegisterBenchmark(name.c_str(), run_level, level, mode, emit, text.make, text.by)
                        ->Arg(8 << 20);
                }
            }
        }
    }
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
    register_levels();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
