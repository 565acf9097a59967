// Parsing and writing API-shaped JSON with our parser and writer against RapidJSON (DOM), nlohmann::json,
// simdjson (DOM) and QJsonDocument, on the same deterministic payloads. A shared machine is too noisy for runs of
// one library after another, so the libraries are timed in interleaved blocks, the order rotating from block to
// block, and each block's time is compared with RapidJSON's in the same block; the table gives the medians.
// Options: --blocks=N (default 21), --block-ms=M (time per library and block, default 15), --parse-only,
// --size=NAME (one payload: 0.5KB, 3KB, 10KB or 1MB).
#include "bench/BenchRandom.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <QByteArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

using namespace vantrop;

namespace {

using bench::Random;

const char* const englishWords[] = {"the",     "quick",     "answer", "because", "would",    "sentence", "grammar",
                                    "natural", "translate", "rather", "meeting", "tomorrow", "explain",  "example",
                                    "I",       "think",     "it's",   "better",  "to",       "say",      "this"};
const char* const nativePhrases[] = {"我认为这样说更自然",
                                     "明日の会議について",
                                     "Ça se dit plutôt comme ça",
                                     "más natural así",
                                     "좋은 아침입니다",
                                     "это звучит лучше",
                                     "🙂 ok",
                                     "naïve café résumé"};
const char* const kinds[] = {"word", "expression", "sentence", "grammar"};

std::string sentence(Random& random, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += random.pick(englishWords);
    }
    return text;
}

std::string uuid(Random& random)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-7%03x-%04x-%04x%08x", random.next(), random.below(0x10000),
                  random.below(0x1000), 0x8000 | random.below(0x4000), random.below(0x10000), random.next());
    return buffer;
}

// One saved entry as the API returns it.
std::string entry(Random& random)
{
    std::string s = "{\"id\":\"" + uuid(random) + "\",\"kind\":\"" + random.pick(kinds) + "\",\"text\":\"" +
                    sentence(random, 3 + int(random.below(12))) + "\",\"translation\":\"" + random.pick(nativePhrases) +
                    "\",\"note\":";
    s += random.below(3) == 0 ? "\"line one\\nline \\\"two\\\" \\u00e9\"" : "null";
    s += ",\"score\":" + std::to_string(random.below(100000) / 1000.0).substr(0, 6);
    s += ",\"count\":" + std::to_string(random.below(500));
    s += ",\"marked\":" + std::string(random.below(2) ? "true" : "false");
    s += ",\"createdAt\":\"2024-05-0" + std::to_string(1 + random.below(9)) + "T10:20:30.1234567+00:00\"";
    s += ",\"categories\":[{\"id\":\"" + uuid(random) + "\",\"path\":\"Travel/" + random.pick(nativePhrases) + "\"}]";
    s += ",\"examples\":[\"" + sentence(random, 8) + "\",\"" + sentence(random, 6) + "\"]}";
    return s;
}

// A response envelope whose data holds entries until the text reaches about `target` bytes.
QByteArray payload(size_t target)
{
    Random random;
    std::string items;
    const std::string head = "{\"isSuccess\":true,\"message\":\"\",\"code\":null,\"data\":{\"total\":";
    while (head.size() + items.size() + 60 < target) {
        if (!items.empty())
            items += ',';
        items += entry(random);
    }
    if (items.empty())
        items = "{\"id\":\"" + uuid(random) + "\",\"text\":\"" + sentence(random, 4) + "\"}";
    const std::string text = head + "123,\"page\":1,\"hasMore\":false,\"items\":[" + items + "]}}";
    return QByteArray::fromStdString(text);
}

struct Payload {
    const char* name;
    QByteArray bytes;
};

std::vector<Payload>& payloads()
{
    static std::vector<Payload> all{
        {"0.5KB", payload(500)}, {"3KB", payload(3000)}, {"10KB", payload(10000)}, {"1MB", payload(1 << 20)}};
    return all;
}

// ---- the contenders: each prepares what it may keep between iterations, then runs one iteration ----

