// Loading a text into the DOM and serializing it, beside libxml2 parsing the same UTF-8 alone.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include "platform/text/utf8.h"
#include "platform/xml/safe_parse.h"
#include "platform/xml/serialize.h"
#include "tests/bench/cheque_text.h"
#include "tests/bench/throughput.h"

namespace {

void BM_DomLoad(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(xmldom::ParseSafely(text));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_DomLoad)->Arg(bench::kSmall)->Arg(bench::kLarge);

void BM_DomSerialize(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    const xmldom::TreePtr tree = xmldom::ParseSafely(text);
    for (auto _ : state) benchmark::DoNotOptimize(xmldom::Serialize(*tree));
    bench::SetUtf16Bytes(state, text.size());
}
BENCHMARK(BM_DomSerialize)->Arg(bench::kSmall)->Arg(bench::kLarge);

// The limit: libxml2 building a tree from UTF-8 with no checks of ours (bytes/s of UTF-8).
void BM_Libxml2Read(benchmark::State& state) {
    const std::string utf8 = text::ToUtf8(bench::ChequeText(state.range(0)));
    for (auto _ : state) {
        xmlDoc* doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Libxml2Read)->Arg(bench::kLarge);

}  // namespace
