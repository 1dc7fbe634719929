// Parse time against text length: the parser is one left-to-right pass, so time should grow
// linearly. Google Benchmark fits the complexity (reported as BigO / RMS) over three kinds of
// text: words that rules take, free words that become terms, and one long grapheme.
#include <benchmark/benchmark.h>

#include <string>

#include "search/QueryParser.h"

namespace {

const ambrel::QueryParser& parser()
{
    static const ambrel::QueryParser instance(
        *ambrel::Calendar::fixed("Europe/Warsaw", ambrel::Weekday::monday),
        [] { return 1'710'342'000.0; });
    return instance;
}

std::string repeated(const std::string& piece, size_t length)
{
    std::string text;
    while (text.size() < length)
        text += piece;
    text.resize(length);
    return text;
}

void parseText(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parser().parse(text));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ruleWords(benchmark::State& state)
{
    parseText(
        state, repeated("big pdfs from gmail last 3 weeks over 5 mb ", size_t(state.range(0))));
}

void freeWords(benchmark::State& state)
{
    std::string text;
    for (int index = 0; text.size() < size_t(state.range(0)); ++index)
        text += "invoice" + std::to_string(index) + " ";
    parseText(state, text);
}

void combiningMarks(benchmark::State& state)
{
    parseText(state, "a" + repeated("\u0301", size_t(state.range(0))));
}

} // namespace

BENCHMARK(ruleWords)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity();
BENCHMARK(freeWords)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity();
BENCHMARK(combiningMarks)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity();

BENCHMARK_MAIN();
