// The digest rule (CR LF removal, code-page conversion, SHA-1) and base64, beside SHA-1 alone.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include "common/digest_rule.h"
#include "platform/text/codepage.h"
#include "tests/bench/cheque_text.h"

namespace {

// Bytes/s counts the UTF-16 input at two bytes per character, taken from the text's actual length.
void BM_DigestRule(benchmark::State& state) {
    // ChequeText overshoots the asked size by up to one record, so throughput uses text.size()
    // rather than the argument.
    const std::u16string text = bench::ChequeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(common::DigestValueOf(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_DigestRule)->Arg(bench::kSmall)->Arg(bench::kLarge);

void BM_WithoutCrLfPairs(benchmark::State& state) {
    const std::u16string text = bench::ChequeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(common::WithoutCrLfPairs(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_WithoutCrLfPairs)->Arg(bench::kLarge);

// The limit: SHA-1 over the ANSI bytes alone.
void BM_Sha1(benchmark::State& state) {
    // Converted once before the loop so only the hash is timed; bytes/s here counts ANSI bytes,
    // one per character.
    const std::string bytes = text::ToAnsi(bench::ChequeText(state.range(0)));
    unsigned char digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
        // Keeps the hash from being treated as unused and dropped.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1)->Arg(bench::kLarge);

void BM_Base64(benchmark::State& state) {
    const std::string bytes = text::ToAnsi(bench::ChequeText(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(common::Base64OfBytes(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
// At 20 characters the prolog alone already exceeds the target, so this input holds no Cheque
// records, only the header and closing tag.
BENCHMARK(BM_Base64)->Arg(20)->Arg(bench::kLarge);

}  // namespace
