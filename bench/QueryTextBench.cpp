// Time of the query-text operations against the length of their input: the tokenizer, the
// full-text pattern and the keyword text must stay linear whatever people type or documents
// hold. Google Benchmark fits each family's complexity; the per-character time at 1,000 and
// at 100,000 characters of one family gives the ratio to compare.

#include <benchmark/benchmark.h>

#include <string>

#include "search/SearchKeywords.h"
#include "search/SearchQuery.h"
#include "search/Token.h"

namespace {

// Mixed query-like text: words, glued units, decimals, Polish letters, signs, an emoji.
std::string mixedText(std::size_t length)
{
    static const std::string piece = "Łódź 10mb 1,5gb >=3 don't wi-fi zdjęcia 🐈 e\u0301 ";
    std::string text;
    while (text.size() < length)
        text += piece;
    text.resize(length);
    return text;
}

void tokenize(benchmark::State& state)
{
    const std::string text = mixedText(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ambrel::Token::tokenize(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(tokenize)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN);

void tokenizeOneLongWord(benchmark::State& state)
{
    const std::string text(std::size_t(state.range(0)), '7');
    for (auto _ : state)
        benchmark::DoNotOptimize(ambrel::Token::tokenize(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(tokenizeOneLongWord)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Complexity(benchmark::oN);

void ftsPattern(benchmark::State& state)
{
    ambrel::SearchQuery query;
    query.terms = {mixedText(std::size_t(state.range(0)))};
    for (auto _ : state)
        benchmark::DoNotOptimize(query.ftsPattern());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ftsPattern)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN);

void keywords(benchmark::State& state)
{
    const std::vector<std::string> texts {mixedText(std::size_t(state.range(0)))};
    for (auto _ : state)
        benchmark::DoNotOptimize(ambrel::SearchKeywords::keywords(texts));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(keywords)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
