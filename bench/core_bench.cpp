// ZEXDOC on the core and on libz80ex in the same run: the speeds and their ratios.
// The core runs it three times: through the whole step with no obligations, through
// the bare executor (the instruction with the bytes it keeps for its texts, and
// the counters the loop stops by), and through the batch entry of the run loop; the
// step must keep at least 90% of the bare executor's speed, the batch entry at
// least eight times libz80ex's. On a shared machine run several repetitions
// (--benchmark_repetitions=5): the fastest of each counts.
// The whole program runs on each (about 46.7e9 T-states, minutes in all); setting
// CORVANTIS_BENCH_TSTATES to a number runs only that many T-states of it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include "core/batch.h"
#include "core/execute.h"
#include "platform/free_memory.h"

namespace {

struct Speed {
    double seconds = 0;
    double instructions = 0;
    double tstates = 0;

    // Of several repetitions the fastest counts: the others met other load.
    void keep(double s, double i, double t)
    {
        if (seconds > 0 && t / s <= tstates / seconds) return;
        seconds = s;
        instructions = i;
        tstates = t;
    }
    double rate() const { return tstates / seconds; }
};

Speed core_speed, bare_speed, batch_speed, z80ex_speed;

std::vector<char> zexdoc()
{
    std::ifstream in(CORVANTIS_TESTDATA "/zex/zexdoc.com", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::int64_t budget()
{
    const char* text = std::getenv("CORVANTIS_BENCH_TSTATES");
    const long long limit = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
    return limit > 0 ? limit : INT64_MAX;
}

// The CP/M page zero both engines see: RET at 0005h, SP from the word at 0006h.
// The program ends by a jump to 0000h, where a HALT ends a batch.
void prepare(std::uint8_t* memory, const std::vector<char>& image)
{
    std::memcpy(memory + 0x100, image.data(), image.size());
    memory[0x0000] = 0x76;
    memory[0x0005] = 0xC9;
    memory[0x0006] = 0x00;
    memory[0x0007] = 0xF0;
}

std::unique_ptr<core::Machine> zexdoc_machine(const std::vector<char>& image)
{
    auto m = std::make_unique<core::Machine>();
    prepare(m->memory.data(), image);
    m->reg_pc = 0x0100;
    m->reg_sp = 0xF000;
    return m;
}

void BM_CoreZexdoc(benchmark::State& state)
{
    const auto image = zexdoc();
    const std::int64_t limit = budget();
    for (auto _ : state) {
        auto owner = zexdoc_machine(image);
        core::Machine* const m = owner.get();   // as the run loop holds it: in a register
        const auto start = std::chrono::steady_clock::now();
        while (m->reg_pc != 0 && m->clock_cycles < limit) core::execute_instruction(*m);
        core_speed.keep(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(m->instruction_count), static_cast<double>(m->clock_cycles));
    }
    state.counters["instructions/s"] = core_speed.instructions / core_speed.seconds;
    state.counters["T-states/s"] = core_speed.tstates / core_speed.seconds;
}

// The executor alone: no pending EI, no X/Y rule, no HALT state, no hook test.
void BM_BareExecutorZexdoc(benchmark::State& state)
{
    const auto image = zexdoc();
    const std::int64_t limit = budget();
    for (auto _ : state) {
        auto owner = zexdoc_machine(image);
        core::Machine* const m = owner.get();
        const auto start = std::chrono::steady_clock::now();
        while (m->reg_pc != 0 && m->clock_cycles < limit) {
            using namespace core::step_detail;
            const std::uint16_t pc = m->reg_pc;
            const std::uint32_t bytes = bytes_at(*m, pc);
            const std::uint32_t head = record_head(*m);
            keep_bytes(m->last, head | pc, bytes);
            core::increment_r(*m);
            core::execute_main(*m, static_cast<std::uint8_t>(bytes), pc);
            ++m->instruction_count;
            m->clock_cycles += m->tstates;
            keep_bytes(m->next, head | m->reg_pc, bytes_at(*m, m->reg_pc));
        }
        bare_speed.keep(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(m->instruction_count), static_cast<double>(m->clock_cycles));
    }
    state.counters["instructions/s"] = bare_speed.instructions / bare_speed.seconds;
    state.counters["T-states/s"] = bare_speed.tstates / bare_speed.seconds;
}

// The batch entry as the run loop calls it, in runs of many instructions; the HALT
// at 0000h stops it as HALT Stops Simulation does.
void BM_BatchZexdoc(benchmark::State& state)
{
    const auto image = zexdoc();
    const std::int64_t limit = budget();
    for (auto _ : state) {
        auto owner = zexdoc_machine(image);
        core::Machine* const m = owner.get();
        m->opt_halt_stops = true;
        const auto start = std::chrono::steady_clock::now();
        while (m->reg_pc != 0 && m->clock_cycles < limit) {
            if (core::run_batch(*m, {1 << 20, limit - m->clock_cycles}) == 0)
                core::execute_instruction(*m);   // the step after an EI
        }
        batch_speed.keep(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(m->instruction_count), static_cast<double>(m->clock_cycles));
    }
    state.counters["instructions/s"] = batch_speed.instructions / batch_speed.seconds;
    state.counters["T-states/s"] = batch_speed.tstates / batch_speed.seconds;
}

std::uint8_t z80ex_memory[0x10000];

Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void*)
{
    return z80ex_memory[address];
}
void write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void*)
{
    z80ex_memory[address] = value;
}
Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD, void*)
{
    return 0xFF;
}
void write_port(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE read_vector(Z80EX_CONTEXT*, void*)
{
    return 0xFF;
}

void BM_Z80exZexdoc(benchmark::State& state)
{
    const auto image = zexdoc();
    const std::int64_t limit = budget();
    for (auto _ : state) {
        std::memset(z80ex_memory, 0, sizeof z80ex_memory);
        prepare(z80ex_memory, image);
        Z80EX_CONTEXT* cpu = z80ex_create(read_memory, nullptr, write_memory, nullptr, read_port,
                                          nullptr, write_port, nullptr, read_vector, nullptr);
        z80ex_set_reg(cpu, regPC, 0x0100);
        z80ex_set_reg(cpu, regSP, 0xF000);
        std::int64_t tstates = 0, instructions = 0;
        const auto start = std::chrono::steady_clock::now();
        while (z80ex_get_reg(cpu, regPC) != 0 && tstates < limit) {
            tstates += z80ex_step(cpu);
            instructions += z80ex_last_op_type(cpu) == 0 ? 1 : 0;
        }
        z80ex_speed.keep(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(instructions), static_cast<double>(tstates));
        z80ex_destroy(cpu);
    }
    state.counters["instructions/s"] = z80ex_speed.instructions / z80ex_speed.seconds;
    state.counters["T-states/s"] = z80ex_speed.tstates / z80ex_speed.seconds;
}

BENCHMARK(BM_CoreZexdoc)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareExecutorZexdoc)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BatchZexdoc)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Z80exZexdoc)->Iterations(1)->Unit(benchmark::kSecond);

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (core_speed.seconds > 0 && z80ex_speed.seconds > 0) {
        const double core_rate = core_speed.tstates / core_speed.seconds;
        const double z80ex_rate = z80ex_speed.tstates / z80ex_speed.seconds;
        std::printf("core:     %.1f million instructions/s, %.1f million T-states/s\n",
                    core_speed.instructions / core_speed.seconds / 1e6, core_rate / 1e6);
        std::printf("libz80ex: %.1f million instructions/s, %.1f million T-states/s\n",
                    z80ex_speed.instructions / z80ex_speed.seconds / 1e6, z80ex_rate / 1e6);
        std::printf("ratio (core / libz80ex, T-states per second): %.2f\n", core_rate / z80ex_rate);
    }
    if (core_speed.seconds > 0 && bare_speed.seconds > 0) {
        const double ratio =
            (core_speed.tstates / core_speed.seconds) / (bare_speed.tstates / bare_speed.seconds);
        std::printf("bare executor: %.1f million T-states/s\n",
                    bare_speed.tstates / bare_speed.seconds / 1e6);
        std::printf("ratio (step with no obligations / bare executor): %.2f (at least 0.90)\n",
                    ratio);
    }
    if (batch_speed.seconds > 0 && z80ex_speed.seconds > 0) {
        const double batch_rate = batch_speed.tstates / batch_speed.seconds;
        std::printf("batch entry: %.1f million instructions/s, %.1f million T-states/s\n",
                    batch_speed.instructions / batch_speed.seconds / 1e6, batch_rate / 1e6);
        std::printf("ratio (batch entry / libz80ex, T-states per second): %.2f (at least 8)\n",
                    batch_rate / (z80ex_speed.tstates / z80ex_speed.seconds));
    }
    return 0;
}
