// The text conversions a signing call makes on the whole document.
#include <benchmark/benchmark.h>

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/xml/utf.h"
#include "tests/bench/cheque_text.h"
#include "tests/bench/throughput.h"

namespace {

// Reports the UTF-16 input size, so the figure compares directly with BM_Copy at the same length.
void BM_ToAnsi(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(text::ToAnsi(text));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_ToAnsi)->Arg(bench::kSmall)->Arg(bench::kLarge);

void BM_FromAnsi(benchmark::State& state) {
    const std::string ansi = text::ToAnsi(bench::ChequeText(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(text::FromAnsi(ansi));
    // Code page 1252 gives one byte per character, so ansi.size() equals the UTF-16 character
    // count and the figure is in UTF-16 bytes like the others.
    bench::SetUtf16Bytes(state, ansi.size());
}
BENCHMARK(BM_FromAnsi)->Arg(bench::kSmall)->Arg(bench::kLarge);

void BM_ToUtf8(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(text::ToUtf8(text));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_ToUtf8)->Arg(bench::kSmall)->Arg(bench::kLarge);

void BM_FromUtf8(benchmark::State& state) {
    const std::string utf8 = text::ToUtf8(bench::ChequeText(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(text::FromUtf8(utf8));
    // Counts UTF-8 bytes, since the accented letters and the euro sign take more than one byte
    // each.
    bench::SetBytes(state, utf8.size());
}
BENCHMARK(BM_FromUtf8)->Arg(bench::kSmall)->Arg(bench::kLarge);

// The DOM's strict conversions, on the way into and out of libxml2.
void BM_DomUtf8Of(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    // The DOM's own conversion, measured beside text::ToUtf8 on the same text.
    for (auto _ : state) benchmark::DoNotOptimize(xmldom::Utf8Of(text));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_DomUtf8Of)->Arg(bench::kLarge);

void BM_DomUtf16Of(benchmark::State& state) {
    const std::string utf8 = text::ToUtf8(bench::ChequeText(state.range(0)));
    // Input is prepared with text::ToUtf8, so both decoding paths see identical bytes.
    for (auto _ : state) benchmark::DoNotOptimize(xmldom::Utf16Of(utf8));
    bench::SetBytes(state, utf8.size());
}
BENCHMARK(BM_DomUtf16Of)->Arg(bench::kLarge);

// The limit: copying the text once.
void BM_Copy(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    // The temporary allocates and copies the whole text on each iteration, the floor every
    // conversion above is read against.
    for (auto _ : state) benchmark::DoNotOptimize(std::u16string(text));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_Copy)->Arg(bench::kLarge);

}  // namespace