// One timed operation on one payload; `run` performs a single iteration.
using Iteration = std::function<void()>;
using Prepare = Iteration (*)(const QByteArray& bytes);

Iteration parseOurs(const QByteArray& bytes)
{
    return [&bytes] {
        JSONValue value = JSONParser::parse(QByteArrayView(bytes)); // destroyed within the iteration
        benchmark::DoNotOptimize(value);
    };
}

Iteration parseRapid(const QByteArray& bytes)
{
    return [&bytes] {
        rapidjson::Document document;
        document.Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (document.HasParseError())
            throw std::runtime_error("rapidjson parse error");
        benchmark::DoNotOptimize(document);
    };
}

Iteration parseNlohmann(const QByteArray& bytes)
{
    return [&bytes] {
        nlohmann::json document = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
        benchmark::DoNotOptimize(document);
    };
}

Iteration parseSimd(const QByteArray& bytes)
{
    auto padded = std::make_shared<simdjson::padded_string>(bytes.constData(), static_cast<size_t>(bytes.size()));
    auto parser = std::make_shared<simdjson::dom::parser>(); // reused, as simdjson is meant to be used
    return [padded, parser] {
        simdjson::dom::element root;
        if (parser->parse(*padded).get(root) != simdjson::SUCCESS)
            throw std::runtime_error("simdjson parse error");
        benchmark::DoNotOptimize(root);
    };
}

Iteration parseQt(const QByteArray& bytes)
{
    return [&bytes] {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error("QJsonDocument parse error");
        benchmark::DoNotOptimize(document);
    };
}

// Writing: each library writes its own parse of the same payload.

Iteration writeOurs(const QByteArray& bytes)
{
    auto value = std::make_shared<JSONValue>(JSONParser::parse(QByteArrayView(bytes)));
    return [value] {
        QByteArray out;
        JSONWriter::write(*value, out);
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeRapid(const QByteArray& bytes)
{
    auto document = std::make_shared<rapidjson::Document>();
    document->Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    return [document] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document->Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    };
}

Iteration writeNlohmann(const QByteArray& bytes)
{
    auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(bytes.constBegin(), bytes.constEnd()));
    return [document] {
        std::string out = document->dump();
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeSimd(const QByteArray& bytes)
{
    auto padded = std::make_shared<simdjson::padded_string>(bytes.constData(), static_cast<size_t>(bytes.size()));
    auto parser = std::make_shared<simdjson::dom::parser>();
    auto root = std::make_shared<simdjson::dom::element>(parser->parse(*padded));
    return [padded, parser, root] {
        std::string out = simdjson::to_string(*root);
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeQt(const QByteArray& bytes)
{
    auto document = std::make_shared<QJsonDocument>(QJsonDocument::fromJson(bytes));
    return [document] {
        QByteArray out = document->toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    };
}

struct Library {
    const char* name;
    Prepare parse;
    Prepare write;
};

// RapidJSON, the anchor, comes second so "ours" leads the table.
const Library libraries[] = {{"ours", parseOurs, writeOurs},
                             {"rapidjson", parseRapid, writeRapid},
                             {"nlohmann", parseNlohmann, writeNlohmann},
                             {"simdjson", parseSimd, writeSimd},
                             {"qjson", parseQt, writeQt}};
constexpr size_t libraryCount = std::size(libraries);
constexpr size_t anchor = 1;

// The thread's processor time: on a loaded machine the wall clock also counts the time spent waiting for a core.
struct Clock {
    using time_point = double;
    static double now() noexcept
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
    }
};

double secondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// Iterations that take about `seconds`.
long calibrate(const Iteration& run, double seconds)
{
    long count = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < count; ++i)
            run();
        const double elapsed = secondsSince(start);
        if (elapsed >= seconds / 4 || count >= (1L << 30))
            return std::max(1L, static_cast<long>(double(count) * seconds / std::max(elapsed, 1e-9)));
        count *= 4;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * double(values.size() - 1) + 0.5)];
}

