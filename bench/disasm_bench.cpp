#include "disasm/instruction_text.h"
#include "disasm/listing.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

disasm::Disassembler random_image(bool unofficial)
{
    disasm::Disassembler d;
    std::mt19937 random(2026);
    for (auto& b : d.dis_image)
        b = static_cast<std::uint8_t>(random());
    d.dis_size = 0x10000;
    d.opt_unofficial = unofficial;
    return d;
}

// A full 64 KB image of random bytes, both passes, one form per run.
void full_image_listing(benchmark::State& state)
{
    disasm::Disassembler d = random_image(state.range(1) != 0);
    const auto form = state.range(0) ? disasm::ListingForm::source : disasm::ListingForm::listing;
    for (auto _ : state) {
        std::string text = disasm::disassemble_listing(d, form);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 0x10000);
    state.counters["labels"] = d.dis_label_count();
}
BENCHMARK(full_image_listing)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"source", "unofficial"})
    ->Unit(benchmark::kMillisecond);

// The text of one instruction, as read for the next-instruction display and the trace.
void instruction_text(benchmark::State& state)
{
    std::mt19937 random(7);
    std::vector<int> bytes(4096 + 3);
    for (int& b : bytes)
        b = static_cast<int>(random() & 0xFF);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string t = disasm::decode_instruction_text(bytes[i], bytes[i + 1], bytes[i + 2],
                                                        bytes[i + 3], 1);
        benchmark::DoNotOptimize(t.data());
        i = (i + 1) & 4095;
    }
}
BENCHMARK(instruction_text);

}  // namespace

BENCHMARK_MAIN();
