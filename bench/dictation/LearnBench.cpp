// After a paste, learning a hand fix aligns the pasted words with the field's text on the main
// thread (budget: a 40-word paste against a 4000-character field under 200 us); a long take's
// upload writes its form's head before the audio streams (budget: under 50 us).
#include "dictation/Corrections.h"
#include "dictation/Scribe.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

std::string words(int n, int offset) {
    static const char* pool[] = {"meeting", "notes",  "about", "the",    "quarterly", "numbers", "send",
                                 "them",    "to",     "Mary",  "before", "friday",    "please",  "check",
                                 "which",   "report", "we",    "used",   "last",      "time"};
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += ' ';
        out += pool[(i + offset) % 20];
    }
    return out;
}

void BM_CorrectionsFortyWordsInAFullField(benchmark::State& state) {
    const std::string pasted = words(40, 3);
    std::string edited = pasted;
    edited.replace(edited.find("Mary"), 4, "Marie");
    // The field: earlier text, then the paste with one word fixed, 4000 characters in all.
    std::string field = words(600, 0);
    field.resize(4000 - edited.size() - 1);
    field += ' ' + edited;
    for (auto _ : state)
        benchmark::DoNotOptimize(Polish::corrections(pasted, field));
}
BENCHMARK(BM_CorrectionsFortyWordsInAFullField);

void BM_FormHeadWithFiftyTerms(benchmark::State& state) {
    std::vector<std::string> terms;
    for (int i = 0; i < 60; ++i)
        terms.push_back("Term number " + std::to_string(i));
    const QByteArray boundary = dictation::Scribe::newBoundary();
    for (auto _ : state)
        benchmark::DoNotOptimize(dictation::Scribe::head(boundary, terms));
}
BENCHMARK(BM_FormHeadWithFiftyTerms);

} // namespace