struct Options {
    int blocks = 21;
    double blockSeconds = 0.015;
    bool parseOnly = false;
    std::string size; // only this payload when set
};

// Times every library on one payload in interleaved blocks and prints one table row per library.
void compare(const char* operation, const Payload& payload, const Options& options)
{
    std::vector<Iteration> runs;
    std::vector<long> iterations;
    for (const Library& library : libraries) {
        runs.push_back((std::strcmp(operation, "parse") == 0 ? library.parse : library.write)(payload.bytes));
        runs.back()(); // warm up
        iterations.push_back(calibrate(runs.back(), options.blockSeconds));
    }
    std::vector<std::vector<double>> perIteration(libraryCount); // seconds per iteration, per block
    std::vector<std::vector<double>> ratios(libraryCount);       // against the anchor in the same block
    for (int block = 0; block < options.blocks; ++block) {
        std::vector<double> times(libraryCount);
        for (size_t k = 0; k < libraryCount; ++k) {
            const size_t i = (k + size_t(block)) % libraryCount;
            const auto start = Clock::now();
            for (long n = 0; n < iterations[i]; ++n)
                runs[i]();
            times[i] = secondsSince(start) / double(iterations[i]);
        }
        for (size_t i = 0; i < libraryCount; ++i) {
            perIteration[i].push_back(times[i]);
            ratios[i].push_back(times[i] / times[anchor]);
        }
    }
    for (size_t i = 0; i < libraryCount; ++i) {
        const double seconds = median(perIteration[i]);
        std::printf("%-6s %-6s %-10s %12.2f %10.1f %8.2fx  [%5.2f .. %5.2f]\n", operation, payload.name,
                    libraries[i].name, seconds * 1e6, double(payload.bytes.size()) / seconds / 1e6, median(ratios[i]),
                    quantile(ratios[i], 0.25), quantile(ratios[i], 0.75));
    }
    std::fflush(stdout);
}

// ---- Google Benchmark, for single-library figures: any --benchmark_* option selects it ----

void runGoogle(benchmark::State& state, Prepare prepare, const QByteArray* bytes)
{
    const Iteration run = prepare(*bytes);
    for (auto _ : state)
        run();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes->size());
}

void registerAll()
{
    for (const char* operation : {"parse", "write"}) {
        for (const Payload& p : payloads()) {
            for (const Library& library : libraries) {
                const std::string name = std::string(operation) + "/" + p.name + "/" + library.name;
                const Prepare prepare = std::strcmp(operation, "parse") == 0 ? library.parse : library.write;
                benchmark::RegisterBenchmark(name.c_str(), runGoogle, prepare, &p.bytes);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const Payload& p : payloads())
        std::fprintf(stderr, "payload %s: %lld bytes\n", p.name, static_cast<long long>(p.bytes.size()));
    Options options;
    bool google = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--benchmark", 0) == 0)
            google = true;
        else if (argument.rfind("--blocks=", 0) == 0)
            options.blocks = std::max(1, std::stoi(argument.substr(9)));
        else if (argument.rfind("--block-ms=", 0) == 0)
            options.blockSeconds = std::max(0.1, std::stod(argument.substr(11))) / 1000;
        else if (argument == "--parse-only")
            options.parseOnly = true;
        else if (argument.rfind("--size=", 0) == 0)
            options.size = argument.substr(7);
    }
    if (google) {
        registerAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    std::printf(
        "%d interleaved blocks of about %.0f ms of thread time per library; ratio: time / RapidJSON's time in the same "
        "block, median [quartiles]\n",
        options.blocks, options.blockSeconds * 1000);
    std::printf("%-6s %-6s %-10s %12s %10s %9s  %s\n", "op", "size", "library", "us/op", "MB/s", "ratio", "");
    for (const char* operation : {"parse", "write"}) {
        if (options.parseOnly && std::strcmp(operation, "write") == 0)
            break;
        for (const Payload& p : payloads()) {
            if (options.size.empty() || options.size == p.name)
                compare(operation, p, options);
        }
    }
    return 0;
}
